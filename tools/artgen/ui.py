"""The UI kit (UI/): panels, buttons, icons, prop icons, level path, bars and the screen background.

Icons that the game tints are white on transparent with a soft dark shadow; the others are in
colour. Panels and pills keep their corners in the outer 40 units so they can be 9-sliced.
"""
import math

from svglib import (Svg, glyph_text, heart_path, star_pts, pts_d, rounded_poly_d, circle_pts, lighten, darken,
                    polar, seeded, smooth_d)
from items import coin, arrow, mini_ball, curve_pts

SHADOW = '#0b0d24'


# ---------------------------------------------------------------- panels, ribbon, buttons

def panel():
    s = Svg(256)
    for i, op in enumerate((0.05, 0.06, 0.08, 0.1)):
        g = 8 - i * 2
        s.rect(g, g + 4, 256 - 2 * g, 256 - 2 * g - 4, rx=38 - g, fill=SHADOW, fill_opacity=op)
    s.rect(10, 8, 236, 236, rx=30, fill='#dfe5f2')
    s.rect(10, 6, 236, 232, rx=30, fill=s.lin([(0, '#ffffff'), (1, '#f4f6fb')]))
    s.rect(16, 12, 224, 220, rx=22, fill='none', stroke='#ffffff', stroke_width=3)
    return s.text()


def panel_inset():
    s = Svg(256)
    s.rect(4, 4, 248, 248, rx=28, fill='#c9d3ea')
    s.rect(4, 8, 248, 244, rx=28, fill=s.lin([(0, '#dfe6f5'), (0.2, '#e9eef9'), (1, '#eef2fb')]))
    return s.text()


def ribbon():
    s = Svg(512, 160)
    red, dark = '#ff5a4e', '#b8262a'
    for sgn in (1, -1):
        x0 = 0 if sgn > 0 else 512
        tail = [(x0, 48), (x0 + sgn * 92, 48), (x0 + sgn * 92, 140), (x0, 140), (x0 + sgn * 30, 94)]
        s.path(pts_d(tail), fill=s.lin([(0, '#e0403c'), (1, dark)]), stroke=darken(dark, 0.25), stroke_width=2.5,
               stroke_linejoin='round')
        s.poly([(x0 + sgn * 62, 124), (x0 + sgn * 92, 124), (x0 + sgn * 92, 150)], fill=darken(dark, 0.4))
    s.rect(60, 18, 392, 112, rx=18, fill=darken(red, 0.3))
    s.rect(60, 12, 392, 110, rx=18, fill=s.lin([(0, '#ff8a6a'), (0.5, red), (1, '#e8403c')]))
    s.rect(74, 20, 364, 30, rx=14, fill=s.lin([(0, '#ffffff', 0.45), (1, '#ffffff', 0.0)]))
    s.rect(60, 12, 392, 110, rx=18, fill='none', stroke=darken(red, 0.35), stroke_width=3)
    s.path('M76 110 L436 110 M76 24 L436 24', stroke='#ffffff', stroke_opacity=0.35, stroke_width=2.5,
           stroke_dasharray='12 9')
    return s.text()


def pill(col, lip=None):
    s = Svg(320, 128)
    lip = lip or darken(col, 0.32)
    s.rect(4, 14, 312, 110, rx=52, fill=SHADOW, fill_opacity=0.25)
    s.rect(4, 10, 312, 108, rx=52, fill=lip)
    s.rect(4, 4, 312, 102, rx=50, fill=s.lin([(0, lighten(col, 0.3)), (0.5, col), (1, darken(col, 0.08))]))
    s.rect(22, 12, 276, 40, rx=20, fill=s.lin([(0, '#ffffff', 0.55), (1, '#ffffff', 0.05)]))
    s.rect(4, 4, 312, 102, rx=50, fill='none', stroke=darken(col, 0.3), stroke_width=3)
    return s.text()


