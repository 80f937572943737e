"""The 39 ball skins, drawn in a 128 x 128 box; skin N is written as skin_N.svg."""
import math

from svglib import (Svg, clip_convex, circle_pts, ellipse_pts, pts_d, smooth_d, star_pts, polar, quad_pts,
                    thick_polyline, lighten, darken, mix, seeded, heart_path)

C, R = 64.0, 61.0
BALL = circle_pts(C, C, R - 0.3, 180)
INK = '#2b1d2e'


def clipped(s, pts, **a):
    part = clip_convex(pts, BALL)
    if len(part) >= 3:
        s.path(pts_d(part), **a)


def clipped_ellipse(s, cx, cy, rx, ry, rot=0.0, **a):
    clipped(s, ellipse_pts(cx, cy, rx, ry, rot), **a)


def sphere(s, base, hi=None, lo=None, cx=0.36, cy=0.3):
    hi = hi or lighten(base, 0.45)
    lo = lo or darken(base, 0.28)
    s.circle(C, C, R, fill=s.rad([(0, hi), (0.5, base), (1, lo)], cx=cx, cy=cy, r=0.8))


def rim_light(s, op=0.22):
    outer = [polar(C, C, R - 3.5, a) for a in range(-115, 16, 3)]
    inner = [polar(C - 7, C - 7, R - 3.5, a) for a in range(15, -116, -3)]
    clipped(s, outer + inner, fill='#ffffff', fill_opacity=op)


def gloss(s, op=0.85, small=False):
    g = s.lin([(0, '#ffffff', op), (1, '#ffffff', 0.0)])
    s.ellipse(45, 31, 25, 13, transform='rotate(-32 45 31)', fill=g)
    if small:
        s.circle(24, 56, 3.6, fill='#ffffff', fill_opacity=op * 0.75)


def finish(s, outline, shade=0.24, glossy=0.85, rim=0.2, small=False):
    s.circle(C, C, R, fill=s.rad([(0, '#000000', 0.0), (0.6, '#000000', 0.0), (1, '#000000', shade)],
                                 cx=0.42, cy=0.38, r=0.68))
    if rim:
        rim_light(s, rim)
    if glossy:
        gloss(s, glossy, small)
    s.circle(C, C, R, fill='none', stroke=outline, stroke_width=3)


def eye(s, x, y, rx=6.0, ry=7.5, col=INK):
    s.ellipse(x, y, rx, ry, fill=col)
    s.circle(x + rx * 0.32, y - ry * 0.38, rx * 0.42, fill='#ffffff')
    s.circle(x - rx * 0.3, y + ry * 0.4, rx * 0.2, fill='#ffffff', fill_opacity=0.8)


def big_eye(s, x, y, rx, ry, iris, pupil=INK):
    s.ellipse(x, y, rx, ry, fill='#ffffff', stroke=darken(iris, 0.5), stroke_width=1.5)
    s.ellipse(x + rx * 0.12, y + ry * 0.1, rx * 0.66, ry * 0.68, fill=iris)
    s.ellipse(x + rx * 0.12, y + ry * 0.1, rx * 0.38, ry * 0.4, fill=pupil)
    s.circle(x + rx * 0.38, y - ry * 0.22, rx * 0.26, fill='#ffffff')
    s.circle(x - rx * 0.1, y + ry * 0.42, rx * 0.12, fill='#ffffff', fill_opacity=0.85)


def blush(s, x, y, rx=8.0, ry=4.5, col='#ff5d8f', op=0.45):
    s.ellipse(x, y, rx, ry, fill=col, fill_opacity=op)


def smile(s, x0, y0, x1, y1, depth, col=INK, w=3.5):
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2 + depth
    s.path(f'M{x0} {y0} Q{mx} {my} {x1} {y1}', fill='none', stroke=col, stroke_width=w, stroke_linecap='round')


def nose(s, cx, cy, w, h, col=INK):
    s.path(f'M{cx - w / 2} {cy - h / 2} Q{cx} {cy - h * 0.8} {cx + w / 2} {cy - h / 2} '
           f'Q{cx + w * 0.3} {cy + h / 2} {cx} {cy + h / 2} Q{cx - w * 0.3} {cy + h / 2} {cx - w / 2} {cy - h / 2} Z',
           fill=col)
    s.ellipse(cx - w * 0.12, cy - h * 0.25, w * 0.18, h * 0.14, fill='#ffffff', fill_opacity=0.6)


def cat_mouth(s, cx, cy, w=7.0, col=INK, sw=2.6):
    s.path(f'M{cx - w} {cy + 1} Q{cx - w / 2} {cy + 5} {cx} {cy} Q{cx + w / 2} {cy + 5} {cx + w} {cy + 1}',
           fill='none', stroke=col, stroke_width=sw, stroke_linecap='round', stroke_linejoin='round')


def stripe(s, p0, c, p1, w0, w1, **a):
    clipped(s, thick_polyline(quad_pts(p0, c, p1, 20), w0, w1), **a)


# ---------------------------------------------------------------- plain and sport balls

def plain(base, outline):
    def draw(s):
        sphere(s, base)
        finish(s, outline, rim=0.26)
    return draw


def dadod(s):
    base = '#3fb6ff'
    sphere(s, base, hi='#9fe0ff', lo='#1f82d6')
    # sprout
    s.path('M64 21 Q62 14 66 8', fill='none', stroke='#2e9e48', stroke_width=3, stroke_linecap='round')
    s.path('M66 10 Q74 2 84 8 Q76 16 66 10 Z', fill='#5fdc6a', stroke='#2e9e48', stroke_width=1.5)
    s.path('M65 12 Q56 5 48 11 Q56 18 65 12 Z', fill='#7ae87f', stroke='#2e9e48', stroke_width=1.5)
    big_eye(s, 46, 58, 12, 14, '#3b3b6d')
    big_eye(s, 82, 58, 12, 14, '#3b3b6d')
    blush(s, 30, 80, 8, 5)
    blush(s, 98, 80, 8, 5)
    s.path('M54 81 Q64 83 74 81 Q72 95 64 95 Q56 95 54 81 Z', fill='#6b1f3a')
    s.path('M58 90 Q64 86 70 90 Q68 95 64 95 Q60 95 58 90 Z', fill='#ff7aa2')
    finish(s, '#1769b8')


