#!/usr/bin/env python3
"""Draws the SDK bundle's images ("PLSDK.bundle") as PNG files.

The pictures are simple shapes, drawn here with anti-aliased coverage and
written with zlib, so that the repository holds their recipe rather than
binary files. Usage: draw_sdk_images.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw_strokes(width, height, strokes, thickness, color, samples=4):
    """Anti-aliased round-capped strokes (lists of points) on a clear picture."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    if any(segment_distance(px, py, *a, *b) <= thickness / 2
                           for stroke in strokes for a, b in zip(stroke, stroke[1:])):
                        covered += 1
            alpha = round(255 * covered / (samples * samples))
            row.append((*color, alpha) if alpha else (0, 0, 0, 0))
        rows.append(row)
    return rows


def back_arrow(width, height):
    """The bar's back button: a dark chevron pointing left."""
    middle = height / 2
    chevron = [(width * 0.62, middle - height * 0.32), (width * 0.32, middle), (width * 0.62, middle + height * 0.32)]
    return draw_strokes(width, height, [chevron], max(2.0, height / 10), (51, 51, 51))


def more_dots(width, height):
    """The web page's "more" button: three dark dots in a row."""
    middle = height / 2
    dots = [[(width * x, middle), (width * x + 0.01, middle)] for x in (0.25, 0.5, 0.75)]
    return draw_strokes(width, height, dots, max(3.0, height / 6), (51, 51, 51))


def helper_icon(pointing):
    """The floating helper button: a blue disc with a white chevron showing
    where it opens from (None: a white dot, the dragging state)."""
    def draw(width, height):
        cx, cy, radius = width / 2, height / 2, min(width, height) / 2 - 1
        if pointing is None:
            marks = [[(cx - 0.5, cy), (cx + 0.5, cy)]]
        else:
            tip = cx - radius * 0.25 if pointing == "left" else cx + radius * 0.25
            back = cx + radius * 0.2 if pointing == "left" else cx - radius * 0.2
            marks = [[(back, cy - radius * 0.4), (tip, cy), (back, cy + radius * 0.4)]]
        mark = draw_strokes(width, height, marks, radius * 0.3, (255, 255, 255))
        rows = []
        samples = 4
        for y in range(height):
            row = []
            for x in range(width):
                covered = sum(1 for sy in range(samples) for sx in range(samples)
                              if math.hypot(x + (sx + 0.5) / samples - cx, y + (sy + 0.5) / samples - cy) <= radius)
                alpha = covered / (samples * samples)
                white = mark[y][x][3] / 255
                colour = [round((73 * (1 - white) + 255 * white)), round(136 * (1 - white) + 255 * white),
                          round(253 * (1 - white) + 255 * white)]
                row.append((*colour, round(255 * alpha)) if alpha else (0, 0, 0, 0))
            rows.append(row)
        return rows
    return draw


def rounded_card(width, height, radius, fill, panel=None):
    """A card with rounded corners in `fill`; `panel` (x from, colour) paints
    the card's part right of x in another colour, as coupon cards show their
    amount apart from the rest."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            cx = min(max(x + 0.5, radius), width - radius)
            cy = min(max(y + 0.5, radius), height - radius)
            inside = math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius
            colour = panel[1] if panel and x >= panel[0] else fill
            row.append((*colour, 255) if inside else (0, 0, 0, 0))
        rows.append(row)
    return rows


def down_arrow(width, height):
    """The drop-down menu's arrow: a grey chevron pointing down."""
    chevron = [(width * 0.2, height * 0.35), (width * 0.5, height * 0.65), (width * 0.8, height * 0.35)]
    return draw_strokes(width, height, [chevron], max(1.5, height / 8), (102, 102, 102))


def message_icon(width, height):
    """A message: a blue disc."""
    return rounded_card(width, height, width / 2, (73, 136, 253))


def no_picture(width, height):
    """The account picture's placeholder: a light grey disc with a darker
    grey head and shoulders."""
    cx, cy, radius = width / 2, height / 2, min(width, height) / 2 - 1
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - cx, py - cy) > radius:
                row.append((0, 0, 0, 0))
                continue
            head = math.hypot(px - cx, py - (cy - radius * 0.2)) <= radius * 0.3
            body = math.hypot((px - cx) / 1.3, py - (cy + radius * 0.75)) <= radius * 0.55
            row.append((170, 170, 170, 255) if head or body else (225, 225, 225, 255))
        rows.append(row)
    return rows