def round_button(col):
    s = Svg(128)
    s.circle(64, 70, 58, fill=SHADOW, fill_opacity=0.25)
    s.circle(64, 68, 56, fill=darken(col, 0.32))
    s.circle(64, 62, 56, fill=s.lin([(0, lighten(col, 0.3)), (1, darken(col, 0.05))]))
    s.ellipse(64, 36, 38, 20, fill=s.lin([(0, '#ffffff', 0.55), (1, '#ffffff', 0.05)]))
    s.circle(64, 62, 56, fill='none', stroke=darken(col, 0.3), stroke_width=3)
    return s.text()


# ---------------------------------------------------------------- white icons (tinted by the game)

def _stroke(s, d, col, w):
    s.path(d, fill='none', stroke=col, stroke_width=w, stroke_linecap='round', stroke_linejoin='round')


def i_pause(s, c):
    s.rect(34, 28, 22, 72, rx=7, fill=c)
    s.rect(72, 28, 22, 72, rx=7, fill=c)


def i_play(s, c):
    s.path(rounded_poly_d([(42, 26), (100, 64), (42, 102)], 10), fill=c)


def i_back(s, c):
    _stroke(s, 'M98 64 L36 64 M62 36 L34 64 L62 92', c, 16)


def i_next(s, c):
    _stroke(s, 'M30 64 L92 64 M66 36 L94 64 L66 92', c, 16)


def i_close(s, c):
    _stroke(s, 'M38 38 L90 90 M90 38 L38 90', c, 18)


def i_settings(s, c):
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 360 * i / (teeth * 4)
        r = 48 if (i % 4) in (1, 2) else 37
        pts.append(polar(64, 64, r, a + 360 / (teeth * 8)))
    hole = circle_pts(64, 64, 15, 40)[::-1]
    s.path(rounded_poly_d(pts, 3) + ' ' + pts_d(hole), fill=c, fill_rule='evenodd')


def _speaker(s, c):
    s.path(rounded_poly_d([(22, 48), (42, 48), (64, 28), (64, 100), (42, 80), (22, 80)], 5), fill=c)


def i_sound_on(s, c):
    _speaker(s, c)
    _stroke(s, 'M78 48 Q88 64 78 80', c, 9)
    _stroke(s, 'M90 34 Q108 64 90 94', c, 9)


def i_sound_off(s, c):
    _speaker(s, c)
    _stroke(s, 'M80 50 L106 78 M106 50 L80 78', c, 10)


def _note(s, c):
    s.ellipse(42, 92, 15, 11, transform='rotate(-20 42 92)', fill=c)
    s.ellipse(90, 82, 15, 11, transform='rotate(-20 90 82)', fill=c)
    s.rect(49, 34, 9, 58, fill=c)
    s.rect(97, 24, 9, 58, fill=c)
    s.path('M49 30 L106 18 L106 34 L49 46 Z', fill=c)


def i_music_on(s, c):
    _note(s, c)


def i_music_off(s, c):
    _note(s, c)
    _stroke(s, 'M22 22 L106 106', c, 10)


def i_video(s, c):
    s.rect(16, 36, 70, 56, rx=12, fill=c)
    s.path(rounded_poly_d([(90, 58), (112, 42), (112, 86), (90, 70)], 4), fill=c)


def i_home(s, c):
    s.path(rounded_poly_d([(64, 18), (112, 60), (100, 60), (100, 106), (28, 106), (28, 60), (16, 60)], 6)
           + ' M54 106 L54 78 Q54 72 60 72 L68 72 Q74 72 74 78 L74 106 Z', fill=c, fill_rule='evenodd')


def i_retry(s, c):
    start, end = 60, 330
    pts = [polar(64, 66, 36, a) for a in range(start, end + 1, 10)]
    _stroke(s, pts_d(pts, close=False), c, 14)
    tip = polar(64, 66, 36, start - 4)
    s.path(rounded_poly_d([(tip[0] - 4, tip[1] - 22), (tip[0] + 22, tip[1] - 2), (tip[0] - 6, tip[1] + 14)], 3),
           fill=c)


