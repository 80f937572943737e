#!/usr/bin/env python3
"""Writes the game's SVG sprites under resources/Textures.

    python3 tools/artgen/gen_art.py [TEXTURES_DIR]

The output is committed; rerun after changing a drawing and look at the result with the
contact_sheet tool.
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skins  # noqa: E402

MODULES = [skins]
for name in ('bricks', 'items', 'ui', 'editor'):
    if os.path.exists(os.path.join(os.path.dirname(os.path.abspath(__file__)), name + '.py')):
        MODULES.append(__import__(name))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'Textures')
    count = 0
    for mod in MODULES:
        for rel, text in mod.build().items():
            path = os.path.join(out_dir, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
            count += 1
    print(f'wrote {count} sprites under {out_dir}')


if __name__ == '__main__':
    main()
