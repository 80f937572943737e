"""Brick sprites (128 x 128), drawn white and grey so the game can tint them by value.

Outlines, by brick template number:
  0 brick_square      rounded square
  1 brick_tri_bl      right triangle, right angle at the bottom left
  2 brick_tri_br      right triangle, right angle at the bottom right
  3 brick_tri_tr      right triangle, right angle at the top right
  4 brick_tri_tl      right triangle, right angle at the top left
  5 brick_bomb        square with a round socket and rivets   (+ brick_bomb_icon overlay)
  6 brick_row         square with a horizontal channel        (+ brick_row_icon overlay)
  7 brick_column      square with a vertical channel          (+ brick_column_icon overlay)
  8 brick_cross       square with both channels               (+ brick_cross_icon overlay)
  9 brick_circle      circle
 10 brick_diamond     diamond (square turned 45 degrees)
The icon overlays are coloured and drawn over the tinted base at the same size.
"""
import math

from svglib import Svg, rounded_poly_d, circle_pts, pts_d, smooth_d

LO, HI = 3.0, 125.0
SIDE = '#9a9a9a'
EDGE = '#7a7a7a'

SHAPES = {
    'square': [(LO, LO), (HI, LO), (HI, HI), (LO, HI)],
    'tri_bl': [(LO, LO), (HI, HI), (LO, HI)],
    'tri_br': [(HI, LO), (HI, HI), (LO, HI)],
    'tri_tr': [(LO, LO), (HI, LO), (HI, HI)],
    'tri_tl': [(LO, LO), (HI, LO), (LO, HI)],
    'diamond': [(64, LO), (HI, 64), (64, HI), (LO, 64)],
    'circle': circle_pts(64, 64, 61, 96),
}
RADIUS = {'square': 20, 'tri_bl': 14, 'tri_br': 14, 'tri_tr': 14, 'tri_tl': 14, 'diamond': 16, 'circle': 0}


def _scaled(pts, k, dy):
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    return [(cx + (x - cx) * k, cy + (y - cy) * k + dy) for x, y in pts]