def i_ball(s, c):
    s.circle(70, 64, 30, fill=c)
    for y, x0 in ((48, 14), (64, 8), (80, 14)):
        _stroke(s, f'M{x0} {y} L{x0 + 18} {y}', c, 7)


def i_question(s, c):
    glyph_text(s, '?', 64, 62, 76, fill=c, outline=None, width=15)


WHITE_ICONS = {
    'pause': i_pause, 'play': i_play, 'back': i_back, 'next': i_next, 'close': i_close,
    'settings': i_settings, 'sound_on': i_sound_on, 'sound_off': i_sound_off, 'music_on': i_music_on,
    'music_off': i_music_off, 'video': i_video, 'home': i_home, 'retry': i_retry, 'ball': i_ball,
    'question': i_question,
}


def white_icon(draw):
    s = Svg(128)
    with s.group(transform='translate(0 4)', opacity=0.3):
        draw(s, SHADOW)
    draw(s, '#ffffff')
    return s.text()


# ---------------------------------------------------------------- colour icons

def star(s, cx, cy, ro, filled=True):
    pts = star_pts(cx, cy, ro, ro * 0.48)
    d = rounded_poly_d(pts, ro * 0.12)
    if filled:
        s.path(d, fill='#c9780a', transform=f'translate(0 {ro * 0.08:.1f})')
        s.path(d, fill=s.lin([(0, '#fff27a'), (0.5, '#ffcc1a'), (1, '#ff9c0a')]), stroke='#c9780a',
               stroke_width=ro * 0.06, stroke_linejoin='round')
        inner = star_pts(cx, cy, ro * 0.62, ro * 0.3)
        s.path(rounded_poly_d(inner, ro * 0.06), fill='#ffffff', fill_opacity=0.18)
        s.ellipse(cx - ro * 0.22, cy - ro * 0.3, ro * 0.16, ro * 0.09,
                  transform=f'rotate(-30 {cx - ro * 0.22:.1f} {cy - ro * 0.3:.1f})', fill='#ffffff', fill_opacity=0.8)
    else:
        s.path(d, fill='#1c2048', fill_opacity=0.55, stroke='#8a93c8', stroke_width=ro * 0.06,
               stroke_linejoin='round')
        s.path(d, fill='none', stroke='#000000', stroke_opacity=0.2, stroke_width=ro * 0.03,
               transform=f'translate(0 {ro * 0.05:.1f})')


def icon_star(filled):
    s = Svg(128)
    star(s, 64, 66, 60, filled)
    return s.text()


def icon_coin():
    s = Svg(128)
    coin(s, 64, 62, 56)
    return s.text()


def lock(s, cx=64, cy=64, k=1.0):
    s.path(f'M{cx - 24 * k} {cy - 2 * k} L{cx - 24 * k} {cy - 22 * k} A{24 * k} {24 * k} 0 0 1 {cx + 24 * k} '
           f'{cy - 22 * k} L{cx + 24 * k} {cy - 2 * k}', fill='none', stroke='#8a93a8', stroke_width=12 * k,
           stroke_linecap='round')
    s.path(f'M{cx - 24 * k} {cy - 2 * k} L{cx - 24 * k} {cy - 22 * k} A{24 * k} {24 * k} 0 0 1 {cx + 24 * k} '
           f'{cy - 22 * k} L{cx + 24 * k} {cy - 2 * k}', fill='none', stroke='#dfe4ee', stroke_width=6 * k,
           stroke_linecap='round')
    s.rect(cx - 38 * k, cy - 8 * k, 76 * k, 62 * k, rx=14 * k, fill='#b8700a')
    s.rect(cx - 38 * k, cy - 10 * k, 76 * k, 60 * k, rx=14 * k, fill=s.lin([(0, '#ffe066'), (1, '#f0a010')]),
           stroke='#b8700a', stroke_width=3 * k)
    s.circle(cx, cy + 14 * k, 8 * k, fill='#6a3a06')
    s.path(f'M{cx - 4 * k} {cy + 16 * k} L{cx - 6 * k} {cy + 34 * k} L{cx + 6 * k} {cy + 34 * k} L{cx + 4 * k} '
           f'{cy + 16 * k} Z', fill='#6a3a06')
    s.rect(cx - 30 * k, cy - 4 * k, 60 * k, 12 * k, rx=6 * k, fill='#ffffff', fill_opacity=0.35)


