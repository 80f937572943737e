"""Level editor palette (Editor/, 128 x 128, in colour, drawn untinted).

The editor lists this folder in natural order of the file names and gives sprite i to piece code
i - 4, so the number after "tool_" is the code + 4:
  0 code -4  brick, template 4 (right angle top left)
  1 code -3  brick, template 3 (top right)
  2 code -2  brick, template 2 (bottom right)
  3 code -1  brick, template 1 (bottom left)
  4 code  0  empty cell
  5 code  1  plain brick, template 0
  6 code  2  extra ball          10 code  6  decoy
  7 code  3  coin                11 code  7  shuffle
  8 code  4  blank (plays empty) 12 code  8  row laser
  9 code  5  double life         13 code  9  column laser
                                 14 code 10  cross laser
Items are the board's own pictures, so an author sees what the player will.
"""
from svglib import Svg, rounded_poly_d, pts_d

import bricks
import items

FACE = '#ffb347'
FACE_LO = '#f08a24'
SIDE = '#b8561a'
EDGE = '#7a3410'


def editor_brick(name):
    """A brick shape in the editor's amber, with the game's rim and highlight."""
    s = Svg(128)
    outer = bricks.SHAPES[name]
    s.path(bricks._shape_d(name, outer), fill=s.lin([(0, '#d8742a'), (1, SIDE)]), stroke=EDGE, stroke_width=2,
           stroke_linejoin='round')
    face = [(x, y - 3.0) for x, y in bricks._inset(outer, 6.0)]
    rk = bricks.RADIUS[name] * 0.8
    fd = rounded_poly_d(face, rk)
    s.path(fd, fill=s.lin([(0, '#ffd08a'), (0.5, FACE), (1, FACE_LO)]))
    gl = bricks._scaled(face, 0.84, -5.0 if not name.startswith('tri_b') else -1.0)
    s.path(rounded_poly_d(gl, rk * 0.8), fill=s.lin([(0, '#ffffff', 0.6), (0.45, '#ffffff', 0.0)]))
    s.path(fd, fill='none', stroke='#fff1d6', stroke_width=1.5, stroke_opacity=0.8)
    return s.text()


def empty_cell():
    """An unpainted cell: a faint well, so the grid reads as a grid."""
    s = Svg(128)
    well = [(8, 8), (120, 8), (120, 120), (8, 120)]
    s.path(rounded_poly_d(well, 18), fill='#ffffff', fill_opacity=0.07, stroke='#ffffff', stroke_width=3,
           stroke_opacity=0.28)
    s.circle(64, 64, 5, fill='#ffffff', fill_opacity=0.3)
    return s.text()


def blank_cell():
    """Code 4: a cell the boards leave empty; crossed out so it is not taken for a brick."""
    s = Svg(128)
    well = [(8, 8), (120, 8), (120, 120), (8, 120)]
    s.path(rounded_poly_d(well, 18), fill='#5a6288', stroke='#2a2f4a', stroke_width=3)
    s.circle(64, 64, 30, fill='none', stroke='#d6daf0', stroke_width=9)
    s.path(pts_d([(40, 88), (88, 40)], close=False), fill='none', stroke='#d6daf0', stroke_width=9,
           stroke_linecap='round')
    return s.text()


def build():
    names = [
        ('brick_tri_tl', editor_brick('tri_tl')),
        ('brick_tri_tr', editor_brick('tri_tr')),
        ('brick_tri_br', editor_brick('tri_br')),
        ('brick_tri_bl', editor_brick('tri_bl')),
        ('empty', empty_cell()),
        ('brick_square', editor_brick('square')),
        ('add_ball', items.add_ball()),
        ('coin', items.coin_item()),
        ('blank', blank_cell()),
        ('double_life', items.double_life()),
        ('faker', items.faker()),
        ('shuffle', items.shuffle()),
        ('row_laser', items.laser_item(True, False, '#3fb8ff')),
        ('column_laser', items.laser_item(False, True, '#ff5fd2')),
        ('cross_laser', items.laser_item(True, True, '#ffc21a')),
    ]
    return {f'Editor/tool_{i}_{name}.svg': text for i, (name, text) in enumerate(names)}