def basketball(s):
    sphere(s, '#f7802f', hi='#ffc07a', lo='#c4511a')
    dots = seeded(3)
    for _ in range(70):
        a, r = dots.uniform(0, 360), 56 * math.sqrt(dots.random())
        x, y = polar(C, C, r, a)
        s.circle(x, y, 0.9, fill='#a3400f', fill_opacity=0.35)
    seam = dict(fill='none', stroke='#3a1a0c', stroke_width=3.4)
    s.line(C, C - 60, C, C + 60, **seam)
    s.line(C - 60, C, C + 60, C, **seam)
    for side in (1, -1):
        p0 = polar(C, C, 60, 90 + side * 42)
        p1 = polar(C, C, 60, 270 - side * 42)
        cx = C - side * 10
        s.path(f'M{p0[0]:.2f} {p0[1]:.2f} Q{cx:.2f} {C} {p1[0]:.2f} {p1[1]:.2f}', **seam)
    finish(s, '#7a2e0b')


def seam_with_stitches(s, side, col_line, col_stitch, width, stitch):
    p0 = polar(C, C, 60, 90 + side * 30)
    p1 = polar(C, C, 60, 270 - side * 30)
    c = (C + side * 6, C)
    s.path(f'M{p0[0]:.2f} {p0[1]:.2f} Q{c[0]} {c[1]} {p1[0]:.2f} {p1[1]:.2f}', fill='none', stroke=col_line,
           stroke_width=width)
    if not stitch:
        return
    pts = quad_pts(p0, c, p1, 14)
    for i in range(1, len(pts) - 1):
        (xa, ya), (xb, yb) = pts[i - 1], pts[i + 1]
        x, y = pts[i]
        dx, dy = xb - xa, yb - ya
        ln = math.hypot(dx, dy)
        tx, ty = dx / ln, dy / ln
        nx, ny = -ty, tx
        s.path(f'M{x + nx * 6 - tx * 2.5:.2f} {y + ny * 6 - ty * 2.5:.2f} L{x:.2f} {y:.2f} '
               f'L{x - nx * 6 - tx * 2.5:.2f} {y - ny * 6 - ty * 2.5:.2f}', fill='none', stroke=col_stitch,
               stroke_width=2.2, stroke_linecap='round', stroke_linejoin='round')


def baseball(s):
    sphere(s, '#fbf8f1', hi='#ffffff', lo='#cfc6b8')
    for side in (1, -1):
        seam_with_stitches(s, side, '#e8a3a3', '#d3263a', 1.4, True)
    finish(s, '#9a8f80', shade=0.2)


def tennis(s):
    sphere(s, '#d6ec3a', hi='#f4ff9a', lo='#93b414')
    fuzz = seeded(5)
    for _ in range(90):
        a, r = fuzz.uniform(0, 360), 57 * math.sqrt(fuzz.random())
        x, y = polar(C, C, r, a)
        s.circle(x, y, 1.1, fill='#ffffff', fill_opacity=0.22)
    for side in (1, -1):
        p0 = polar(C, C, 60, 90 + side * 38)
        p1 = polar(C, C, 60, 270 - side * 38)
        c = (C + side * 22, C)
        d = f'M{p0[0]:.2f} {p0[1]:.2f} Q{c[0]} {c[1]} {p1[0]:.2f} {p1[1]:.2f}'
        s.path(d, fill='none', stroke='#a8c21c', stroke_width=8)
        s.path(d, fill='none', stroke='#ffffff', stroke_width=4.5)
    finish(s, '#6f8a0c')


# ---------------------------------------------------------------- animals and characters

def bird(s):
    sphere(s, '#ffd93b', hi='#fff3a0', lo='#e9a90f')
    clipped_ellipse(s, 64, 104, 44, 30, fill='#fff0a3', fill_opacity=0.9)
    for x, rot in ((14, 18), (114, -18)):
        clipped_ellipse(s, x, 80, 15, 25, rot, fill='#f6b51e', stroke='#d98f0a', stroke_width=1.5)
    for x, rot, h in ((57, -24, 9), (64, 0, 11), (71, 24, 9)):
        clipped_ellipse(s, x, 12, 3.6, h, rot, fill='#f6b51e', stroke='#d98f0a', stroke_width=1.2)
    eye(s, 45, 56, 6.5, 8)
    eye(s, 83, 56, 6.5, 8)
    blush(s, 32, 74, 8, 5, '#ff7f6b', 0.5)
    blush(s, 96, 74, 8, 5, '#ff7f6b', 0.5)
    s.path('M53 67 Q64 61 75 67 Q70 74 64 75 Q58 74 53 67 Z', fill='#ff9421', stroke='#d86b0c', stroke_width=1.5,
           stroke_linejoin='round')
    s.path('M57 74 Q64 79 71 74 Q68 82 64 83 Q60 82 57 74 Z', fill='#f07a12', stroke='#d86b0c', stroke_width=1.2)
    finish(s, '#c98a08')


def ears(s, dist, r, angle, col, inner, stroke=None, inner_r=None):
    for sgn in (1, -1):
        x, y = polar(C, C, dist, 90 + sgn * angle)
        clipped(s, circle_pts(x, y, r, 48), fill=col, stroke=stroke, stroke_width=2 if stroke else None)
        if inner:
            xi, yi = polar(C, C, dist - 1, 90 + sgn * angle)
            clipped(s, circle_pts(xi, yi, inner_r or r * 0.52, 40), fill=inner)