def icon_lock():
    s = Svg(128)
    lock(s, 64, 60)
    return s.text()


def icon_gift():
    s = Svg(128)
    s.rect(18, 58, 92, 60, rx=8, fill='#b81f3a')
    s.rect(18, 56, 92, 58, rx=8, fill=s.lin([(0, '#ff5a7a'), (1, '#e0233f')]))
    s.rect(10, 38, 108, 26, rx=8, fill=s.lin([(0, '#ff7a94'), (1, '#ff4565')]), stroke='#b81f3a', stroke_width=2.5)
    s.rect(54, 38, 20, 80, fill=s.lin([(0, '#ffe066'), (1, '#f5b21a')], 0, 0, 1, 0))
    for sgn in (1, -1):
        s.path(f'M64 38 Q{64 - sgn * 40} 4 {64 - sgn * 34} 32 Q{64 - sgn * 24} 40 64 38 Z',
               fill=s.lin([(0, '#ffe066'), (1, '#f5a81a')]), stroke='#c9850a', stroke_width=2.5,
               stroke_linejoin='round')
    s.circle(64, 37, 8, fill='#ffd23a', stroke='#c9850a', stroke_width=2.5)
    s.rect(22, 42, 30, 7, rx=3.5, fill='#ffffff', fill_opacity=0.45)
    return s.text()


def icon_trophy():
    s = Svg(128)
    gold = s.lin([(0, '#fff27a'), (0.5, '#ffc21a'), (1, '#e08a0a')], 0, 0, 1, 1)
    for sgn in (1, -1):
        x = 64 - sgn * 38
        s.path(f'M{64 - sgn * 30} 30 Q{x - sgn * 14} 30 {x - sgn * 8} 48 Q{x} 64 {64 - sgn * 24} 64',
               fill='none', stroke='#e09a14', stroke_width=8, stroke_linecap='round')
    s.path('M30 20 L98 20 L96 46 Q92 76 64 80 Q36 76 32 46 Z', fill=gold, stroke='#b8700a', stroke_width=3,
           stroke_linejoin='round')
    s.rect(56, 78, 16, 16, fill='#e0950f')
    s.rect(36, 92, 56, 14, rx=5, fill=s.lin([(0, '#ffdb4a'), (1, '#e0950f')]), stroke='#b8700a', stroke_width=3)
    s.rect(28, 104, 72, 16, rx=6, fill=s.lin([(0, '#8a5a3a'), (1, '#5a3620')]), stroke='#3e2414', stroke_width=2.5)
    s.poly(star_pts(64, 44, 14, 6.5), fill='#ffffff', fill_opacity=0.85)
    s.path('M40 26 L46 26 L46 46 Q46 56 52 64', fill='none', stroke='#ffffff', stroke_opacity=0.5, stroke_width=4,
           stroke_linecap='round')
    return s.text()


