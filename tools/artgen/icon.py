#!/usr/bin/env python3
"""Draws the game's desktop icon: packaging/icons/pelloria.svg (256 x 256).

    python3 tools/artgen/icon.py [OUT_FILE]

The SVG is committed; the build renders the PNG sizes from it with icon_png. A rounded tile with a
row of numbered bricks, the dotted aim line and the ball that fires along it.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svglib import Svg, glyph_text, lighten, darken  # noqa: E402

SHADOW = '#0b0d24'


def brick(s, x, y, w, h, col, value):
    s.rect(x, y + 5, w, h, rx=12, fill=darken(col, 0.4))
    s.rect(x, y, w, h, rx=12, fill=s.lin([(0, lighten(col, 0.3)), (1, col)]))
    s.rect(x + 6, y + 4, w - 12, h * 0.3, rx=7, fill='#ffffff', fill_opacity=0.3)
    glyph_text(s, value, x + w / 2, y + h / 2 + 1, h * 0.46, fill='#ffffff', outline=darken(col, 0.45),
               width=h * 0.11)


def icon():
    s = Svg(256)
    # The tile, with a soft shadow, kept inside the 256 box so small sizes stay crisp.
    for i, op in enumerate((0.08, 0.1, 0.14)):
        g = 6 - i * 2
        s.rect(g + 4, g + 10, 248 - 2 * g - 8, 248 - 2 * g - 8, rx=54, fill=SHADOW, fill_opacity=op)
    s.rect(8, 8, 240, 240, rx=52, fill=s.lin([(0, '#4a56d8'), (0.55, '#2c2f8f'), (1, '#1b1d5c')]))
    s.rect(8, 8, 240, 240, rx=52, fill='none', stroke='#ffffff', stroke_opacity=0.18, stroke_width=4)
    s.ellipse(128, 34, 100, 26, fill=s.lin([(0, '#ffffff', 0.22), (1, '#ffffff', 0.0)]))

    brick(s, 30, 40, 62, 54, '#ff5a7a', '2')
    brick(s, 97, 40, 62, 54, '#ffb01f', '10')
    brick(s, 164, 40, 62, 54, '#3ccf8a', '5')
    brick(s, 63, 102, 62, 54, '#3a9dff', '1')

    # The aim line: dots from the ball towards the bricks, growing fainter.
    bx, by = 172, 206
    tx, ty = 126, 112
    for k in range(1, 6):
        t = k / 6.0
        x, y = bx + (tx - bx) * t, by + (ty - by) * t
        s.circle(x, y, 7 - k * 0.6, fill='#ffffff', fill_opacity=0.95 - k * 0.12)

    # The ball.
    s.circle(bx, by + 4, 22, fill=SHADOW, fill_opacity=0.35)
    s.circle(bx, by, 22, fill=s.rad([(0, '#ffffff'), (0.65, '#dfe7ff'), (1, '#8a9ad8')], cx=0.35, cy=0.3, r=0.8),
             stroke='#5a6aa8', stroke_width=2)
    s.ellipse(bx - 7, by - 9, 8, 5, fill='#ffffff', fill_opacity=0.9)
    return s.text()


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'packaging', 'icons', 'pelloria.svg')
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(icon())
    print(f'wrote {out}')


if __name__ == '__main__':
    main()
