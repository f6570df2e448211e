#!/usr/bin/env python3
"""Draws the icons of the edit actions in the style of the designer's own set
(the shell's draw_icons.py supplies the shapes). Run it to regenerate the
PNGs beside it."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'shell', 'icons'))

from draw_icons import (BLUE, DARK, GREY, ORANGE, PAPER, RED, YELLOW, circle, line, poly, rect,  # noqa: E402
                        render, ring, write_png)

ICONS = {
    # Open scissors: two blue handles and crossing blades.
    'scissors-blue': [(line([(4, 2), (10, 11)], 1.3), GREY, True),
                      (line([(12, 2), (6, 11)], 1.3), GREY, True),
                      (ring(4.5, 12.5, 2.2, 1.4), BLUE, False),
                      (ring(11.5, 12.5, 2.2, 1.4), BLUE, False)],
    # Two overlapping pages.
    'document-copy': [(rect(1.5, 1.5, 10.5, 11.5, 0.8), PAPER, True),
                      (line([(3.5, 4.5), (8.5, 4.5)], 0.9), GREY, False),
                      (rect(5.5, 4.5, 14.5, 14.5, 0.8), PAPER, True),
                      (line([(7.5, 8), (12.5, 8)], 0.9), GREY, False),
                      (line([(7.5, 10.5), (12.5, 10.5)], 0.9), GREY, False)],
    # A clipboard with a page on it.
    'clipboard-paste': [(rect(2, 2.5, 13, 15, 1.0), ORANGE, True),
                        (rect(5.5, 1, 9.5, 4, 0.6), GREY, True),
                        (rect(6.5, 6, 14.5, 15, 0.6), PAPER, True),
                        (line([(8, 9), (13, 9)], 0.9), GREY, False),
                        (line([(8, 11.5), (13, 11.5)], 0.9), GREY, False)],
    # A clipboard with a block on it.
    'clipboard-block': [(rect(2, 2.5, 13, 15, 1.0), ORANGE, True),
                        (rect(5.5, 1, 9.5, 4, 0.6), GREY, True),
                        (rect(6, 6.5, 13.5, 13.5, 0.6), BLUE, True)],
    # A script page crossed out in red.
    'cross-script': [(rect(2, 1.5, 12, 14.5, 0.8), PAPER, True),
                     (line([(4, 4.5), (10, 4.5)], 0.9), GREY, False),
                     (line([(4, 7), (10, 7)], 0.9), GREY, False),
                     (line([(9, 9), (14.5, 14.5)], 1.8), RED, False),
                     (line([(14.5, 9), (9, 14.5)], 1.8), RED, False)],
    # A dashed selection frame around a yellow area.
    'selection': [(rect(2.5, 2.5, 13.5, 13.5), YELLOW, False),
                  (line([(2, 2), (6, 2)], 1.2), DARK, False), (line([(10, 2), (14, 2)], 1.2), DARK, False),
                  (line([(2, 14), (6, 14)], 1.2), DARK, False), (line([(10, 14), (14, 14)], 1.2), DARK, False),
                  (line([(2, 2), (2, 6)], 1.2), DARK, False), (line([(2, 10), (2, 14)], 1.2), DARK, False),
                  (line([(14, 2), (14, 6)], 1.2), DARK, False), (line([(14, 10), (14, 14)], 1.2), DARK, False)],
}

if __name__ == '__main__':
    for name, layers in ICONS.items():
        write_png(os.path.join(HERE, name + '.png'), render(layers))
    print(len(ICONS), 'icons')