def icon_hand():
    s = Svg(128)
    shapes = [
        ('rect', (46, 8, 22, 64, 11)),       # index finger
        ('rect', (64, 44, 20, 36, 10)),      # middle
        ('rect', (80, 50, 19, 34, 9.5)),     # ring
        ('rect', (94, 58, 17, 30, 8.5)),     # little
        ('rect', (44, 56, 67, 62, 22)),      # palm
        ('path', 'M48 84 Q30 70 20 74 Q12 80 22 90 L48 116 Z'),  # thumb
    ]
    for stroke_pass in (True, False):
        for kind, geo in shapes:
            a = dict(fill='#2b2b3a', stroke='#2b2b3a', stroke_width=8, stroke_linejoin='round') if stroke_pass \
                else dict(fill='#ffffff')
            if kind == 'rect':
                x, y, w, h, r = geo
                s.rect(x, y, w, h, rx=r, **a)
            else:
                s.path(geo, **a)
    s.path('M66 62 L66 72 M82 68 L82 78 M96 74 L96 82', stroke='#c8c8d8', stroke_width=3, stroke_linecap='round')
    s.rect(50, 14, 8, 20, rx=4, fill='#e8e8f2')
    return s.text()


def check():
    s = Svg(128)
    d = 'M24 66 L52 94 L104 34'
    s.path(d, fill='none', stroke='#1f8a3a', stroke_width=28, stroke_linecap='round', stroke_linejoin='round',
           transform='translate(0 4)')
    s.path(d, fill='none', stroke='#ffffff', stroke_width=28, stroke_linecap='round', stroke_linejoin='round')
    s.path(d, fill='none', stroke='#3ddc6a', stroke_width=17, stroke_linecap='round', stroke_linejoin='round')
    return s.text()


# ---------------------------------------------------------------- props

def _brick(s, x, y, w, h, col, r=8):
    s.rect(x, y + 3, w, h, rx=r, fill=darken(col, 0.35))
    s.rect(x, y, w, h, rx=r, fill=s.lin([(0, lighten(col, 0.3)), (1, col)]))
    s.rect(x + 4, y + 3, w - 8, h * 0.3, rx=r * 0.6, fill='#ffffff', fill_opacity=0.35)


def prop_halve():
    s = Svg(128)
    col = '#4aa8ff'
    left = [(14, 30), (62, 30), (54, 52), (66, 68), (56, 98), (14, 98)]
    right = [(70, 30), (114, 30), (114, 98), (64, 98), (74, 68), (62, 52)]
    for poly, dx in ((left, -4), (right, 4)):
        pts = [(x + dx, y) for x, y in poly]
        s.path(rounded_poly_d([(x, y + 4) for x, y in pts], 6), fill=darken(col, 0.35))
        s.path(rounded_poly_d(pts, 6), fill=s.lin([(0, lighten(col, 0.35)), (1, col)]), stroke=darken(col, 0.3),
               stroke_width=2.5, stroke_linejoin='round')
    glyph_text(s, '1', 44, 50, 30, fill='#ffffff', outline='#1a4a8a', width=6)
    glyph_text(s, '/', 64, 64, 42, fill='#ffffff', outline='#1a4a8a', width=6)
    glyph_text(s, '2', 86, 80, 30, fill='#ffffff', outline='#1a4a8a', width=6)
    for x, y, r in ((64, 18, 8), (100, 110, 6)):
        s.poly(star_pts(x, y, r, r * 0.3, 4, -90), fill='#fff3a0')
    return s.text()


def prop_break_row():
    s = Svg(128)
    for i in range(3):
        _brick(s, 8 + i * 38, 16, 34, 30, '#8a93c8', 7)
    for i, (dx, dy, rot) in enumerate(((-6, 4, -16), (0, -6, 8), (6, 6, 18))):
        x, y = 8 + i * 38 + dx, 72 + dy
        with s.group(transform=f'rotate({rot} {x + 17} {y + 15})'):
            _brick(s, x, y, 34, 30, '#ff7a3a', 7)
    burst = [polar(64, 86, 34 if k % 2 == 0 else 16, k * 22.5) for k in range(16)]
    s.path(pts_d(burst), fill='#ffd23a', fill_opacity=0.9, stroke='#ff8a1a', stroke_width=2, stroke_linejoin='round')
    s.circle(64, 86, 10, fill='#ffffff')
    return s.text()