def bear(s):
    sphere(s, '#b97b4b', hi='#e0ad7c', lo='#80502b')
    ears(s, 50, 16, 42, '#9a6136', '#f2b7a0', '#6e4222')
    s.ellipse(64, 81, 22, 16, fill='#f0cfa6')
    eye(s, 44, 58, 6, 7.5)
    eye(s, 84, 58, 6, 7.5)
    nose(s, 64, 74, 14, 9)
    s.path('M64 79 L64 84 M57 86 Q64 91 71 86', fill='none', stroke=INK, stroke_width=2.5, stroke_linecap='round')
    blush(s, 32, 76, 7, 4.5)
    blush(s, 96, 76, 7, 4.5)
    finish(s, '#5e3a1c')


def sheep(s):
    sphere(s, '#f5f2ec', hi='#ffffff', lo='#cdc6bb')
    for i in range(14):
        x, y = polar(C, C, 52, i * 360 / 14 + 6)
        clipped(s, circle_pts(x, y, 13, 40), fill='#fbfaf7', stroke='#d8d1c6', stroke_width=1.8)
    for x, rot in ((30, 25), (98, -25)):
        s.ellipse(x, 64, 13, 7, transform=f'rotate({rot} {x} 64)', fill='#e4ab92', stroke='#c98b72', stroke_width=1.5)
    s.ellipse(64, 74, 29, 27, fill='#f8d6c2', stroke='#e0b39c', stroke_width=1.5)
    for x, y in ((50, 49), (64, 45), (78, 49)):
        s.circle(x, y, 11, fill='#fbfaf7', stroke='#d8d1c6', stroke_width=1.8)
    eye(s, 53, 72, 4.8, 6)
    eye(s, 75, 72, 4.8, 6)
    s.ellipse(64, 84, 5, 3.4, fill='#e8798b')
    s.path('M60 89 Q64 92 68 89', fill='none', stroke=INK, stroke_width=2, stroke_linecap='round')
    blush(s, 46, 83, 5, 3)
    blush(s, 82, 83, 5, 3)
    finish(s, '#a89d8e', shade=0.18)


def pumpkin(s):
    sphere(s, '#ff8a1d', hi='#ffc066', lo='#c4530a')
    for x in (34, 94):
        clipped_ellipse(s, x, 66, 30, 58, 0, fill='#f07812', stroke='#b84d08', stroke_width=2.2)
    s.ellipse(64, 66, 27, 58, fill=s.lin([(0, '#ffae4a'), (1, '#e96d0c')], 0, 0, 1, 0), stroke='#b84d08',
              stroke_width=2.2)
    s.path('M60 16 Q58 8 63 3 L70 5 Q66 10 68 16 Z', fill='#4f8a2a', stroke='#2f5a16', stroke_width=1.5)
    glow = s.rad([(0, '#fff59a'), (0.6, '#ffc42e'), (1, '#e87b00')])
    for sgn in (1, -1):
        x = 64 + sgn * 20
        s.poly([(x - 11, 60), (x + 11, 60), (x + sgn * 4, 43)], fill=glow, stroke='#6b2a00', stroke_width=2.5,
               stroke_linejoin='round')
    s.poly([(59, 72), (69, 72), (64, 65)], fill=glow, stroke='#6b2a00', stroke_width=2, stroke_linejoin='round')
    mouth = [(34, 78), (42, 81), (47, 78), (52, 84), (58, 81), (64, 85), (70, 81), (76, 84), (81, 78),
             (86, 81), (94, 78), (89, 90), (79, 98), (72, 94), (64, 100), (56, 94), (49, 98), (39, 90)]
    s.path(pts_d(mouth), fill=glow, stroke='#6b2a00', stroke_width=2.5, stroke_linejoin='round')
    finish(s, '#8a3a06')


def monster(s):
    sphere(s, '#9d5cf0', hi='#cfa8ff', lo='#6530b8')
    spots = [(30, 86, 6), (98, 84, 5), (40, 102, 4), (92, 100, 4.5), (24, 66, 3.5), (104, 64, 3.5)]
    for x, y, r in spots:
        s.circle(x, y, r, fill='#7b3fd0', fill_opacity=0.8)
    for sgn in (1, -1):
        x = 64 + sgn * 22
        s.path(f'M{x - sgn * 7} 26 Q{x + sgn * 2} 12 {x + sgn * 6} 8 Q{x + sgn * 8} 18 {x + sgn * 8} 28 Z',
               fill='#fff1c4', stroke='#c9a86a', stroke_width=1.5, stroke_linejoin='round')
    s.circle(64, 50, 21, fill='#ffffff', stroke='#5a2a9c', stroke_width=2.5)
    s.circle(66, 52, 12, fill='#58d36b')
    s.circle(66, 52, 6.5, fill=INK)
    s.circle(71, 46, 4, fill='#ffffff')
    s.path('M43 40 Q64 24 85 40', fill='none', stroke='#5a2a9c', stroke_width=3, stroke_linecap='round')
    s.path('M36 80 Q64 106 92 80 Q64 90 36 80 Z', fill='#3d1361', stroke='#3d1361', stroke_width=2,
           stroke_linejoin='round')
    s.path('M48 84 L55 85.5 L52 94 Z M73 85.5 L80 84 L76 94 Z', fill='#ffffff', stroke='#e0e0e0', stroke_width=0.8)
    finish(s, '#4a1f8a')


def ghost(s):
    sphere(s, '#4b36a0', hi='#8a74e6', lo='#241a5c')
    tw = seeded(11)
    for _ in range(9):
        a, r = tw.uniform(0, 360), tw.uniform(36, 55)
        x, y = polar(C, C, r, a)
        s.circle(x, y, tw.uniform(0.8, 1.8), fill='#fff6b0', fill_opacity=0.85)
    d = ('M30 98 L30 56 C30 34 45 21 64 21 C83 21 98 34 98 56 L98 98 '
         'Q89.5 112 81 98 Q72.5 112 64 98 Q55.5 112 47 98 Q38.5 112 30 98 Z')
    s.path(d, fill=s.lin([(0, '#ffffff'), (1, '#d9defa')]), stroke='#b7bde8', stroke_width=2)
    s.ellipse(52, 52, 5.5, 8, fill=INK)
    s.ellipse(76, 52, 5.5, 8, fill=INK)
    s.circle(54, 49, 2, fill='#ffffff')
    s.circle(78, 49, 2, fill='#ffffff')
    s.ellipse(64, 70, 6, 7.5, fill=INK)
    blush(s, 42, 64, 6, 3.5, '#ff7fb0', 0.5)
    blush(s, 86, 64, 6, 3.5, '#ff7fb0', 0.5)
    finish(s, '#1c1348', glossy=0.55)


