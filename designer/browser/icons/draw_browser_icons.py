#!/usr/bin/env python3
"""Draws the icons of the project-browser commands and their panels in the
style of the designer's own set (the shell's draw_icons.py supplies the
shapes). Run it to regenerate the PNGs beside it."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'shell', 'icons'))

from draw_icons import (BLUE, DARK, GREEN, GREY, PAPER, WHITE, circle, line, poly, rect, render,  # noqa: E402
                        hexrgb, ring, write_png)

ICONS = {
    # Two lines of text, the upper one struck through and replaced by the
    # lower one, which an arrow points at.
    'edit-replace': [(rect(1.5, 1.5, 14.5, 14.5, 1.2), PAPER, True),
                     (line([(3.5, 5), (10, 5)], 1.6), GREY, False),
                     (line([(3, 5), (10.5, 5)], 0.8), DARK, False),
                     (line([(5.5, 11), (12.5, 11)], 1.8), BLUE, False),
                     (line([(12, 5), (12.5, 6.5), (12.5, 8)], 1.0), GREEN, False),
                     (poly([(10.8, 7.6), (14.2, 7.6), (12.5, 9.6)]), GREEN, False)],
    # A magnifying glass: lens with a light pane, and its handle.
    'magnifier': [(line([(9.8, 9.8), (14, 14)], 2.4), DARK, True),
                  (circle(6.5, 6.5, 4.6), hexrgb('#cfe6f7'), True),
                  (ring(6.5, 6.5, 4.6, 1.4), GREY, False),
                  (circle(5.2, 5.0, 1.0), WHITE, False)],
}

if __name__ == '__main__':
    for name, layers in ICONS.items():
        write_png(os.path.join(HERE, name + '.png'), render(layers))
    print(len(ICONS), 'icons')