def _inset(pts, d):
    """Convex polygon `pts` with every edge moved inwards by d (uniform rim)."""
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    sgn = 1 if area > 0 else -1
    lines = []
    for i in range(n):
        (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
        ex, ey = x2 - x1, y2 - y1
        ln = math.hypot(ex, ey)
        nx, ny = -ey / ln * sgn, ex / ln * sgn
        lines.append(((x1 + nx * d, y1 + ny * d), (ex, ey)))
    out = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        den = r[0] * s[1] - r[1] * s[0]
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / den
        out.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return out


def _shape_d(name, pts):
    return pts_d(pts) if name == 'circle' else rounded_poly_d(pts, RADIUS[name])


def brick(name, decorate=None):
    s = Svg(128)
    outer = SHAPES[name]
    # Body: the darker rim shows as the brick's side, thicker at the bottom.
    s.path(_shape_d(name, outer), fill=s.lin([(0, '#c4c4c4'), (1, SIDE)]), stroke=EDGE, stroke_width=2,
           stroke_linejoin='round')
    if name == 'circle':
        face = circle_pts(64, 61, 55, 96)
    else:
        face = [(x, y - 3.0) for x, y in _inset(outer, 6.0)]
    rk = RADIUS[name] * 0.8
    fd = pts_d(face) if name == 'circle' else rounded_poly_d(face, rk)
    s.path(fd, fill=s.lin([(0, '#ffffff'), (0.55, '#f3f3f3'), (1, '#dcdcdc')]))
    if decorate:
        decorate(s)
    # Soft inner highlight along the top of the face.
    gl = _scaled(face, 0.84, -5.0 if not name.startswith('tri_b') else -1.0)
    gd = pts_d(gl) if name == 'circle' else rounded_poly_d(gl, rk * 0.8)
    s.path(gd, fill=s.lin([(0, '#ffffff', 0.75), (0.45, '#ffffff', 0.0)]))
    s.path(fd, fill='none', stroke='#ffffff', stroke_width=1.5, stroke_opacity=0.8)
    return s.text()


def _rivets(s):
    for x, y in ((19, 17), (109, 17), (19, 105), (109, 105)):
        s.circle(x, y + 1, 4.5, fill='#8a8a8a')
        s.circle(x, y, 4.5, fill=s.rad([(0, '#ffffff'), (1, '#bdbdbd')], cx=0.35, cy=0.3, r=0.8))


def _socket(s):
    s.circle(64, 62, 37, fill=s.lin([(0, '#a8a8a8'), (1, '#e6e6e6')]))
    s.circle(64, 62, 33, fill=s.lin([(0, '#d8d8d8'), (1, '#f6f6f6')]))
    _rivets(s)


def _channel(horizontal, vertical):
    def draw(s):
        if horizontal:
            s.rect(8, 46, 112, 32, rx=10, fill=s.lin([(0, '#9a9a9a'), (1, '#e8e8e8')]))
            s.rect(10, 49, 108, 27, rx=9, fill=s.lin([(0, '#c8c8c8'), (1, '#f0f0f0')]))
        if vertical:
            s.rect(48, 6, 32, 112, rx=10, fill=s.lin([(0, '#9a9a9a'), (1, '#e8e8e8')], 0, 0, 1, 0))
            s.rect(51, 8, 27, 108, rx=9, fill=s.lin([(0, '#c8c8c8'), (1, '#f0f0f0')], 0, 0, 1, 0))
        if horizontal and vertical:
            s.rect(10, 49, 108, 27, rx=9, fill=s.lin([(0, '#c8c8c8'), (1, '#f0f0f0')]))
        _rivets(s)
    return draw


# ---------------------------------------------------------------- coloured overlays

def bomb_icon():
    s = Svg(128)
    s.circle(66, 70, 35, fill='#000000', fill_opacity=0.25)
    s.circle(64, 66, 35, fill=s.rad([(0, '#6b7390'), (0.5, '#2c3146'), (1, '#11131d')], cx=0.35, cy=0.3, r=0.75),
             stroke='#0a0b10', stroke_width=2.5)
    s.path('M86 40 L96 30 L104 38 L94 48 Z', fill=s.lin([(0, '#9aa3bd'), (1, '#4a5170')]), stroke='#0a0b10',
           stroke_width=2, stroke_linejoin='round')
    s.path('M100 34 Q106 22 116 22', fill='none', stroke='#caa272', stroke_width=3.5, stroke_linecap='round')
    spark = [(116 + (9 if i % 2 == 0 else 4) * math.cos(math.radians(i * 30)),
              20 + (9 if i % 2 == 0 else 4) * math.sin(math.radians(i * 30))) for i in range(12)]
    s.path(pts_d(spark), fill='#ffd23a', stroke='#ff7a1a', stroke_width=1.5, stroke_linejoin='round')
    s.circle(116, 20, 3, fill='#ffffff')
    s.ellipse(50, 50, 12, 7, transform='rotate(-40 50 50)', fill='#ffffff', fill_opacity=0.45)
    return s.text()


def _arrow_head(s, x, y, direction, col, dark, size=17):
    # direction: 0 right, 90 up, 180 left, 270 down
    a = math.radians(direction)
    fx, fy = math.cos(a), -math.sin(a)
    px, py = -fy, fx
    tip = (x + fx * size, y + fy * size)
    b1 = (x + px * size * 0.9, y + py * size * 0.9)
    b2 = (x - px * size * 0.9, y - py * size * 0.9)
    notch = (x + fx * size * 0.28, y + fy * size * 0.28)
    pts = [tip, b1, notch, b2]
    s.path(rounded_poly_d(pts, 3), fill='#ffffff', stroke='#ffffff', stroke_width=7, stroke_linejoin='round')
    s.path(rounded_poly_d(pts, 3), fill=col, stroke=dark, stroke_width=2, stroke_linejoin='round')


def laser_icon(horizontal, vertical, col, dark):
    s = Svg(128)
    if horizontal:
        s.rect(14, 57, 100, 10, rx=5, fill=s.lin([(0, col, 0.0), (0.5, '#ffffff', 0.6), (1, col, 0.0)], 0, 0, 1, 0))
        _arrow_head(s, 22, 62, 180, col, dark)
        _arrow_head(s, 106, 62, 0, col, dark)
    if vertical:
        s.rect(59, 12, 10, 104, rx=5, fill=s.lin([(0, col, 0.0), (0.5, '#ffffff', 0.6), (1, col, 0.0)]))
        _arrow_head(s, 64, 20, 90, col, dark)
        _arrow_head(s, 64, 104, 270, col, dark)
    return s.text()


def build():
    out = {}
    for name in ('square', 'tri_bl', 'tri_br', 'tri_tr', 'tri_tl', 'circle', 'diamond'):
        out[f'Bricks/brick_{name}.svg'] = brick(name)
    out['Bricks/brick_bomb.svg'] = brick('square', _socket)
    out['Bricks/brick_row.svg'] = brick('square', _channel(True, False))
    out['Bricks/brick_column.svg'] = brick('square', _channel(False, True))
    out['Bricks/brick_cross.svg'] = brick('square', _channel(True, True))
    out['Bricks/brick_bomb_icon.svg'] = bomb_icon()
    out['Bricks/brick_row_icon.svg'] = laser_icon(True, False, '#3fd0ff', '#0b6fa8')
    out['Bricks/brick_column_icon.svg'] = laser_icon(False, True, '#ff5fd2', '#a3167f')
    out['Bricks/brick_cross_icon.svg'] = laser_icon(True, True, '#ffd23a', '#b8780a')
    return out