def prop_plus50():
    s = Svg(128)
    for x, y in ((34, 92), (62, 98), (90, 92), (48, 70), (78, 72)):
        mini_ball(s, x, y, 15)
    glyph_text(s, '+50', 64, 34, 34, fill='#ffffff', outline='#1f8a3a', width=6, outline_width=11)
    return s.text()


def prop_extra_life():
    s = Svg(128)
    s.circle(60, 68, 44, fill='none', stroke='#ff4f7b', stroke_width=10, stroke_opacity=0.35)
    s.circle(60, 68, 36, fill=s.rad([(0, '#ffffff'), (0.7, '#cfdcff'), (1, '#8a9ad8')], cx=0.35, cy=0.3, r=0.8),
             stroke='#5a6aa8', stroke_width=2)
    s.circle(60, 68, 44, fill='none', stroke='#ff8aa6', stroke_width=4.5)
    s.circle(96, 32, 24, fill='#ffffff')
    s.path(heart_path(96, 33, 34), fill=s.lin([(0, '#ff8aa6'), (1, '#e0143e')]), stroke='#b00d2e', stroke_width=2)
    return s.text()


# ---------------------------------------------------------------- level path, bars, ring, background

def level_node(kind):
    s = Svg(128)
    cols = {'locked': ('#8e95ad', '#5d637a'), 'open': ('#3fa0ff', '#1f5fc4'), 'done': ('#ffc21a', '#c9780a')}
    col, dark = cols[kind]
    if kind == 'open':
        s.circle(64, 64, 63, fill=s.rad([(0, col, 0.0), (0.75, col, 0.0), (0.85, lighten(col, 0.4), 0.6),
                                         (1, col, 0.0)]))
    s.circle(64, 70, 52, fill=SHADOW, fill_opacity=0.3)
    s.circle(64, 67, 50, fill=dark)
    s.circle(64, 62, 50, fill=s.lin([(0, lighten(col, 0.35)), (1, col)]))
    s.circle(64, 62, 42, fill='none', stroke='#ffffff', stroke_width=4, stroke_opacity=0.8)
    s.ellipse(64, 38, 30, 14, fill=s.lin([(0, '#ffffff', 0.55), (1, '#ffffff', 0.0)]))
    if kind == 'locked':
        lock(s, 64, 60, 0.55)
    return s.text()


def path_dot():
    s = Svg(32)
    s.circle(16, 18, 12, fill=SHADOW, fill_opacity=0.3)
    s.circle(16, 16, 12, fill='#ffffff')
    return s.text()


def path_arrow_down():
    s = Svg(64)
    d = 'M14 22 L32 42 L50 22'
    s.path(d, fill='none', stroke=SHADOW, stroke_opacity=0.3, stroke_width=12, stroke_linecap='round',
           stroke_linejoin='round', transform='translate(0 3)')
    s.path(d, fill='none', stroke='#ffffff', stroke_width=12, stroke_linecap='round', stroke_linejoin='round')
    return s.text()


def star_bar_frame():
    s = Svg(512, 64)
    s.rect(2, 4, 508, 58, rx=29, fill=SHADOW, fill_opacity=0.3)
    s.rect(2, 2, 508, 56, rx=28, fill='#1c2048', stroke='#ffffff', stroke_width=4, stroke_opacity=0.85)
    s.rect(10, 10, 492, 14, rx=7, fill='#000000', fill_opacity=0.25)
    return s.text()


def star_bar_fill():
    s = Svg(512, 64)
    s.rect(0, 0, 512, 64, rx=32, fill=s.lin([(0, '#fff27a'), (0.5, '#ffc21a'), (1, '#ff9a0a')]))
    s.rect(14, 8, 484, 18, rx=9, fill='#ffffff', fill_opacity=0.45)
    return s.text()


