#!/usr/bin/env python3
"""Draws the icons the catalogue's own types name (folders, files, documents,
logic nodes, the kinds of declarations read from headers, the lock drawn over
a locked object's icon) in the style of the designer's own set (the shell's
draw_icons.py supplies the shapes). Run it to regenerate the PNGs beside it."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'designer', 'shell', 'icons'))

import draw_icons  # noqa: E402
from draw_icons import (BLUE, DARK, GREEN, GREY, ORANGE, PAPER, RED, WHITE, YELLOW, circle, hexrgb,  # noqa: E402
                        line, page, poly, rect, render, ring, write_png)

BROWN = hexrgb('#a0673a')
NAVY = hexrgb('#2f6fb3')
SKY = hexrgb('#9fd0f0')
FOLDER = hexrgb('#f2c24b')
NOTE = hexrgb('#f7e27a')
PURPLE = hexrgb('#8a63c9')


def lines(x0, x1, ys, colour=GREY, w=0.9):
    return [(line([(x0, y), (x1, y)], w), colour, False) for y in ys]


def right_arrow(y, x0, x1, colour, head=2.6, w=2.0):
    return [(line([(x0, y), (x1 - head, y)], w), colour, True),
            (poly([(x1, y), (x1 - head * 1.3, y - head), (x1 - head * 1.3, y + head)]), colour, True)]


def book(colour):
    return [(rect(3, 1.5, 13.5, 14.5, 1.0), colour, True),
            (rect(4.5, 12, 13.5, 14.5, 0.3), PAPER, False),
            (line([(3.8, 1.8), (3.8, 14.2)], 1.2), draw_icons.darker(colour, 0.75), False)]


def note(x0, y0, x1, y1):
    fold = 3.0
    return [(poly([(x0, y0), (x1, y0), (x1, y1 - fold), (x1 - fold, y1), (x0, y1)]), NOTE, True),
            (poly([(x1, y1 - fold), (x1 - fold, y1 - fold), (x1 - fold, y1)]), hexrgb('#e0c550'), False)]


def ticket(x0=1.5, y0=4, x1=14.5, y1=12, colour=ORANGE):
    mid = (y0 + y1) / 2
    return [(poly([(x0, y0), (x1, y0), (x1, mid - 1.3), (x1 - 1.3, mid), (x1, mid + 1.3), (x1, y1), (x0, y1),
                   (x0, mid + 1.3), (x0 + 1.3, mid), (x0, mid - 1.3)]), colour, True),
            (line([(5, y0 + 0.6), (5, y1 - 0.6)], 0.7), WHITE, False)]


def pencil(x0, y0, x1, y1):
    return [(line([(x0, y0), (x1, y1)], 2.6), YELLOW, True),
            (line([(x1 - 0.9, y1 - 0.9), (x1, y1)], 1.2), DARK, False)]


def picture(x0, y0, x1, y1):
    return [(rect(x0, y0, x1, y1, 0.6), WHITE, True), (rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), SKY, False),
            (poly([(x0 + 1, y1 - 1), (x0 + 4, y0 + 4), (x0 + 6.5, y1 - 3), (x1 - 1, y1 - 4.5), (x1 - 1, y1 - 1)]),
             GREEN, False)]


ICONS = {
    # Files and folders of a project.
    'folder-horizontal': [(rect(1.5, 2.5, 7.5, 6, 0.8), FOLDER, True), (rect(1.5, 4.5, 14.5, 13.5, 1.0), FOLDER, True),
                          (line([(2.5, 6.2), (13.5, 6.2)], 0.7), hexrgb('#d9a92f'), False)],
    'book': book(NAVY),
    'book-brown': book(BROWN),
    'zodiac-pisces': page() + right_arrow(10, 4.5, 11.5, BLUE, head=2.2, w=1.6),
    # Documents.
    'blueprint': [(rect(1.5, 2, 14.5, 14, 0.8), NAVY, True)] + lines(2.5, 13.5, (5, 8, 11), SKY, 0.5)
    + [(line([(x, 3), (x, 13)], 0.5), SKY, False) for x in (5.5, 10.5)]
    + [(rect(6.5, 6, 12, 9.5), WHITE, False)],
    'sticky-note': note(2, 2, 14, 14) + lines(4, 12, (5.5, 8), DARK, 0.8),
    'sticky-notes-stack': note(1, 1, 11, 11) + note(5, 5, 15, 15) + lines(7, 13, (8.5, 11), DARK, 0.8),
    'ui-layered-pane': [(rect(1.5, 1.5, 10.5, 8.5, 0.6), SKY, True), (rect(3.5, 4, 12.5, 11, 0.6), WHITE, True),
                        (rect(5.5, 6.5, 14.5, 14.5, 0.6), BLUE, True)],
    'ui-scroll-pane-block': [(rect(1.5, 1.5, 14.5, 14.5, 0.8), WHITE, True), (rect(1.5, 1.5, 14.5, 4, 0.8), BLUE, False),
                             (rect(11.5, 4, 14.5, 14.5), hexrgb('#d9dce0'), False),
                             (rect(12, 5.5, 14, 9), GREY, False), (rect(3.5, 6, 9.5, 12), ORANGE, True)],
    'sitemap-application-blue': [(line([(8, 5), (8, 8), (3.5, 8), (3.5, 10)], 1.0), DARK, False),
                                 (line([(8, 8), (12.5, 8), (12.5, 10)], 1.0), DARK, False),
                                 (rect(5, 1.5, 11, 5.5, 0.6), BLUE, True),
                                 (rect(1, 10, 6, 14.5, 0.6), SKY, True), (rect(10, 10, 15, 14.5, 0.6), SKY, True)],
    'layout-design': [(rect(1.5, 1.5, 14.5, 14.5, 0.6), WHITE, True), (rect(2.5, 2.5, 13.5, 5.5), SKY, False),
                      (rect(2.5, 6.5, 6.5, 13.5), hexrgb('#f5d48a'), False), (rect(7.5, 6.5, 13.5, 13.5), SKY, False)],
    'images-stack': picture(1, 1, 11.5, 9.5) + picture(4.5, 5.5, 15, 14.5),
    # Connections.
    'arrow': right_arrow(8, 1.5, 14.5, GREEN),
    'arrow-split': [(line([(1.5, 8), (6, 8)], 2.0), GREEN, True), (line([(6, 8), (10.5, 4)], 2.0), GREEN, True),
                    (line([(6, 8), (10.5, 12)], 2.0), GREEN, True),
                    (poly([(14.5, 2.5), (10, 2), (12.5, 6)]), GREEN, True),
                    (poly([(14.5, 13.5), (10, 14), (12.5, 10)]), GREEN, True)],
    # Logic nodes.
    'arrow-branch': [(line([(3, 14.5), (3, 9), (10, 4)], 2.0), BLUE, True), (line([(3, 9), (3, 3.5)], 2.0), BLUE, True),
                     (poly([(13.5, 2), (8.5, 2.2), (11, 6.5)]), BLUE, True),
                     (poly([(3, 1), (0.8, 4.2), (5.2, 4.2)]), BLUE, True)],
    'arrow-270': [(line([(8, 1.5), (8, 10)], 2.4), BLUE, True), (poly([(8, 14.8), (3.5, 9.5), (12.5, 9.5)]), BLUE, True)],
    'asterisk': [(line([(8, 2), (8, 14)], 2.4), ORANGE, True), (line([(2.8, 5), (13.2, 11)], 2.4), ORANGE, True),
                 (line([(2.8, 11), (13.2, 5)], 2.4), ORANGE, True), (circle(8, 8, 2.0), ORANGE, False)],
    'lightning': [(poly([(9.5, 1), (3.5, 9), (7.5, 9), (5.5, 15), (12.5, 6.5), (8.5, 6.5), (11, 1)]), YELLOW, True)],
    'ticket': ticket(),
    'ticket--pencil': ticket(0.8, 2.5, 12.5, 10) + pencil(8, 14.5, 14.5, 8),
    'pencil--arrow': pencil(2, 14, 9, 7) + right_arrow(4, 7.5, 15, GREEN, head=2.2, w=1.6),
    'property-import': [(rect(6, 1.5, 14.5, 14.5, 0.6), WHITE, True)] + lines(8, 13, (4.5, 7, 9.5, 12), BLUE, 1.0)
    + right_arrow(8, 0.5, 8.5, GREEN, head=2.2, w=1.6),
    'script': [(rect(3, 1.5, 13, 14.5, 0.8), PAPER, True)] + lines(5, 11, (4.5, 7, 9.5, 12)),
    'script-export': [(rect(1.5, 1.5, 10, 14.5, 0.8), PAPER, True)] + lines(3.5, 8, (4.5, 7, 9.5, 12))
    + right_arrow(8, 7, 15, GREEN, head=2.2, w=1.6),
    'receipt': [(poly([(3, 1.5), (13, 1.5), (13, 14.5), (11.3, 13), (9.7, 14.5), (8, 13), (6.3, 14.5), (4.7, 13),
                       (3, 14.5)]), PAPER, True)] + lines(5, 11, (4.5, 7, 9.5)),
    'document-attribute-h': page() + [(line([(6, 5.5), (6, 12)], 1.4), BLUE, False),
                                      (line([(6, 9), (9.5, 8.5), (10, 9.5), (10, 12)], 1.4), BLUE, False)],
    # Declarations read from headers.
    'molecule': [(line([(4, 4), (8, 9), (12.5, 5)], 1.2), DARK, False), (line([(8, 9), (8, 13.5)], 1.2), DARK, False),
                 (circle(4, 4, 2.4), RED, True), (circle(12.5, 5, 2.1), BLUE, True), (circle(8, 13, 2.1), GREEN, True),
                 (circle(8, 9, 2.6), PURPLE, True)],
    'tags-label': [(poly([(1.5, 3.5), (9, 3.5), (14.5, 8), (9, 12.5), (1.5, 12.5)]), YELLOW, True),
                   (circle(4.5, 8, 1.2), WHITE, False)],
}

# Drawn over a 16-pixel icon at (4, 4) when its object is locked.
LOCK = [(ring(8, 6.5, 3.2, 1.8, 0, 180), GREY, True), (line([(4.8, 6.5), (4.8, 8)], 1.8), GREY, True),
        (line([(11.2, 6.5), (11.2, 8)], 1.8), GREY, True), (rect(3, 7.5, 13, 14.5, 1.0), YELLOW, True),
        (rect(7.3, 9.5, 8.7, 12.5), DARK, False)]

if __name__ == '__main__':
    for name, layers in ICONS.items():
        write_png(os.path.join(HERE, name + '.png'), render(layers))
    # The lock is small: 12 pixels, drawn on the same 16-unit grid.
    draw_icons.SIZE = 12
    draw_icons.SCALE = 12 / 16.0
    write_png(os.path.join(HERE, 'lock-small.png'), render(LOCK))
    print(len(ICONS) + 1, 'icons')