def pig(s):
    sphere(s, '#ffa7c0', hi='#ffd9e5', lo='#e0708f')
    for sgn in (1, -1):
        tip = polar(C, C, 62, 90 + sgn * 42)
        a = polar(C, C, 46, 90 + sgn * 66)
        b = polar(C, C, 46, 90 + sgn * 20)
        clipped(s, [a, tip, b], fill='#f4819f', stroke='#d45f7f', stroke_width=2)
        ia = polar(C, C, 48, 90 + sgn * 58)
        it = polar(C, C, 58, 90 + sgn * 42)
        ib = polar(C, C, 48, 90 + sgn * 28)
        clipped(s, [ia, it, ib], fill='#ffc8d6')
    eye(s, 44, 54, 5.5, 7)
    eye(s, 84, 54, 5.5, 7)
    s.ellipse(64, 77, 20, 14, fill='#ff85a5', stroke='#d85b7e', stroke_width=2)
    s.ellipse(57, 77, 3.6, 5.5, fill='#b23a5d')
    s.ellipse(71, 77, 3.6, 5.5, fill='#b23a5d')
    s.path('M56 96 Q64 101 72 96', fill='none', stroke=INK, stroke_width=2.5, stroke_linecap='round')
    blush(s, 30, 74, 7, 4.5, '#ff4f7e', 0.45)
    blush(s, 98, 74, 7, 4.5, '#ff4f7e', 0.45)
    finish(s, '#b8476a')


def raccoon(s):
    sphere(s, '#a1a7b0', hi='#d7dbe1', lo='#6a717c')
    ears(s, 50, 15, 44, '#7e858f', '#3a3f48', '#555b64')
    s.path('M64 14 Q60 30 64 44 Q68 30 64 14 Z', fill='#565d68')
    s.ellipse(46, 44, 14, 5, transform='rotate(-12 46 44)', fill='#f4f4f6')
    s.ellipse(82, 44, 14, 5, transform='rotate(12 82 44)', fill='#f4f4f6')
    s.path('M22 58 Q30 44 48 48 Q58 50 64 56 Q70 50 80 48 Q98 44 106 58 Q100 72 84 70 Q72 68 64 62 '
           'Q56 68 44 70 Q28 72 22 58 Z', fill='#30343c')
    s.ellipse(64, 82, 21, 15, fill='#f4f4f6')
    eye(s, 46, 58, 5.5, 6.5, '#0d0f13')
    eye(s, 82, 58, 5.5, 6.5, '#0d0f13')
    s.circle(46, 58, 7.5, fill='none', stroke='#ffffff', stroke_width=1, stroke_opacity=0.35)
    s.circle(82, 58, 7.5, fill='none', stroke='#ffffff', stroke_width=1, stroke_opacity=0.35)
    nose(s, 64, 76, 12, 8, '#1c1f25')
    cat_mouth(s, 64, 82, 6)
    finish(s, '#4b515b')


def sea_lion(s):
    sphere(s, '#8f6c56', hi='#c6a189', lo='#5a3e2e')
    for x in (20, 108):
        s.ellipse(x, 50, 3, 6, fill='#5a3e2e')
    s.path('M36 40 Q44 35 52 39 M76 39 Q84 35 92 40', fill='none', stroke='#4a3020', stroke_width=2.5,
           stroke_linecap='round')
    big_eye(s, 45, 54, 9, 10, '#2a1a10', '#000000')
    big_eye(s, 83, 54, 9, 10, '#2a1a10', '#000000')
    s.circle(55, 78, 12, fill='#d9bca3')
    s.circle(73, 78, 12, fill='#d9bca3')
    for x, y in ((50, 76), (54, 82), (58, 76), (70, 76), (74, 82), (78, 76)):
        s.circle(x, y, 1.3, fill='#6a4a36')
    nose(s, 64, 69, 14, 9, '#2b1a12')
    s.path('M59 90 Q64 94 69 90', fill='none', stroke='#4a3020', stroke_width=2.2, stroke_linecap='round')
    for sgn in (1, -1):
        s.path(f'M{64 + sgn * 20} 80 L{64 + sgn * 38} 76 M{64 + sgn * 20} 84 L{64 + sgn * 38} 86',
               fill='none', stroke='#f5ebe0', stroke_width=1.3, stroke_linecap='round', stroke_opacity=0.8)
    finish(s, '#3f2a1e')


def tiger(s):
    sphere(s, '#ff9a26', hi='#ffc870', lo='#d86a0a')
    clipped_ellipse(s, 64, 100, 50, 30, fill='#fff3e2')
    ears(s, 50, 15, 44, '#ff9a26', '#fff3e2', '#2b1a10', 8)
    black = '#24160e'
    stripe(s, (64, 4), (62, 16), (64, 30), 10, 1.5, fill=black)
    stripe(s, (48, 8), (50, 18), (54, 28), 7, 1.2, fill=black)
    stripe(s, (80, 8), (78, 18), (74, 28), 7, 1.2, fill=black)
    for sgn in (1, -1):
        for y, ln in ((48, 18), (64, 22), (80, 18)):
            x0 = 64 - sgn * 62
            stripe(s, (x0, y), (x0 + sgn * ln * 0.6, y - 4), (x0 + sgn * ln, y + 2), 8, 1.2, fill=black)
    s.ellipse(64, 80, 22, 14, fill='#ffffff')
    eye(s, 45, 56, 6, 7.5)
    eye(s, 83, 56, 6, 7.5)
    nose(s, 64, 72, 12, 8, '#e8607a')
    cat_mouth(s, 64, 78, 7)
    for sgn in (1, -1):
        for y in (78, 84):
            s.circle(64 + sgn * 12, y, 1.2, fill='#6b4a36')
    finish(s, '#8a3d05')


