"""Board pick-ups (Items/, 128 x 128, in colour) and short-lived effects (Effects/)."""
import math

from svglib import Svg, glyph_text, heart_path, star_pts, pts_d, rounded_poly_d, lighten, darken, polar


# ---------------------------------------------------------------- shared pieces

def coin(s, cx=64, cy=64, r=50):
    s.circle(cx, cy + r * 0.06, r, fill='#a8640a')
    s.circle(cx, cy, r, fill=s.lin([(0, '#fff1a0'), (0.45, '#ffc62a'), (1, '#e08a0a')]))
    s.circle(cx, cy, r * 0.78, fill=s.lin([(0, '#e8a012'), (1, '#ffe27a')]))
    s.circle(cx, cy, r * 0.72, fill=s.lin([(0, '#ffdb5a'), (1, '#f5b21a')]))
    s.poly(star_pts(cx, cy + r * 0.04, r * 0.46, r * 0.2), fill='#fff4c0', stroke='#c98510',
           stroke_width=max(1.0, r * 0.04), stroke_linejoin='round')
    s.ellipse(cx - r * 0.32, cy - r * 0.46, r * 0.34, r * 0.16, transform=f'rotate(-30 {cx - r * 0.32} {cy - r * 0.46})',
              fill='#ffffff', fill_opacity=0.7)
    s.circle(cx, cy, r, fill='none', stroke='#b8700a', stroke_width=max(1.0, r * 0.05))


def ring(s, col, r=46, width=9):
    s.circle(64, 64, 62, fill=s.rad([(0, col, 0.0), (0.62, col, 0.0), (0.74, col, 0.45), (1, col, 0.0)]))
    s.circle(64, 64, r - width / 2, fill=s.rad([(0, darken(col, 0.55), 0.85), (1, darken(col, 0.35), 0.6)]))
    s.circle(64, 64, r, fill='none', stroke=s.lin([(0, lighten(col, 0.6)), (1, darken(col, 0.15))]),
             stroke_width=width, box=(64 - r, 64 - r, 2 * r, 2 * r))
    s.path(f'M{64 - r * 0.8:.1f} {64 - r * 0.6:.1f} A{r} {r} 0 0 1 {64 + r * 0.2:.1f} {64 - r * 0.98:.1f}',
           fill='none', stroke='#ffffff', stroke_width=width * 0.35, stroke_opacity=0.7, stroke_linecap='round')


def arrow(s, pts, col='#ffffff', outline=None, width=8, head=12):
    """A polyline arrow ending in a filled head at its last point."""
    (x0, y0), (x1, y1) = pts[-2], pts[-1]
    a = math.atan2(y1 - y0, x1 - x0)
    base = (x1 - math.cos(a) * head * 0.9, y1 - math.sin(a) * head * 0.9)
    headp = [(x1 + math.cos(a) * head * 0.35, y1 + math.sin(a) * head * 0.35),
             (base[0] + math.cos(a + math.pi / 2) * head * 0.8, base[1] + math.sin(a + math.pi / 2) * head * 0.8),
             (base[0] - math.cos(a + math.pi / 2) * head * 0.8, base[1] - math.sin(a + math.pi / 2) * head * 0.8)]
    body = pts[:-1] + [base]
    d = pts_d(body, close=False)
    for col_, extra in ((outline, 5), (col, 0)):
        if col_ is None:
            continue
        s.path(d, fill='none', stroke=col_, stroke_width=width + extra, stroke_linecap='round',
               stroke_linejoin='round')
        s.path(pts_d(headp), fill=col_, stroke=col_, stroke_width=2 + extra, stroke_linejoin='round')


def curve_pts(p0, c, p1, n=16):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]) for t in (i / n for i in range(n + 1))]


def mini_ball(s, x, y, r, op=1.0):
    s.circle(x, y, r, fill=s.rad([(0, '#ffffff'), (1, '#c9d6ff')], cx=0.35, cy=0.3, r=0.8), fill_opacity=op,
             stroke='#5a6aa8', stroke_width=1.5, stroke_opacity=op)


# ---------------------------------------------------------------- items

def add_ball():
    s = Svg(128)
    ring(s, '#3ddc6a')
    glyph_text(s, '+1', 62, 64, 40, fill='#ffffff', outline='#16803a', width=8)
    return s.text()


