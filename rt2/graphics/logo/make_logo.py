#!/usr/bin/env python3
"""Draws the runtime's start-up logo, vorel-logo.png (539 x 259, 8-bit RGBA).

The logo is a rounded badge that fills the whole image, with the word "vorel"
in white strokes on it. Everything is built from capsules and rings, each pixel
supersampled 4 x 4 for smooth edges, and written with zlib alone, so the file
can be made again anywhere with a plain Python 3:

    python3 rt2/graphics/logo/make_logo.py rt2/graphics/logo/vorel-logo.png

The build embeds the PNG as it is committed; run this only to change the logo.
"""

import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 539, 259
BADGE = (46, 58, 150)
LETTERS = (255, 255, 255)
CORNER = 44.0
STROKE = 11.0  # half the stroke width
SAMPLES = 4

# Stroke centre lines: x-height from y = 90 to the baseline at y = 180.
TOP, BASE, MIDDLE, ASCENDER = 90.0, 180.0, 135.0, 55.0
RADIUS = (BASE - TOP) / 2


def in_badge(x, y):
    # A rounded rectangle with the image's own size.
    cx = min(max(x, CORNER), WIDTH - CORNER)
    cy = min(max(y, CORNER), HEIGHT - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER**2


def on_capsule(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= STROKE**2


def on_ring(x, y, cx, cy, keep=lambda angle: True):
    distance = math.hypot(x - cx, y - cy)
    if abs(distance - RADIUS) > STROKE:
        return False
    # Screen angle in degrees, 0 to the right, growing clockwise (y is down).
    return keep(math.degrees(math.atan2(y - cy, x - cx)) % 360)


def on_letters(x, y):
    v = on_capsule(x, y, 60, TOP, 95, BASE) or on_capsule(x, y, 95, BASE, 130, TOP)
    o = on_ring(x, y, 195, MIDDLE)
    r = on_capsule(x, y, 275, TOP, 275, BASE) or on_ring(x, y, 320, MIDDLE, lambda a: 180 <= a <= 290)
    e = on_ring(x, y, 400, MIDDLE, lambda a: not 15 <= a <= 60) or on_capsule(
        x, y, 400 - RADIUS, MIDDLE, 400 + RADIUS, MIDDLE
    )
    l = on_capsule(x, y, 485, ASCENDER, 485, BASE)
    return v or o or r or e or l


def pixel(px, py):
    badge = letters = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if in_badge(x, y):
                badge += 1
                if on_letters(x, y):
                    letters += 1
    if badge == 0:
        return (0, 0, 0, 0)
    # Straight (not premultiplied) colour, as PNG stores it.
    share = letters / badge
    colour = tuple(round(b + (l - b) * share) for b, l in zip(BADGE, LETTERS))
    return colour + (round(255 * badge / SAMPLES**2),)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main(path):
    rows = bytearray()
    for py in range(HEIGHT):
        rows.append(0)  # filter: none
        for px in range(WIDTH):
            rows.extend(pixel(px, py))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_logo.py OUTPUT.png")
    main(sys.argv[1])