def zebra(s):
    sphere(s, '#fbfbfb', hi='#ffffff', lo='#c9c9c9')
    black = '#1f1f22'
    stripe(s, (64, 2), (60, 14), (64, 28), 10, 1.5, fill=black)
    stripe(s, (44, 6), (48, 18), (56, 30), 7, 1, fill=black)
    stripe(s, (84, 6), (80, 18), (72, 30), 7, 1, fill=black)
    for sgn in (1, -1):
        for y, ln, w in ((30, 26, 8), (46, 24, 8), (62, 22, 7), (78, 24, 7), (94, 26, 7)):
            x0 = 64 - sgn * 64
            stripe(s, (x0, y), (x0 + sgn * ln * 0.5, y - 6), (x0 + sgn * ln, y + 3), w, 1, fill=black)
    ears(s, 52, 11, 50, '#e9e9e9', '#ff9fb0', '#3a3a3e', 5)
    clipped_ellipse(s, 64, 96, 30, 22, fill='#4a4a50')
    s.ellipse(56, 94, 3.6, 5, fill='#18181b')
    s.ellipse(72, 94, 3.6, 5, fill='#18181b')
    s.path('M58 106 Q64 109 70 106', fill='none', stroke='#18181b', stroke_width=2, stroke_linecap='round')
    eye(s, 46, 60, 6, 7.5)
    eye(s, 82, 60, 6, 7.5)
    blush(s, 36, 76, 6, 3.5)
    blush(s, 92, 76, 6, 3.5)
    finish(s, '#4a4a50', shade=0.2)


def giraffe(s):
    sphere(s, '#ffc84a', hi='#ffe79a', lo='#de9420')
    rnd = seeded(35)
    spots = [(34, 28), (94, 30), (22, 60), (106, 62), (34, 96), (94, 96), (64, 112), (64, 32)]
    for x, y in spots:
        pts = []
        n = 7
        for i in range(n):
            a = 2 * math.pi * i / n + rnd.uniform(-0.2, 0.2)
            r = rnd.uniform(8, 12)
            pts.append((x + r * math.cos(a), y + r * math.sin(a)))
        part = clip_convex(pts, BALL)
        if len(part) >= 3:
            s.path(smooth_d(part), fill='#c06a2a')
    for x in (48, 80):
        s.path(f'M{x - 2.5} 24 L{x - 2} 11 L{x + 2} 11 L{x + 2.5} 24 Z', fill='#d9a04a')
        s.circle(x, 10, 5, fill='#8a4a1c')
    s.ellipse(64, 86, 27, 18, fill='#ffe7b5', stroke='#e0b573', stroke_width=1.5)
    s.ellipse(56, 84, 2.6, 3.6, fill='#8a4a1c')
    s.ellipse(72, 84, 2.6, 3.6, fill='#8a4a1c')
    s.path('M57 95 Q64 99 71 95', fill='none', stroke=INK, stroke_width=2.2, stroke_linecap='round')
    eye(s, 45, 58, 6, 7.5)
    eye(s, 83, 58, 6, 7.5)
    s.path('M38 50 L35 46 M42 48.5 L41 44 M90 50 L93 46 M86 48.5 L87 44', stroke=INK, stroke_width=1.6,
           stroke_linecap='round')
    finish(s, '#9a5a14')


# ---------------------------------------------------------------- food

def strawberry(s):
    sphere(s, '#f5343f', hi='#ff8a8a', lo='#b0121e')
    for row in range(8):
        y = 30 + row * 11
        off = 6 if row % 2 else 0
        for col in range(-6, 7):
            x = 64 + col * 13 + off
            if math.hypot(x - C, y - C) > 51:
                continue
            s.ellipse(x, y + 1, 2.2, 3.4, fill='#a00d18', fill_opacity=0.5)
            s.ellipse(x, y, 1.8, 3, fill='#ffe38a')
    for ang in (-62, -32, 0, 32, 62):
        x, y = 64 + 14 * math.sin(math.radians(ang)), 10 + 6 * math.cos(math.radians(ang))
        clipped_ellipse(s, x, y + 4, 7, 17, ang, fill='#4cc24a', stroke='#2a8a2c', stroke_width=1.5)
    s.circle(64, 10, 6, fill='#3aa83a')
    s.path('M64 8 Q63 3 66 0', fill='none', stroke='#2a7a2a', stroke_width=3.5, stroke_linecap='round')
    finish(s, '#7a0a12')


def orange_fruit(s):
    sphere(s, '#ff9a1c', hi='#ffd070', lo='#d96a05')
    dots = seeded(13)
    for _ in range(110):
        a, r = dots.uniform(0, 360), 57 * math.sqrt(dots.random())
        x, y = polar(C, C, r, a)
        s.circle(x, y, dots.uniform(0.7, 1.4), fill='#ffd08a' if dots.random() < 0.5 else '#d8640a',
                 fill_opacity=0.45)
    s.circle(64, 13, 4.5, fill='#8a5a1c')
    s.path('M66 12 Q80 0 96 10 Q84 24 66 12 Z', fill=s.lin([(0, '#6fe06a'), (1, '#2fa43a')]), stroke='#227a2c',
           stroke_width=1.5)
    s.path('M68 12 Q82 10 92 10', fill='none', stroke='#227a2c', stroke_width=1.2)
    finish(s, '#a04a04')