def circle(cx, cy, r, start=0.0, end=360.0, steps=24):
    """A stroke along a circle's arc, angles in degrees from the right, clockwise."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def empty_list(width, height):
    """The empty list's picture: a light grey open box with a dashed lid."""
    box = [(width * 0.2, height * 0.45), (width * 0.2, height * 0.85), (width * 0.8, height * 0.85),
           (width * 0.8, height * 0.45), (width * 0.2, height * 0.45)]
    lid = [[(width * (0.25 + 0.1 * i), height * 0.3), (width * (0.3 + 0.1 * i), height * 0.3)] for i in range(5)]
    return draw_strokes(width, height, [box] + lid, max(2.0, height / 24), (200, 200, 200))


def server_point(width, height):
    """The server list's point: a dark disc, drawn in the list's colour."""
    return rounded_card(width, height, width / 2, (51, 51, 51))


TAB_ICONS = {
    # Home: a head over shoulders.
    "one": lambda w, h: [circle(w / 2, h * 0.33, w * 0.18), circle(w / 2, h * 0.95, w * 0.36, 200, 340)],
    # Welfare: a gift box with its ribbon.
    "two": lambda w, h: [[(w * 0.15, h * 0.4), (w * 0.85, h * 0.4), (w * 0.85, h * 0.85), (w * 0.15, h * 0.85),
                          (w * 0.15, h * 0.4)], [(w * 0.5, h * 0.4), (w * 0.5, h * 0.85)],
                         circle(w * 0.4, h * 0.28, w * 0.1), circle(w * 0.6, h * 0.28, w * 0.1)],
    # Tasks: a sheet with a tick.
    "three": lambda w, h: [[(w * 0.2, h * 0.12), (w * 0.8, h * 0.12), (w * 0.8, h * 0.88), (w * 0.2, h * 0.88),
                            (w * 0.2, h * 0.12)], [(w * 0.33, h * 0.5), (w * 0.46, h * 0.63), (w * 0.68, h * 0.38)]],
    # Strategy: an open book.
    "four": lambda w, h: [[(w * 0.5, h * 0.25), (w * 0.12, h * 0.18), (w * 0.12, h * 0.8), (w * 0.5, h * 0.87),
                           (w * 0.88, h * 0.8), (w * 0.88, h * 0.18), (w * 0.5, h * 0.25), (w * 0.5, h * 0.87)]],
    # Customer service: a headset.
    "five": lambda w, h: [circle(w / 2, h * 0.55, w * 0.34, 180, 360),
                          [(w * 0.16, h * 0.55), (w * 0.16, h * 0.8)], [(w * 0.84, h * 0.55), (w * 0.84, h * 0.8)]],
}


def tab_icon(shape, colour):
    """A tab of the user centre: its shape in grey (normal) or blue (selected)."""
    def draw(width, height):
        return draw_strokes(width, height, shape(width, height), max(1.5, height / 14), colour)
    return draw


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_sdk_images.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    images = {
        "PL_nav_back.png": (30, 25, back_arrow),
        "pl_tab_webMore.png": (25, 25, more_dots),
        "pl_suIcon_left.png": (60, 60, helper_icon("left")),
        "pl_suIcon_right.png": (60, 60, helper_icon("right")),
        "pl_suIcon_center.png": (60, 60, helper_icon(None)),
        "pl_tab_autoArrow.png": (15, 15, down_arrow),
        "pl_tab_gamePlace.png": (60, 60, lambda w, h: rounded_card(w, h, 10, (221, 221, 221))),
        "pl_su_msgIcon.png": (40, 40, message_icon),
        # Coupon cards: the amount on the left (the coupon centre) or the
        # right (own coupons); the middle stretches between the cap insets.
        "pl_su_couponCellBg.png": (260, 100, lambda w, h: rounded_card(w, h, 6, (255, 102, 51), (90, (255, 244, 236)))),
        "pl_tab_myCouponBg1.png": (280, 90, lambda w, h: rounded_card(w, h, 6, (255, 255, 255), (226, (73, 88, 167)))),
        "pl_tab_myCouponBg0.png": (280, 90, lambda w, h: rounded_card(w, h, 6, (255, 255, 255), (226, (189, 189, 189)))),
        "pl_noPic.png": (60, 60, no_picture),
        # The welfare tab and the user centre's tab bar.
        "pl_tab_noPic.png": (120, 95, empty_list),
        "pl_tab_serverPoint.png": (8, 8, server_point),
        **{f"pl_tabbar_{name}{state}.png": (25, 25, tab_icon(shape, colour))
           for name, shape in TAB_ICONS.items() for state, colour in (("0", (153, 153, 153)), ("1", (73, 136, 253)))},
    }
    for name, (width, height, draw) in images.items():
        write_png(os.path.join(folder, name), width, height, draw(width, height))


if __name__ == "__main__":
    main()
