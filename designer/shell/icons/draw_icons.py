#!/usr/bin/env python3
"""Draws the designer's own icon set as 32x32 PNGs (no dependencies beyond
the standard library). Shapes are given on a 16-unit grid; every filled shape
gets a darker rim of the same shape grown by half a unit, so all icons share
one flat, outlined style. Run it to regenerate the PNGs beside it."""
import math
import os
import struct
import zlib

SIZE = 32
SCALE = SIZE / 16.0
SAMPLES = 4


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def circle(cx, cy, r):
    return lambda x, y, g: math.hypot(x - cx, y - cy) <= r + g


def ring(cx, cy, r, w, a0=0, a1=360):
    def inside(x, y, g):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2 + g:
            return False
        a = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        if a1 - a0 >= 360:
            return True
        return (lo <= a <= hi) if lo <= hi else (a >= lo or a <= hi)
    return inside


def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y, g):
        r = radius
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return math.hypot(qx, qy) <= r + g
    return inside


def line(points, w):
    def inside(x, y, g):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= w / 2 + g for i in range(len(points) - 1))
    return inside


def poly(points):
    def inside(x, y, g):
        n = len(points)
        c = False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                c = not c
        if c:
            return True
        return g > 0 and any(seg_dist(x, y, *points[i], *points[(i + 1) % n]) <= g for i in range(n))
    return inside


def hexrgb(text):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def darker(rgb, f=0.55):
    return tuple(int(c * f) for c in rgb)