def coin_item():
    s = Svg(128)
    s.circle(64, 64, 62, fill=s.rad([(0, '#ffd23a', 0.0), (0.7, '#ffd23a', 0.0), (0.8, '#ffd23a', 0.4),
                                     (1, '#ffd23a', 0.0)]))
    coin(s, 64, 64, 44)
    return s.text()


def double_life():
    s = Svg(128)
    col = '#ff4f7b'
    ring(s, col, 48, 7)
    s.circle(64, 64, 36, fill='none', stroke=lighten(col, 0.35), stroke_width=4)
    s.path(heart_path(64, 66, 40), fill=s.lin([(0, '#ff8aa6'), (1, '#e0143e')]), stroke='#ffffff', stroke_width=3,
           stroke_linejoin='round')
    s.ellipse(55, 56, 6, 3.5, transform='rotate(-35 55 56)', fill='#ffffff', fill_opacity=0.8)
    return s.text()


def faker():
    s = Svg(128)
    ring(s, '#a66bff')
    arrow(s, [(64, 98), (64, 74), (44, 52)], outline='#4a1f9a', width=7, head=12)
    arrow(s, [(64, 74), (84, 52)], outline='#4a1f9a', width=7, head=12)
    mini_ball(s, 38, 40, 9)
    mini_ball(s, 90, 40, 9, 0.7)
    return s.text()


def shuffle():
    s = Svg(128)
    ring(s, '#ff9a2a')
    arrow(s, curve_pts((32, 84), (64, 84), (92, 46)), outline='#9a4a08', width=7, head=12)
    arrow(s, curve_pts((32, 46), (64, 46), (92, 84)), outline='#9a4a08', width=7, head=12)
    return s.text()


def laser_item(horizontal, vertical, col):
    s = Svg(128)
    ring(s, col)
    dark = darken(col, 0.55)
    if horizontal:
        arrow(s, [(64, 64), (96, 64)], outline=dark, width=7, head=13)
        arrow(s, [(64, 64), (32, 64)], outline=dark, width=7, head=13)
    if vertical:
        arrow(s, [(64, 64), (64, 96)], outline=dark, width=7, head=13)
        arrow(s, [(64, 64), (64, 32)], outline=dark, width=7, head=13)
    s.circle(64, 64, 7, fill='#ffffff', stroke=dark, stroke_width=2)
    return s.text()


def life_marker():
    """Drawn over a ball that holds an extra life."""
    s = Svg(128)
    col = '#ff4f7b'
    s.circle(64, 64, 58, fill='none', stroke=col, stroke_width=7, stroke_opacity=0.35)
    s.circle(64, 64, 58, fill='none', stroke=lighten(col, 0.4), stroke_width=3.5)
    s.circle(100, 28, 19, fill='#ffffff')
    s.path(heart_path(100, 29, 26), fill=s.lin([(0, '#ff8aa6'), (1, '#e0143e')]), stroke='#b00d2e',
           stroke_width=1.5)
    return s.text()


# ---------------------------------------------------------------- effects

def beam(horizontal, col='#3fd0ff'):
    w, h = (1024, 64) if horizontal else (64, 1024)
    s = Svg(w, h)
    stops = [(0, col, 0.0), (0.22, col, 0.35), (0.4, lighten(col, 0.5), 0.9), (0.5, '#ffffff', 1.0),
             (0.6, lighten(col, 0.5), 0.9), (0.78, col, 0.35), (1, col, 0.0)]
    if horizontal:
        s.rect(0, 0, w, h, fill=s.lin(stops, 0, 0, 0, 1))
    else:
        s.rect(0, 0, w, h, fill=s.lin(stops, 0, 0, 1, 0))
    return s.text()


def blast_ring():
    s = Svg(256)
    s.circle(128, 128, 126, fill=s.rad([(0, '#ffffff', 0.55), (0.3, '#fff3a0', 0.25), (0.55, '#ffb43a', 0.0),
                                        (0.7, '#fff3a0', 0.95), (0.8, '#ff9a2a', 0.8), (0.92, '#ff4a1a', 0.35),
                                        (1, '#ff4a1a', 0.0)]))
    for i in range(12):
        a = i * 30 + 15
        tip = polar(128, 128, 124, a)
        b1 = polar(128, 128, 84, a - 7)
        b2 = polar(128, 128, 84, a + 7)
        s.poly([tip, b1, b2], fill='#ffd23a', fill_opacity=0.55)
    return s.text()


