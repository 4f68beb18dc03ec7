#!/usr/bin/env python3
"""Writes the gem-catcher example's sprite sheet (sprites.png) and hit sound
(hit.wav) with the standard library only, so that the committed files can be
made again exactly: python3 examples/make-gem-catcher-assets.py"""
import math
import pathlib
import struct
import wave
import zlib

SIZE = 32  # one sprite's side; the sheet is one row: ship, gem, rock
SUPER = 4  # samples per pixel side, for smooth edges

# The sprites' colours; the page's text and particle colours are none of these,
# so the host test can tell which layer drew a pixel.
SHIP = (60, 200, 255)
SHIP_EDGE = (30, 110, 190)
COCKPIT = (230, 240, 255)
GEM = (80, 255, 170)
GEM_LIGHT = (190, 255, 225)
GEM_EDGE = (20, 160, 100)
ROCK = (150, 110, 80)
CRATER = (110, 80, 60)


def ship(x, y):
    # An arrow pointing up: a triangle with a notch in its base.
    if y < 3 or y > 29:
        return None
    half = (y - 3) * 0.55
    if abs(x - 16) > half or (y > 24 and abs(x - 16) < (y - 24) * 1.2):
        return None
    if (x - 16) ** 2 / 9 + (y - 15) ** 2 / 25 < 1:
        return COCKPIT
    return SHIP_EDGE if abs(x - 16) > half - 2.5 else SHIP


def gem(x, y):
    d = abs(x - 16) + abs(y - 16)
    if d > 13:
        return None
    if d > 10.5:
        return GEM_EDGE
    return GEM_LIGHT if x < 16 and y < 16 and d < 6 else GEM


def rock(x, y):
    if (x - 16) ** 2 + (y - 16) ** 2 > 13 ** 2:
        return None
    for cx, cy, r in ((11, 12, 3.5), (20, 19, 4.5), (19, 9, 2.5)):
        if (x - cx) ** 2 + (y - cy) ** 2 < r * r:
            return CRATER
    return ROCK


def sheet():
    shapes = (ship, gem, rock)
    width = SIZE * len(shapes)
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(width):
            shape = shapes[px // SIZE]
            hits = []
            for sy in range(SUPER):
                for sx in range(SUPER):
                    colour = shape(px % SIZE + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
                    if colour:
                        hits.append(colour)
            if not hits:
                row += bytes(4)
                continue
            # The most common colour among the samples, so that a sprite's
            # inside keeps its exact colours and only its edge is blended.
            colour = max(set(hits), key=hits.count)
            row += bytes(colour) + bytes([round(255 * len(hits) / SUPER ** 2)])
        rows.append(row)
    return width, SIZE, rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def hit_sound(path):
    # A short rising chirp that fades out: 0.15 s of 16-bit mono at 22050 Hz.
    rate = 22050
    count = int(rate * 0.15)
    samples = bytearray()
    phase = 0.0
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * (660 + 1100 * t) / rate
        value = math.sin(phase) * math.exp(-4 * t) * min(1.0, i / 60) * 0.5
        samples += struct.pack("<h", round(value * 32767))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


def main():
    folder = pathlib.Path(__file__).resolve().parent / "gem-catcher"
    (folder / "sprites.png").write_bytes(png(*sheet()))
    hit_sound(folder / "hit.wav")


if __name__ == "__main__":
    main()
