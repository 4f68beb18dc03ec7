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


def ring(width, height, colour, thickness, fill=None):
    """A circle's outline in `colour`, filled with `fill` when given."""
    cx, cy, outer = width / 2, height / 2, min(width, height) / 2 - 0.5
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if distance > outer:
                row.append((0, 0, 0, 0))
            elif distance > outer - thickness:
                row.append((*colour, 255))
            else:
                row.append((*fill, 255) if fill else (0, 0, 0, 0))
        rows.append(row)
    return rows


def selected_mark(width, height):
    """A chosen pay way: a purple disc with a white tick."""
    rows = ring(width, height, (97, 55, 231), 1, (97, 55, 231))
    tick = [(width * 0.27, height * 0.52), (width * 0.44, height * 0.68), (width * 0.74, height * 0.34)]
    strokes = draw_strokes(width, height, [tick], max(1.5, height / 10), (255, 255, 255))
    return [[s if s[3] else r for r, s in zip(row, over)] for row, over in zip(rows, strokes)]


def pay_title_icon(width, height):
    """The pay centre's title mark: a gold coin with a darker rim."""
    return ring(width, height, (230, 150, 20), max(2, width / 8), (255, 200, 60))


def right_arrow(width, height):
    """The sub-account row's fold button: a purple chevron pointing right
    (turned a quarter turn clockwise it points down, unfolded)."""
    chevron = [(width * 0.38, height * 0.2), (width * 0.65, height * 0.5), (width * 0.38, height * 0.8)]
    return draw_strokes(width, height, [chevron], max(1.5, height / 8), (97, 55, 231))


def thumb(liked):
    """The like icon: a thumb's outline, filled in purple once liked."""
    def draw(width, height):
        colour = (97, 55, 231) if liked else (153, 153, 153)
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                u, v = (x + 0.5) / width, (y + 0.5) / height
                palm = 0.35 <= u <= 0.9 and 0.45 <= v <= 0.9
                finger = 0.45 <= u <= 0.65 and 0.1 <= v <= 0.5
                cuff = 0.1 <= u <= 0.28 and 0.45 <= v <= 0.9
                inside = palm or finger or cuff
                edge = inside and not (0.42 <= u <= 0.83 and 0.52 <= v <= 0.83) and not cuff and not (
                    0.52 <= u <= 0.58 and 0.17 <= v <= 0.52)
                show = inside if liked else (edge or cuff)
                row.append((*colour, 255) if show else (0, 0, 0, 0))
            rows.append(row)
        return rows
    return draw


def level_badge(level):
    """A level's reward ribbon, flat (the review row turns it onto its
    corner): a pale band of the level's colour (level 1: purple, else gold),
    on which the caption in that colour reads."""
    def draw(width, height):
        colour = (97, 55, 231) if level == 1 else (230, 160, 77)
        pale = tuple(int(255 + (c - 255) * 0.18) for c in colour)
        return [[(*pale, 255)] * width for _ in range(height)]
    return draw


def review_banner(width, height):
    """The reviews' banner: a purple strip fading to blue, with a lighter
    speech bubble at the left."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            t = x / max(1, width - 1)
            colour = (int(97 + (73 - 97) * t), int(55 + (136 - 55) * t), int(231 + (253 - 231) * t))
            bubble = math.hypot((x + 0.5 - height * 0.9) / 1.4, y + 0.5 - height / 2) <= height * 0.3
            row.append((255, 255, 255, 200) if bubble else (*colour, 255))
        rows.append(row)
    return rows


def empty_list(width, height):
    """The empty list's picture: a light grey open box."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            body = 0.2 <= u <= 0.8 and 0.45 <= v <= 0.9
            lid = 0.12 <= u <= 0.88 and 0.3 <= v <= 0.45 and abs(u - 0.5) >= 0.05
            row.append((200, 200, 200, 255) if lid else (225, 225, 225, 255) if body else (0, 0, 0, 0))
        rows.append(row)
    return rows