def radial_ring():
    s = Svg(256)
    s.circle(128, 128, 114, fill='none', stroke='#ffffff', stroke_width=24)
    return s.text()


def background():
    w, h = 720, 1280
    s = Svg(w, h)
    s.rect(0, 0, w, h, fill=s.lin([(0, '#20215a'), (0.45, '#33226a'), (0.8, '#1e1a52'), (1, '#120f36')]))
    s.circle(120, 220, 360, fill=s.rad([(0, '#6a4ad8', 0.35), (1, '#6a4ad8', 0.0)]))
    s.circle(640, 900, 420, fill=s.rad([(0, '#2a7ad8', 0.28), (1, '#2a7ad8', 0.0)]))
    rnd = seeded(720)
    for row in range(14):
        for col in range(7):
            if rnd.random() < 0.55:
                continue
            x = col * 110 + (55 if row % 2 else 0) - 20
            y = row * 100 + 20
            sz = rnd.uniform(40, 70)
            s.rect(x, y, sz, sz, rx=sz * 0.22, transform=f'rotate({rnd.uniform(-20, 20):.0f} {x + sz / 2:.0f} '
                   f'{y + sz / 2:.0f})', fill='#ffffff', fill_opacity=round(rnd.uniform(0.025, 0.05), 3))
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        s.circle(x, y, rnd.uniform(1, 2.6), fill='#ffffff', fill_opacity=round(rnd.uniform(0.2, 0.7), 2))
    for _ in range(8):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h * 0.6), rnd.uniform(6, 11)
        s.path(pts_d(star_pts(x, y, r, r * 0.25, 4, -90)), fill='#ffffff', fill_opacity=0.8)
    return s.text()


def build():
    out = {
        'UI/panel.svg': panel(),
        'UI/panel_inset.svg': panel_inset(),
        'UI/ribbon.svg': ribbon(),
        'UI/btn_green.svg': pill('#3ccf5a'),
        'UI/btn_orange.svg': pill('#ff9a1f'),
        'UI/btn_blue.svg': pill('#3a8dff'),
        'UI/btn_grey.svg': pill('#a3a9b8'),
        # Tinted by code (message pop-up buttons take their colour from the caller).
        'UI/btn_white.svg': pill('#f2f4f8'),
        'UI/btn_circle.svg': round_button('#e8e8e8'),
        'UI/btn_circle_blue.svg': round_button('#3a8dff'),
        'UI/btn_circle_orange.svg': round_button('#ff9a1f'),
        'UI/btn_circle_green.svg': round_button('#3ccf5a'),
        'UI/icon_coin.svg': icon_coin(),
        'UI/icon_star.svg': icon_star(True),
        'UI/icon_star_empty.svg': icon_star(False),
        'UI/icon_lock.svg': icon_lock(),
        'UI/icon_gift.svg': icon_gift(),
        'UI/icon_trophy.svg': icon_trophy(),
        'UI/icon_hand.svg': icon_hand(),
        'UI/check.svg': check(),
        'UI/prop_halve.svg': prop_halve(),
        'UI/prop_break_row.svg': prop_break_row(),
        'UI/prop_plus50.svg': prop_plus50(),
        'UI/prop_extra_life.svg': prop_extra_life(),
        'UI/level_node_locked.svg': level_node('locked'),
        'UI/level_node_open.svg': level_node('open'),
        'UI/level_node_done.svg': level_node('done'),
        'UI/path_dot.svg': path_dot(),
        'UI/path_arrow_down.svg': path_arrow_down(),
        'UI/star_bar_frame.svg': star_bar_frame(),
        'UI/star_bar_fill.svg': star_bar_fill(),
        'UI/ring.svg': radial_ring(),
        'UI/bg_screen.svg': background(),
    }
    for name, draw in WHITE_ICONS.items():
        out[f'UI/icon_{name}.svg'] = white_icon(draw)
    return out