def lemon(s):
    s.circle(C, C, R, fill=s.rad([(0, '#ffe34a'), (0.85, '#ffd21a'), (1, '#e8a800')]))
    s.circle(C, C, 53, fill='#fffbe8')
    s.circle(C, C, 50, fill='#fff4b0')
    n = 10
    for i in range(n):
        a0 = 360 * i / n + 3.5
        a1 = 360 * (i + 1) / n - 3.5
        pts = [polar(C, C, 6, (a0 + a1) / 2)] + [polar(C, C, 46, a0 + (a1 - a0) * k / 8) for k in range(9)]
        s.path(smooth_d(pts, tension=0.25), fill=s.rad([(0, '#fff3a0'), (1, '#ffd72e')], cx=C, cy=C, r=46,
                                                      user=True))
        for k in range(2):
            x, y = polar(C, C, 20 + k * 13, (a0 + a1) / 2 + (k - 0.5) * 6)
            s.ellipse(x, y, 1.2, 3.5, transform=f'rotate({90 - (a0 + a1) / 2:.1f} {x:.2f} {y:.2f})',
                      fill='#ffffff', fill_opacity=0.55)
    s.circle(C, C, 4, fill='#fffbe8')
    finish(s, '#c98a00', shade=0.15, rim=0.1)


def cookie(s):
    sphere(s, '#dba060', hi='#f3cd8e', lo='#a8672d')
    s.circle(C, C, 55, fill='none', stroke='#b97a3c', stroke_width=3, stroke_opacity=0.5)
    rnd = seeded(18)
    chips = [(40, 38), (80, 32), (98, 62), (60, 62), (32, 72), (76, 88), (48, 100), (94, 92), (64, 22), (22, 50)]
    for x, y in chips:
        pts = []
        for i in range(6):
            a = 2 * math.pi * i / 6 + rnd.uniform(-0.3, 0.3)
            r = rnd.uniform(4.5, 7)
            pts.append((x + r * math.cos(a), y + r * math.sin(a)))
        s.path(smooth_d(pts), fill='#4a2a16')
        s.circle(x - 1.5, y - 2, 1.5, fill='#8a5a3a')
    for _ in range(30):
        a, r = rnd.uniform(0, 360), 54 * math.sqrt(rnd.random())
        x, y = polar(C, C, r, a)
        s.circle(x, y, rnd.uniform(0.6, 1.3), fill='#8a5425', fill_opacity=0.6)
    finish(s, '#7a4516', glossy=0.45, rim=0.12)