def blast_streak(horizontal):
    w, h = (1024, 128) if horizontal else (128, 1024)
    s = Svg(w, h)
    L = max(w, h)

    def pt(u, v):  # u along the streak, v across
        return (u, v) if horizontal else (v, u)
    outer = [pt(L * i / 40, 64 - 56 * math.sin(math.pi * i / 40) ** 0.5) for i in range(41)] + \
            [pt(L * i / 40, 64 + 56 * math.sin(math.pi * i / 40) ** 0.5) for i in range(40, -1, -1)]
    inner = [pt(L * i / 40, 64 - 20 * math.sin(math.pi * i / 40) ** 0.5) for i in range(41)] + \
            [pt(L * i / 40, 64 + 20 * math.sin(math.pi * i / 40) ** 0.5) for i in range(40, -1, -1)]
    across = (0, 0, 0, 1) if horizontal else (0, 0, 1, 0)
    s.path(pts_d(outer), fill=s.lin([(0, '#ff4a1a', 0.0), (0.3, '#ff8a2a', 0.7), (0.5, '#ffd23a', 0.9),
                                     (0.7, '#ff8a2a', 0.7), (1, '#ff4a1a', 0.0)], *across))
    s.path(pts_d(inner), fill=s.lin([(0, '#fff3a0', 0.6), (0.5, '#ffffff', 1.0), (1, '#fff3a0', 0.6)], *across))
    return s.text()


def particle_soft():
    s = Svg(64)
    s.circle(32, 32, 32, fill=s.rad([(0, '#ffffff', 1.0), (0.35, '#ffffff', 0.7), (1, '#ffffff', 0.0)]))
    return s.text()


def spark():
    s = Svg(64)
    s.circle(32, 32, 30, fill=s.rad([(0, '#ffffff', 0.8), (0.4, '#ffffff', 0.25), (1, '#ffffff', 0.0)]))
    pts = []
    for i in range(8):
        r = 31 if i % 2 == 0 else 6
        pts.append(polar(32, 32, r, 90 + i * 45))
    s.path(pts_d(pts), fill='#ffffff')
    return s.text()


def aim_dot():
    s = Svg(32)
    s.circle(16, 16, 16, fill=s.rad([(0, '#ffffff', 1.0), (0.6, '#ffffff', 0.95), (1, '#ffffff', 0.0)]))
    return s.text()


def dead_line():
    s = Svg(1024, 24)
    s.rect(0, 2, 1024, 20, fill=s.lin([(0, '#ff3a5a', 0.0), (0.5, '#ff3a5a', 0.45), (1, '#ff3a5a', 0.0)], 0, 0, 0, 1))
    for i in range(32):
        s.rect(i * 32 + 4, 9, 22, 6, rx=3, fill='#ffb3c0')
    return s.text()


def build():
    return {
        'Items/item_add_ball.svg': add_ball(),
        'Items/item_coin.svg': coin_item(),
        'Items/item_double_life.svg': double_life(),
        'Items/item_faker.svg': faker(),
        'Items/item_shuffle.svg': shuffle(),
        'Items/item_row_laser.svg': laser_item(True, False, '#3fb8ff'),
        'Items/item_column_laser.svg': laser_item(False, True, '#ff5fd2'),
        'Items/item_cross_laser.svg': laser_item(True, True, '#ffc21a'),
        'Items/item_life_marker.svg': life_marker(),
        'Effects/beam_horizontal.svg': beam(True),
        'Effects/beam_vertical.svg': beam(False, '#ff7ae0'),
        'Effects/blast_ring.svg': blast_ring(),
        'Effects/blast_row.svg': blast_streak(True),
        'Effects/blast_column.svg': blast_streak(False),
        'Effects/particle_soft.svg': particle_soft(),
        'Effects/spark.svg': spark(),
        'Effects/aim_dot.svg': aim_dot(),
        'Effects/dead_line.svg': dead_line(),
    }
