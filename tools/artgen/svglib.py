"""Small SVG writer and geometry helpers for the sprite generator.

Everything written here stays inside what the game's rasteriser (nanosvg, through SDL2_image)
draws: paths, circles, ellipses, rects, polygons, linear and radial gradients, strokes and
opacity, all styled through attributes. There is no clipping in that subset, so shapes that must
stay inside a ball are clipped here, in Python, before they are written.
"""
import math
import random
import re


def num(v):
    if isinstance(v, int):
        return str(v)
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def _attrs(a):
    out = []
    for k, v in a.items():
        if v is None:
            continue
        k = k.rstrip('_').replace('_', '-')
        if isinstance(v, float):
            v = num(v)
        out.append(f'{k}="{v}"')
    return (' ' + ' '.join(out)) if out else ''


# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip('#')
    if len(c) == 3:
        c = ''.join(ch * 2 for ch in c)
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(rgb):
    return '#' + ''.join('%02x' % max(0, min(255, round(v))) for v in rgb)


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex([ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def lighten(c, t):
    return mix(c, '#ffffff', t)


def darken(c, t):
    return mix(c, '#000000', t)


# ---------------------------------------------------------------- geometry

def circle_pts(cx, cy, r, n=96, start=0.0):
    return [(cx + r * math.cos(start + 2 * math.pi * i / n), cy + r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def ellipse_pts(cx, cy, rx, ry, rot=0.0, n=72):
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def _signed_area(poly):
    a = 0.0
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        a += x1 * y2 - x2 * y1
    return a / 2


def clip_convex(subject, clipper):
    """Sutherland-Hodgman: the part of polygon `subject` inside convex polygon `clipper`."""
    if _signed_area(clipper) < 0:
        clipper = clipper[::-1]
    out = list(subject)
    for i in range(len(clipper)):
        if not out:
            break
        ax, ay = clipper[i]
        bx, by = clipper[(i + 1) % len(clipper)]

        def inside(p):
            return (bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax) >= 0

        def cross(p, q):
            dx, dy = q[0] - p[0], q[1] - p[1]
            ex, ey = bx - ax, by - ay
            den = dx * ey - dy * ex
            if abs(den) < 1e-12:
                return q
            t = ((ax - p[0]) * ey - (ay - p[1]) * ex) / den
            return (p[0] + t * dx, p[1] + t * dy)

        inp, out = out, []
        for j in range(len(inp)):
            p, q = inp[j - 1], inp[j]
            if inside(q):
                if not inside(p):
                    out.append(cross(p, q))
                out.append(q)
            elif inside(p):
                out.append(cross(p, q))
    return out


def pts_d(pts, close=True):
    if not pts:
        return ''
    d = 'M' + ' L'.join(f'{num(x)} {num(y)}' for x, y in pts)
    return d + (' Z' if close else '')


def smooth_d(pts, close=True, tension=0.5):
    """A smooth closed (or open) path through the points (Catmull-Rom as cubic Beziers)."""
    n = len(pts)
    if n < 3:
        return pts_d(pts, close)
    d = f'M{num(pts[0][0])} {num(pts[0][1])}'
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if close or i > 0 else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if close or i + 2 < n else pts[(i + 1) % n]
        k = tension / 3
        c1 = (p1[0] + (p2[0] - p0[0]) * k, p1[1] + (p2[1] - p0[1]) * k)
        c2 = (p2[0] - (p3[0] - p1[0]) * k, p2[1] - (p3[1] - p1[1]) * k)
        d += f' C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}'
    return d + (' Z' if close else '')


def star_pts(cx, cy, ro, ri, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_poly_d(pts, r):
    """A closed path along polygon `pts` with every corner rounded by radius r (quadratic joins)."""
    n = len(pts)
    d = ''
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        rr = min(r, l1 / 2, l2 / 2)
        a = (p1[0] + v1[0] / l1 * rr, p1[1] + v1[1] / l1 * rr)
        b = (p1[0] + v2[0] / l2 * rr, p1[1] + v2[1] / l2 * rr)
        d += ('M' if i == 0 else ' L') + f'{num(a[0])} {num(a[1])}'
        d += f' Q{num(p1[0])} {num(p1[1])} {num(b[0])} {num(b[1])}'
    return d + ' Z'


def polar(cx, cy, r, deg):
    """Point at `deg` degrees counter-clockwise from +x, in SVG's y-down space."""
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy - r * math.sin(a))


def thick_polyline(pts, w0, w1=None):
    """A filled outline around an open polyline whose width tapers from w0 to w1."""
    if w1 is None:
        w1 = w0
    left, right = [], []
    n = len(pts)
    for i, (x, y) in enumerate(pts):
        a = pts[max(0, i - 1)]
        b = pts[min(n - 1, i + 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1
        nx, ny = -dy / ln, dx / ln
        w = (w0 + (w1 - w0) * i / max(1, n - 1)) / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left + right[::-1]


def quad_pts(p0, c, p1, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        out.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]))
    return out


# ---------------------------------------------------------------- document

class Paint:
    def __init__(self, svg, kind, stops, geom, user):
        self.kind, self.stops, self.geom, self.user = kind, stops, geom, user


def _bounds(tag, a, svg):
    f = lambda k: float(a[k])  # noqa: E731
    if tag == 'circle':
        return (f('cx') - f('r'), f('cy') - f('r'), 2 * f('r'), 2 * f('r'))
    if tag == 'ellipse':
        return (f('cx') - f('rx'), f('cy') - f('ry'), 2 * f('rx'), 2 * f('ry'))
    if tag == 'rect':
        return (f('x'), f('y'), f('width'), f('height'))
    if tag == 'line':
        x0, x1 = sorted((f('x1'), f('x2')))
        y0, y1 = sorted((f('y1'), f('y2')))
        return (x0, y0, max(x1 - x0, 1e-3), max(y1 - y0, 1e-3))
    if tag == 'polygon':
        nums = [float(v) for v in re.findall(r'-?[0-9.]+', a['points'])]
    elif tag == 'path':
        if re.search(r'[Aa]', a['d']):
            raise ValueError('a gradient on a path with arcs needs box=')
        nums = [float(v) for v in re.findall(r'-?[0-9]*\.?[0-9]+', a['d'])]
    else:
        return (0, 0, svg.w, svg.h)
    xs, ys = nums[0::2], nums[1::2]
    return (min(xs), min(ys), max(max(xs) - min(xs), 1e-3), max(max(ys) - min(ys), 1e-3))


class Svg:
    def __init__(self, w, h=None):
        self.w = w
        self.h = h if h is not None else w
        self.defs = []
        self.body = []
        self._n = 0
        self._indent = 1

    def _id(self, p):
        self._n += 1
        return f'{p}{self._n}'

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else None
            a = {'offset': float(off), 'stop_color': col}
            if op is not None:
                a['stop_opacity'] = float(op)
            out.append(f'<stop{_attrs(a)}/>')
        return ''.join(out)

    def lin(self, stops, x1=0.0, y1=0.0, x2=0.0, y2=1.0, user=False):
        """A linear gradient. Unless `user`, coordinates are fractions of the bounds of the shape that
        uses it; that is done in user space with a gradientTransform, because the rasteriser
        does not draw objectBoundingBox gradients."""
        return Paint(self, 'lin', stops, (x1, y1, x2, y2), user)

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, user=False):
        return Paint(self, 'rad', stops, (cx, cy, r), user)

    def _gradient(self, paint, box):
        gid = self._id('g')
        a = {'id': gid, 'gradientUnits': 'userSpaceOnUse'}
        if paint.kind == 'lin':
            a.update(x1=float(paint.geom[0]), y1=float(paint.geom[1]), x2=float(paint.geom[2]),
                     y2=float(paint.geom[3]))
        else:
            a.update(cx=float(paint.geom[0]), cy=float(paint.geom[1]), r=float(paint.geom[2]))
        if not paint.user:
            x, y, w, h = box
            a['gradientTransform'] = f'matrix({num(float(w))} 0 0 {num(float(h))} {num(float(x))} {num(float(y))})'
        tag = 'linearGradient' if paint.kind == 'lin' else 'radialGradient'
        self.defs.append(f'<{tag}{_attrs(a)}>{self._stops(paint.stops)}</{tag}>')
        return f'url(#{gid})'

    def el(self, tag, box=None, **a):
        for key in ('fill', 'stroke'):
            v = a.get(key)
            if isinstance(v, Paint):
                a[key] = self._gradient(v, box or _bounds(tag, a, self))
        self.body.append('  ' * self._indent + f'<{tag}{_attrs(a)}/>')

    def circle(self, cx, cy, r, **a):
        self.el('circle', cx=float(cx), cy=float(cy), r=float(r), **a)

    def ellipse(self, cx, cy, rx, ry, **a):
        self.el('ellipse', cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **a)

    def rect(self, x, y, w, h, rx=None, **a):
        self.el('rect', x=float(x), y=float(y), width=float(w), height=float(h),
                rx=None if rx is None else float(rx), **a)

    def path(self, d, **a):
        if d:
            self.el('path', d=d, **a)

    def poly(self, pts, **a):
        if len(pts) >= 3:
            self.el('polygon', points=' '.join(f'{num(x)},{num(y)}' for x, y in pts), **a)

    def line(self, x1, y1, x2, y2, **a):
        self.el('line', x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **a)

    def group(self, **a):
        svg = self

        class _G:
            def __enter__(self):
                svg.body.append('  ' * svg._indent + f'<g{_attrs(a)}>')
                svg._indent += 1

            def __exit__(self, *exc):
                svg._indent -= 1
                svg.body.append('  ' * svg._indent + '</g>')

        return _G()

    def text(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(self.w)}" height="{num(self.h)}" '
                f'viewBox="0 0 {num(self.w)} {num(self.h)}">\n')
        defs = ''
        if self.defs:
            defs = '  <defs>\n' + ''.join(f'    {d}\n' for d in self.defs) + '  </defs>\n'
        return head + defs + '\n'.join(self.body) + '\n</svg>\n'


def seeded(n):
    return random.Random(n)


# ---------------------------------------------------------------- stroke glyphs (digits drawn as paths)

_GLYPHS = {
    '0': ('M0.38 0 A0.3 0.5 0 1 0 0.38 1 A0.3 0.5 0 1 0 0.38 0 Z', 0.76),
    '1': ('M0.1 0.24 L0.4 0 L0.4 1', 0.56),
    '2': ('M0.14 0.26 Q0.18 0 0.48 0 Q0.84 0 0.84 0.3 Q0.84 0.52 0.14 1 L0.88 1', 0.76),
    '5': ('M0.84 0 L0.22 0 L0.16 0.46 Q0.46 0.34 0.7 0.48 Q0.92 0.64 0.82 0.84 Q0.66 1.06 0.38 1 Q0.2 0.97 0.12 0.86',
          0.76),
    '+': ('M0.08 0.5 L0.72 0.5 M0.4 0.18 L0.4 0.82', 0.8),
    '?': ('M0.16 0.26 Q0.18 0 0.48 0 Q0.8 0 0.8 0.27 Q0.8 0.46 0.5 0.56 L0.5 0.7', 0.84),
    '!': ('M0.5 0 L0.5 0.66', 0.5),
    '/': ('M0.62 0 L0.14 1', 0.76),
}
_DOTS = {'?': (0.5, 0.95), '!': (0.5, 0.95)}


def _scale_d(d, x, y, h):
    """Scales a unit-box path (absolute commands, arcs allowed) to height h at (x, y)."""
    toks = re.findall(r'[A-Za-z]|-?[0-9]*\.?[0-9]+', d)
    out, cmd, idx = [], None, 0
    for tk in toks:
        if tk.isalpha():
            cmd, idx = tk, 0
            out.append(tk)
            continue
        v = float(tk)
        if cmd == 'A':
            k = idx % 7
            if k in (0, 1):
                v *= h
            elif k == 5:
                v = x + v * h
            elif k == 6:
                v = y + v * h
        else:
            v = (x + v * h) if idx % 2 == 0 else (y + v * h)
        idx += 1
        out.append(num(v))
    return ' '.join(out)


def glyph_text(svg, text, cx, cy, h, fill='#ffffff', outline='#000000', width=None, outline_width=None, spacing=0.12):
    """Draws `text` (digits, '+', '?', '!') centred at (cx, cy) as round-capped strokes."""
    width = width or h * 0.2
    outline_width = outline_width if outline_width is not None else width + h * 0.16
    total = sum(_GLYPHS[ch][1] * h for ch in text) + spacing * h * (len(text) - 1)
    x = cx - total / 2
    parts = []
    for ch in text:
        d, adv = _GLYPHS[ch]
        dot = _DOTS.get(ch)
        parts.append((_scale_d(d, x, cy - h / 2, h), dot and (x + dot[0] * h, cy - h / 2 + dot[1] * h)))
        x += adv * h + spacing * h
    for layer, (col, w) in enumerate(((outline, outline_width), (fill, width))):
        if col is None:
            continue
        for d, dot in parts:
            svg.path(d, fill='none', stroke=col, stroke_width=w, stroke_linecap='round', stroke_linejoin='round')
            if dot:
                svg.circle(dot[0], dot[1], w * 0.62, fill=col)


def heart_path(cx, cy, w):
    h = w * 0.9
    return (f'M{cx} {cy + h * 0.45} C{cx - w * 0.1} {cy + h * 0.36} {cx - w * 0.5} {cy + h * 0.08} '
            f'{cx - w * 0.5} {cy - h * 0.18} C{cx - w * 0.5} {cy - h * 0.5} {cx - w * 0.1} {cy - h * 0.56} '
            f'{cx} {cy - h * 0.26} C{cx + w * 0.1} {cy - h * 0.56} {cx + w * 0.5} {cy - h * 0.5} '
            f'{cx + w * 0.5} {cy - h * 0.18} C{cx + w * 0.5} {cy + h * 0.08} {cx + w * 0.1} {cy + h * 0.36} '
            f'{cx} {cy + h * 0.45} Z')