def candy(s):
    s.circle(C, C, R, fill='#ffffff')
    cols = ['#ff4d8d', '#ffc93c', '#43c6ff', '#7ddc5a']
    arms = 8
    for k in range(arms):
        if k % 2:
            continue
        th0 = 2 * math.pi * k / arms
        span = 2 * math.pi / arms
        a, b = [], []
        steps = 40
        for i in range(steps + 1):
            r = R * i / steps
            t = th0 + r * 0.06
            a.append((C + r * math.cos(t), C + r * math.sin(t)))
            b.append((C + r * math.cos(t + span), C + r * math.sin(t + span)))
        clipped(s, a + b[::-1], fill=cols[(k // 2) % len(cols)])
    s.circle(C, C, R, fill=s.rad([(0, '#ffffff', 0.25), (1, '#ffffff', 0.0)], cx=0.4, cy=0.35, r=0.5))
    finish(s, '#c22a62')


def cake(s):
    sphere(s, '#9a5630', hi='#c8855a', lo='#5e2f16')
    drip = []
    for i in range(72):
        a = 360 * i / 72
        r = 52 + 3.5 * math.sin(math.radians(a * 9))
        drip.append(polar(C, C, r, a))
    s.path(smooth_d(drip), fill=s.rad([(0, '#ffd0e4'), (0.8, '#ff9cc6'), (1, '#f27aae')], cx=0.42, cy=0.38,
                                      r=0.62), stroke='#e0669c', stroke_width=1.5)
    for i in range(10):
        x, y = polar(C, C, 42, i * 36 + 18)
        s.circle(x, y + 1.5, 7, fill='#e7c9d2')
        s.circle(x, y, 7, fill='#ffffff')
        s.circle(x - 2, y - 2, 2.2, fill='#ffffff', fill_opacity=0.9)
    rnd = seeded(20)
    sprinkle = ['#ffd33c', '#4fc3ff', '#7ddc5a', '#ffffff', '#b07cff']
    for i in range(22):
        a, r = rnd.uniform(0, 360), rnd.uniform(16, 33)
        x, y = polar(C, C, r, a)
        s.rect(x - 3, y - 1, 6, 2.2, rx=1.1, transform=f'rotate({rnd.uniform(0, 180):.0f} {x:.1f} {y:.1f})',
               fill=sprinkle[i % len(sprinkle)])
    s.path('M64 56 Q66 46 74 42', fill='none', stroke='#3e7a22', stroke_width=2.2, stroke_linecap='round')
    s.circle(64, 64, 10, fill=s.rad([(0, '#ff6a6a'), (0.7, '#e0142a'), (1, '#a00818')], cx=0.38, cy=0.35, r=0.7))
    s.circle(60.5, 60.5, 3, fill='#ffffff', fill_opacity=0.85)
    finish(s, '#4a220e', glossy=0.5, rim=0.1)


# ---------------------------------------------------------------- themed balls

def capture(top, top_lo):
    def draw(s):
        s.circle(C, C, R, fill=s.rad([(0, '#ffffff'), (0.6, '#f3f3f6'), (1, '#b9bccb')], cx=0.4, cy=0.35, r=0.8))
        s.path(f'M{C - R} {C} A{R} {R} 0 0 1 {C + R} {C} Z',
               fill=s.rad([(0, lighten(top, 0.4)), (0.55, top), (1, top_lo)], cx=0.36, cy=0.5, r=0.9), box=(3, 3, 122, 61))
        clipped(s, [(0, C - 5), (128, C - 5), (128, C + 5), (0, C + 5)], fill='#22232a')
        s.circle(C, C, 16, fill='#22232a')
        s.circle(C, C, 11, fill=s.lin([(0, '#ffffff'), (1, '#d0d3de')]), stroke='#9a9dab', stroke_width=1)
        s.circle(C, C, 6, fill='none', stroke='#b9bccb', stroke_width=1.5)
        finish(s, '#22232a', rim=0.15)
    return draw


def captain(s):
    s.circle(C, C, R, fill='#e8323f')
    s.circle(C, C, 49, fill='#f5f5f7')
    s.circle(C, C, 38, fill='#e8323f')
    s.circle(C, C, 27, fill='#1f4fb0')
    s.poly(star_pts(C, C + 1, 24, 9.5), fill='#ffffff', stroke='#dfe3ee', stroke_width=1)
    finish(s, '#7a1018', rim=0.2)


def bat_d(cx, cy, w):
    k = w / 100.0
    pts = [(0, -8), (4, -16), (6, -8), (14, -10), (30, -20), (46, -24), (40, -14), (48, -4), (34, -2), (28, 8),
           (18, 2), (10, 10), (0, 20)]
    full = pts + [(-x, y) for x, y in reversed(pts[1:-1])]
    return pts_d([(cx + x * k, cy + y * k) for x, y in full])


def bat_ball(s):
    sphere(s, '#2a2f45', hi='#4a5578', lo='#12141f')
    s.circle(88, 38, 18, fill=s.rad([(0, '#fff7c8'), (1, '#ffd75a')]))
    s.circle(82, 34, 14, fill='#31375a', fill_opacity=0.55)
    s.path(bat_d(62, 70, 104), fill='#0b0c12', stroke='#6a78a8', stroke_width=1.5, stroke_linejoin='round')
    s.circle(58, 64, 1.8, fill='#ffd75a')
    s.circle(66, 64, 1.8, fill='#ffd75a')
    finish(s, '#07080d', glossy=0.5)


def hero(s):
    sphere(s, '#2563eb', hi='#7aa7ff', lo='#14358a')
    clipped(s, [(0, 98), (128, 98), (128, 128), (0, 128)], fill='#e02b35')
    shield = [(40, 36), (88, 36), (102, 52), (64, 98), (26, 52)]
    s.path(pts_d(shield), fill=s.lin([(0, '#ffe45a'), (1, '#ffbf1a')]), stroke='#e02b35', stroke_width=6,
           stroke_linejoin='round')
    s.path(pts_d([(70, 42), (52, 66), (63, 66), (56, 88), (78, 58), (66, 58), (74, 42)]), fill='#e02b35',
           stroke='#a3141d', stroke_width=1.2, stroke_linejoin='round')
    finish(s, '#0e2566')


def emoji_base(s):
    sphere(s, '#ffd23a', hi='#fff08a', lo='#f29c0c')


def emoji_x(s):
    emoji_base(s)
    for x in (46, 82):
        s.path(f'M{x - 10} 56 Q{x} 40 {x + 10} 56', fill='none', stroke='#5a3510', stroke_width=5,
               stroke_linecap='round')
    mouth = [(34, 70), (94, 70)] + [(64 + 30 * math.cos(math.radians(a)), 70 + 28 * math.sin(math.radians(a)))
                                    for a in range(0, 181, 10)]
    s.path(pts_d(mouth), fill='#6b2a12', stroke='#5a2510', stroke_width=2.5, stroke_linejoin='round')
    teeth = clip_convex([(30, 68), (98, 68), (98, 79), (30, 79)], mouth)
    s.path(pts_d(teeth), fill='#ffffff')
    tongue = clip_convex(ellipse_pts(64, 98, 16, 10), mouth)
    s.path(pts_d(tongue), fill='#ff5d6e')
    blush(s, 28, 70, 7, 4.5, '#ff7a3a', 0.45)
    blush(s, 100, 70, 7, 4.5, '#ff7a3a', 0.45)
    finish(s, '#b8660a')


def emoji_y(s):
    emoji_base(s)
    for x in (45, 83):
        s.path(heart_path(x, 52, 24), fill=s.lin([(0, '#ff5a6e'), (1, '#e0142e')]), stroke='#b00d22', stroke_width=1.5)
        s.ellipse(x - 5, 46, 3.5, 2.5, fill='#ffffff', fill_opacity=0.8)
    s.path('M40 76 Q64 100 88 76 Q64 86 40 76 Z', fill='#6b2a12', stroke='#5a2510', stroke_width=3,
           stroke_linejoin='round')
    blush(s, 28, 72, 7, 4.5, '#ff7a3a', 0.45)
    blush(s, 100, 72, 7, 4.5, '#ff7a3a', 0.45)
    finish(s, '#b8660a')


def emoji_z(s):
    emoji_base(s)
    s.path('M18 46 L110 46 L108 52 L104 52 Q102 70 86 70 Q70 70 68 54 L60 54 Q58 70 42 70 Q26 70 24 52 '
           'L20 52 Z', fill='#1a1c24', stroke='#0c0d12', stroke_width=1.5, stroke_linejoin='round')
    s.path('M30 52 L42 52 L34 62 Z M74 52 L86 52 L78 62 Z', fill='#ffffff', fill_opacity=0.35)
    s.path('M46 86 Q62 94 84 80', fill='none', stroke='#5a2510', stroke_width=4.5, stroke_linecap='round')
    finish(s, '#b8660a')


def fan(s):
    s.circle(C, C, R, fill=s.rad([(0, '#7ac0ff'), (1, '#1f6fd6')], cx=0.4, cy=0.35, r=0.7))
    s.circle(C, C, 51, fill=s.rad([(0, '#ffffff'), (1, '#cfe3f8')]))
    blade = [(64, 64), (57, 48), (58, 28), (68, 17), (82, 18), (86, 30), (78, 50)]
    for k in range(4):
        with s.group(transform=f'rotate({k * 90 + 10} 64 64)'):
            s.path(smooth_d(blade, tension=0.45), fill=s.lin([(0, '#ff7a45'), (1, '#ffb13b')], 0, 0, 1, 1),
                   stroke='#d9542a', stroke_width=1.5)
    for r in (28, 42):
        s.circle(C, C, r, fill='none', stroke='#5f9fe6', stroke_width=1.2, stroke_opacity=0.45)
    for a in range(0, 360, 30):
        p = polar(C, C, 12, a)
        q = polar(C, C, 50, a)
        s.line(p[0], p[1], q[0], q[1], stroke='#5f9fe6', stroke_width=1, stroke_opacity=0.35)
    s.circle(C, C, 10, fill=s.rad([(0, '#8fa3c8'), (1, '#2c3e66')], cx=0.35, cy=0.3, r=0.8))
    s.circle(61, 61, 3, fill='#ffffff', fill_opacity=0.8)
    finish(s, '#11457f', rim=0.15)


def tai_chi(s):
    s.circle(C, C, R, fill='#fafafa')
    s.path(f'M{C} {C - R} A{R} {R} 0 0 1 {C} {C + R} A{R / 2} {R / 2} 0 0 1 {C} {C} '
           f'A{R / 2} {R / 2} 0 0 0 {C} {C - R} Z', fill='#1d1f27')
    s.circle(C, C - R / 2, 9, fill='#1d1f27')
    s.circle(C, C + R / 2, 9, fill='#fafafa')
    finish(s, '#1d1f27', shade=0.3, rim=0.12)


def gold(s):
    s.circle(C, C, R, fill=s.lin([(0, '#fff6b8'), (0.3, '#ffd43a'), (0.55, '#c98a10'), (0.75, '#ffe27a'),
                                  (1, '#a8680a')], 0.1, 0, 0.9, 1))
    s.circle(C, C, 47, fill='none', stroke=s.lin([(0, '#a8680a'), (1, '#fff3a8')], 0, 0, 1, 1), stroke_width=3)
    s.circle(C, C, 44, fill=s.lin([(0, '#ffe680'), (0.5, '#f2b51e'), (1, '#ffe27a')], 0, 0, 1, 1))
    s.poly(star_pts(C, C + 2, 25, 11), fill=s.lin([(0, '#fff9d0'), (1, '#e8a514')], 0, 0, 0.8, 1),
           stroke='#b77a0c', stroke_width=1.5, stroke_linejoin='round')
    for x, y, r in ((96, 34, 8), (30, 92, 5)):
        s.poly(star_pts(x, y, r, r * 0.25, 4, -90), fill='#ffffff')
    finish(s, '#8a5506', glossy=0.9, rim=0.3)


def bubble(col, sheen):
    def draw(s):
        s.circle(C, C, R, fill=s.rad([(0, col, 0.2), (0.62, col, 0.38), (0.88, col, 0.75), (1, darken(col, 0.15),
                                                                                              0.95)]))
        s.ellipse(84, 88, 30, 24, transform='rotate(-30 84 88)',
                  fill=s.rad([(0, sheen, 0.35), (1, sheen, 0.0)]))
        outer = [polar(C, C, 54, a) for a in range(100, 181, 4)]
        inner = [polar(C + 6, C + 6, 52, a) for a in range(180, 99, -4)]
        s.path(smooth_d(outer + inner, tension=0.3), fill='#ffffff', fill_opacity=0.8)
        s.ellipse(42, 30, 9, 6, transform='rotate(-35 42 30)', fill='#ffffff', fill_opacity=0.95)
        s.circle(96, 94, 4, fill='#ffffff', fill_opacity=0.7)
        outer2 = [polar(C, C, 55, a) for a in range(-80, -9, 4)]
        inner2 = [polar(C - 4, C - 4, 55, a) for a in range(-10, -81, -4)]
        s.path(smooth_d(outer2 + inner2, tension=0.3), fill='#ffffff', fill_opacity=0.45)
        s.circle(C, C, R, fill='none', stroke=lighten(col, 0.35), stroke_width=3)
        s.circle(C, C, R - 2.5, fill='none', stroke='#ffffff', stroke_width=1, stroke_opacity=0.6)
    return draw


SKINS = [
    ('Dadod', dadod),
    ('Pink Ball', plain('#ff6fb0', '#b8306e')),
    ('Orange Ball', plain('#ff9b2e', '#b85a0a')),
    ('BasketBall', basketball),
    ('BaseBall', baseball),
    ('Tennis Ball', tennis),
    ('Little Bird', bird),
    ('Little Bear', bear),
    ('Sheep', sheep),
    ('Halloween', pumpkin),
    ('Monster', monster),
    ('Ghost', ghost),
    ('Strawberry', strawberry),
    ('Orange', orange_fruit),
    ('Lemon', lemon),
    ('PokeBall', capture('#ee3b3b', '#a8141a')),
    ('Blue PokeBall', capture('#2f7df6', '#13479e')),
    ('Yellow PokeBall', capture('#ffc81a', '#c98a00')),
    ('Cookie', cookie),
    ('Candy', candy),
    ('Cake', cake),
    ('Captain', captain),
    ('Batman', bat_ball),
    ('Superman', hero),
    ('Emoji X', emoji_x),
    ('Emoji Y', emoji_y),
    ('Emoji Z', emoji_z),
    ('Fan', fan),
    ('Tai Chi', tai_chi),
    ('Gold', gold),
    ('Pig', pig),
    ('Raccoon', raccoon),
    ('Sea Lion', sea_lion),
    ('Tiger', tiger),
    ('Zebra', zebra),
    ('Giraffe', giraffe),
    ('Blue Bubble', bubble('#3aa8ff', '#ff8ad8')),
    ('Pink Bubble', bubble('#ff6fc0', '#8ad8ff')),
    ('Yellow Bubble', bubble('#ffcf2a', '#7affc8')),
]


def build():
    out = {}
    for i, (_, draw) in enumerate(SKINS):
        s = Svg(128)
        draw(s)
        out[f'Skin/skin_{i}.svg'] = s.text()
    return out