def emoji_toggle(keyboard):
    """The comment bar's toggle: a grey smiling face, or a grey keyboard
    while the emoji keyboard is up."""
    def draw(width, height):
        grey = (120, 120, 120)
        if keyboard:
            keys = [[(width * (0.2 + 0.15 * i), height * (0.4 + 0.2 * row)), (width * (0.25 + 0.15 * i), height * (0.4 + 0.2 * row))]
                    for i in range(5) for row in range(2)]
            frame = [(width * 0.1, height * 0.25), (width * 0.9, height * 0.25), (width * 0.9, height * 0.8),
                     (width * 0.1, height * 0.8), (width * 0.1, height * 0.25)]
            return draw_strokes(width, height, [frame] + keys, max(1.5, height / 14), grey)
        ring = [(width / 2 + width * 0.4 * math.cos(a / 24 * 2 * math.pi),
                 height / 2 + height * 0.4 * math.sin(a / 24 * 2 * math.pi)) for a in range(25)]
        smile = [(width / 2 + width * 0.2 * math.cos(a / 12 * math.pi), height * 0.55 + height * 0.15 * math.sin(a / 12 * math.pi))
                 for a in range(13)]
        eyes = [[(width * 0.38, height * 0.38), (width * 0.38, height * 0.42)],
                [(width * 0.62, height * 0.38), (width * 0.62, height * 0.42)]]
        return draw_strokes(width, height, [ring, smile] + eyes, max(1.5, height / 14), grey)
    return draw


def delete_key(width, height):
    """The emoji keyboard's delete key: a grey left-pointing tag with a cross."""
    outline = [(width * 0.1, height * 0.5), (width * 0.35, height * 0.2), (width * 0.9, height * 0.2),
               (width * 0.9, height * 0.8), (width * 0.35, height * 0.8), (width * 0.1, height * 0.5)]
    cross = [[(width * 0.5, height * 0.37), (width * 0.73, height * 0.63)],
             [(width * 0.73, height * 0.37), (width * 0.5, height * 0.63)]]
    return draw_strokes(width, height, [outline] + cross, max(1.5, height / 14), (102, 102, 102))


def circle(cx, cy, r, start=0.0, end=360.0, steps=24):
    """A stroke along a circle's arc, angles in degrees from the right, clockwise."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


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
        "pli_pay_titleIcon.png": (20, 20, pay_title_icon),
        # The pay-way marks of the platform-coin shop: chosen and not.
        "pli_pay_btnSelectedBg.png": (20, 20, selected_mark),
        "pli_pay_btnNormalBg.png": (20, 20, lambda w, h: ring(w, h, (200, 200, 200), 1.5)),
        # The user-centre home page's shortcuts and the sub-account rows.
        "pl_su_homeBox.png": (30, 30, lambda w, h: rounded_card(w, h, 8, (96, 54, 231))),
        "pl_su_homeMsg.png": (30, 30, lambda w, h: rounded_card(w, h, 15, (73, 136, 253))),
        "pl_su_homeChat.png": (30, 30, lambda w, h: rounded_card(w, h, 15, (255, 127, 0))),
        "pl_su_homeOrder.png": (30, 30, lambda w, h: rounded_card(w, h, 8, (52, 199, 89))),
        "pl_login_subArrow.png": (20, 20, right_arrow),
        # Reviews and the strategy tab.
        "pl_tab_ping_topPic.png": (375, 44, review_banner),
        "pl_tab_ping_good0.png": (16, 16, thumb(False)),
        "pl_tab_ping_good1.png": (16, 16, thumb(True)),
        **{"pl_tab_ping_gold%d.png" % level: (64, 14, level_badge(level)) for level in range(1, 7)},
        "pl_tab_noPic.png": (120, 95, empty_list),
        # The comment bar's toggle and the emoji keyboard's delete key.
        "pl_tab_emoji0.png": (24, 24, emoji_toggle(False)),
        "pl_tab_emoji1.png": (24, 24, emoji_toggle(True)),
        "pl_su_emojiDel.png": (32, 32, delete_key),
        # The welfare tab and the user centre's tab bar.
        "pl_tab_serverPoint.png": (8, 8, server_point),
        **{f"pl_tabbar_{name}{state}.png": (25, 25, tab_icon(shape, colour))
           for name, shape in TAB_ICONS.items() for state, colour in (("0", (153, 153, 153)), ("1", (73, 136, 253)))},
    }
    for name, (width, height, draw) in images.items():
        write_png(os.path.join(folder, name), width, height, draw(width, height))


if __name__ == "__main__":
    main()