def render(layers):
    """layers: (shape, colour, rim) where rim is True for an outline."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SCALE
                    y = (py + (sy + 0.5) / SAMPLES) / SCALE
                    colour = None
                    for shape, rgb, rim in layers:
                        if rim and shape(x, y, 0.5):
                            colour = darker(rgb)
                        if shape(x, y, 0.0):
                            colour = rgb
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            if acc[3]:
                row.append((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(255 * acc[3] / n)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


GREEN = hexrgb('#43b047')
RED = hexrgb('#e0463c')
BLUE = hexrgb('#3d8ee0')
YELLOW = hexrgb('#f2c233')
ORANGE = hexrgb('#f08a24')
WHITE = hexrgb('#f6f6f6')
PAPER = hexrgb('#fbfbf7')
GREY = hexrgb('#8a8f98')
DARK = hexrgb('#3b4048')


def arrow_head(cx, cy, r, angle, size=2.6, clockwise=True):
    a = math.radians(angle)
    px, py = cx + r * math.cos(a), cy - r * math.sin(a)
    # tangent direction of travel
    tx, ty = (math.sin(a), math.cos(a)) if clockwise else (-math.sin(a), -math.cos(a))
    nx, ny = math.cos(a), -math.sin(a)
    tip = (px + tx * size, py + ty * size)
    return poly([tip, (px + nx * size, py + ny * size), (px - nx * size, py - ny * size)])


def page(x0=3, y0=1.5, x1=13, y1=14.5):
    fold = 3.2
    return [
        (poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]), PAPER, True),
        (poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), hexrgb('#d9dce0'), False),
    ]


def circular_arrow(colour, start, end, clockwise=True):
    return [
        (ring(8, 8, 5, 2.2, start, end), colour, True),
        (arrow_head(8, 8, 5, start if clockwise else end, clockwise=clockwise), colour, True),
    ]


def disk(x, y, s=1.0, colour=BLUE):
    return [
        (rect(x, y, x + 12 * s, y + 12 * s, 1.2), colour, True),
        (rect(x + 2.5 * s, y + 0.8 * s, x + 9.5 * s, y + 4.8 * s, 0.4), WHITE, False),
        (rect(x + 3 * s, y + 7.5 * s, x + 9 * s, y + 11.2 * s, 0.4), DARK, False),
    ]


ICONS = {
    'tick': [(line([(3, 8.5), (6.5, 12), (13, 4.5)], 2.6), GREEN, True)],
    'cross': [(line([(4, 4), (12, 12)], 2.6), RED, True), (line([(12, 4), (4, 12)], 2.6), RED, True)],
    'cross-circle': [(circle(8, 8, 6.8), RED, True), (line([(5.5, 5.5), (10.5, 10.5)], 1.8), WHITE, False),
                     (line([(10.5, 5.5), (5.5, 10.5)], 1.8), WHITE, False)],
    'exclamation': [(poly([(8, 1.5), (15, 14), (1, 14)]), YELLOW, True), (line([(8, 5.5), (8, 9.5)], 1.8), DARK, False),
                    (circle(8, 12, 1.0), DARK, False)],
    'arrow-circle-double': [(ring(8, 8, 5, 2.2, 20, 160), BLUE, True), (ring(8, 8, 5, 2.2, 200, 340), BLUE, True),
                            (arrow_head(8, 8, 5, 20), BLUE, True), (arrow_head(8, 8, 5, 200), BLUE, True)],
    'arrow-circle-315': circular_arrow(BLUE, 60, 330),
    'arrow-circle-225-red': circular_arrow(RED, 120, 400),
    'arrow-return-180': [(ring(9, 8.5, 4, 2.2, -90, 90), BLUE, True), (line([(9, 12.5), (5, 12.5)], 2.2), BLUE, True),
                         (poly([(1.8, 4.5), (6, 1.2), (6, 7.8)]), BLUE, True), (line([(9, 4.5), (5.5, 4.5)], 2.2), BLUE, False)],
    'control-green': [(circle(8, 8, 6.8), GREEN, True), (poly([(6, 4.5), (11.5, 8), (6, 11.5)]), WHITE, False)],
    'document': page(),
    'document-import': page() + [(line([(1, 9.5), (7.5, 9.5)], 2.0), GREEN, True),
                                 (poly([(10.5, 9.5), (6.5, 6), (6.5, 13)]), GREEN, True)],
    'disk': disk(2, 2),
    'disks': disk(0.8, 0.8, 0.85, hexrgb('#2f6fb3')) + disk(5, 5, 0.85),
    'compile-inv': [(rect(1.5, 1.5, 14.5, 14.5, 2), DARK, True),
                    (line([(6, 4), (4, 6), (4, 7.2), (3, 8), (4, 8.8), (4, 10), (6, 12)], 1.3), WHITE, False),
                    (line([(10, 4), (12, 6), (12, 7.2), (13, 8), (12, 8.8), (12, 10), (10, 12)], 1.3), WHITE, False),
                    (circle(8, 8, 1.2), YELLOW, False)],
    'processor': [(rect(3.5, 3.5, 12.5, 12.5, 1), DARK, True), (rect(6, 6, 10, 10, 0.5), GREY, False)]
    + [(line([(x, 1.2), (x, 3.5)], 1.0), GREY, False) for x in (5.5, 8, 10.5)]
    + [(line([(x, 12.5), (x, 14.8)], 1.0), GREY, False) for x in (5.5, 8, 10.5)]
    + [(line([(1.2, y), (3.5, y)], 1.0), GREY, False) for y in (5.5, 8, 10.5)]
    + [(line([(12.5, y), (14.8, y)], 1.0), GREY, False) for y in (5.5, 8, 10.5)],
    'script-code': page() + [(line([(7, 6.5), (5, 9), (7, 11.5)], 1.3), BLUE, False),
                             (line([(9, 6.5), (11, 9), (9, 11.5)], 1.3), BLUE, False)],
    'image': [(rect(1.5, 2.5, 14.5, 13.5, 1), WHITE, True), (rect(2.8, 3.8, 13.2, 12.2), hexrgb('#9fd0f0'), False),
              (poly([(2.8, 12.2), (7, 6.5), (10, 10), (11.5, 8.5), (13.2, 10.5), (13.2, 12.2)]), GREEN, False),
              (circle(11, 5.8, 1.3), YELLOW, False)],
    'palette': [(circle(8, 8, 6.8), hexrgb('#e8c9a0'), True), (circle(10.5, 10.8, 1.6), (0, 0, 0), False),
                (circle(5, 6.5, 1.3), RED, False), (circle(8, 4.3, 1.3), YELLOW, False),
                (circle(11.3, 5.8, 1.3), GREEN, False), (circle(4.8, 10, 1.3), BLUE, False)],
    'ixa-puzzle-16': [(rect(2.5, 4.5, 11.5, 13.5, 1), ORANGE, True), (circle(7, 3.6, 2.1), ORANGE, True),
                      (circle(12.4, 9, 2.1), ORANGE, True), (rect(2.5, 4.5, 11.5, 13.5, 1), ORANGE, False),
                      (circle(7, 3.6, 2.1), ORANGE, False), (circle(12.4, 9, 2.1), ORANGE, False)],
}

for index, name in enumerate(('frame-a', 'frame-b', 'frame-c', 'frame-d')):
    dots = []
    for k in range(4):
        a = math.radians(90 - 90 * k)
        colour = GREEN if k == index else GREY
        dots.append((circle(8 + 4.5 * math.cos(a), 8 - 4.5 * math.sin(a), 2.2 if k == index else 1.7), colour, True))
    ICONS[name] = dots

if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for name, layers in ICONS.items():
        write_png(os.path.join(here, name + '.png'), render(layers))
    print(len(ICONS), 'icons')
