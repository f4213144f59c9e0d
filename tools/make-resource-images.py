#!/usr/bin/env python3
"""Draws the icons and tool bar bitmaps of the resource scripts.

The images are plain pixel art kept in resources/; run this after changing a
drawing:  python3 tools/make-resource-images.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# The 16-colour palette of 4-bit resources.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def scanner_picture(size):
    """A flatbed scanner: grey body, dark lid line, a blue light bar; None = transparent."""
    px = [[None] * size for _ in range(size)]
    s = size / 32.0
    for y in range(size):
        for x in range(size):
            if int(3 * s) <= x < size - int(3 * s) and int(12 * s) <= y < size - int(7 * s):
                px[y][x] = (128, 128, 128) if y in (int(12 * s), size - int(7 * s) - 1) else (192, 192, 192)
            if int(5 * s) <= x < size - int(5 * s) and int(16 * s) <= y < int(18 * s) + 1:
                px[y][x] = (0, 0, 255)
            if int(6 * s) <= x < int(20 * s) and int(5 * s) <= y < int(12 * s):
                px[y][x] = (255, 255, 255) if (x + y) % 5 else (0, 0, 0)
    return px


def nearest(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def dib(px, bits):
    """BITMAPINFOHEADER, palette and bottom-up rows of a picture (no AND mask)."""
    h, w = len(px), len(px[0])
    rows = []
    for y in reversed(range(h)):
        if bits == 32:
            row = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 255) if c else b"\0\0\0\0" for c in px[y])
        elif bits == 24:
            row = b"".join(struct.pack("<BBB", c[2], c[1], c[0]) for c in px[y])
        else:
            idx = [nearest(c) if c else 0 for c in px[y]]
            row = bytes((idx[i] << 4) | (idx[i + 1] if i + 1 < w else 0) for i in range(0, w, 2))
        rows.append(row + b"\0" * ((-len(row)) % 4))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA) if bits == 4 else b""
    return rows, palette


def and_mask(px):
    h, w = len(px), len(px[0])
    out = b""
    for y in reversed(range(h)):
        bits = 0
        row = bytearray()
        for x in range(w):
            bits = (bits << 1) | (1 if px[y][x] is None else 0)
            if x % 8 == 7:
                row.append(bits)
                bits = 0
        out += bytes(row) + b"\0" * ((-len(row)) % 4)
    return out


def icon_image(px, bits):
    h, w = len(px), len(px[0])
    rows, palette = dib(px, bits)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, 0, 0, 0, 0, 0, 0)
    return header + palette + b"".join(rows) + and_mask(px)


def write_icon(name, images, hotspot=None):
    """images: list of (picture, bits); a cursor when hotspot is given."""
    data = [icon_image(px, bits) for px, bits in images]
    out = struct.pack("<HHH", 0, 2 if hotspot else 1, len(images))
    offset = 6 + 16 * len(images)
    for (px, bits), blob in zip(images, data):
        # A cursor entry holds its hotspot where an icon entry holds planes and bit count.
        fields = hotspot or (1, bits)
        out += struct.pack("<BBBBHHII", len(px[0]) % 256, len(px) % 256, 16 if bits == 4 else 0, 0,
                           fields[0], fields[1], len(blob), offset)
        offset += len(blob)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out + b"".join(data))


def write_bmp(name, px, bits):
    h, w = len(px), len(px[0])
    rows, palette = dib(px, bits)
    body = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(body), 2835, 2835,
                         16 if bits == 4 else 0, 0)
    off = 14 + len(header) + len(palette)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(body), 0, 0, off) + header + palette + body)


def glyph(rows, colour):
    """A 16 x 15 tool bar button from a 15-line sketch ('#' = colour, '.' = background)."""
    bg = (192, 192, 192)
    return [[colour if ch == "#" else bg for ch in line.ljust(16, ".")[:16]] for line in rows]


BUTTONS = {
    "new": ["...########....", "...#......##...", "...#......#.#..", "...#......####.",
            "...#.........#.", "...#.........#.", "...#.........#.", "...#.........#.",
            "...#.........#.", "...#.........#.", "...#.........#.", "...#.........#.",
            "...#.........#.", "...###########.", "..............."],
    "open": ["...............", "..........###..", ".........#...#.", "..............#",
             ".###.........##", "#...#######....", "#.........#....", "#..##########..",
             "#.#.........#..", "##.........#...", "#.........#....", "###########....",
             "...............", "...............", "..............."],
    "save": [".#############.", ".#.#.......#.#.", ".#.#.......#.#.", ".#.#.......#.#.",
             ".#.#########.#.", ".#...........#.", ".#..#######..#.", ".#..#..#..#..#.",
             ".#..#..#..#..#.", ".#..#######..#.", ".#############.", "...............",
             "...............", "...............", "..............."],
    "cut": ["...#.....#.....", "...#.....#.....", "...#.....#.....", "...##...##.....",
            "....#...#......", "....##.##......", ".....###.......", "......#........",
            ".....###.......", "...###.###.....", "..#..#.#..#....", "..#..#.#..#....",
            "...##...##.....", "...............", "..............."],
    "copy": ["######.........", "#....##........", "#.######.......", "#.#....##......",
             "#.#....#.#.....", "#.#....####....", "#.#.......#....", "###.......#....",
             "..#.......#....", "..#.......#....", "..#########....", "...............",
             "...............", "...............", "..............."],
    "paste": ["....####.......", ".####..####....", ".#..####..#....", ".#........#....",
              ".#...########..", ".#...#.....##..", ".#...#.....#.#.", ".#...#.....####",
              ".#...#........#", ".#####........#", ".....#........#", ".....##########",
              "...............", "...............", "..............."],
    "print": ["....#########..", "....#.......#..", "....#.......#..", "..#############",
              ".#.............", ".#############.", ".#...........#.", ".#...........#.",
              ".#############.", "...#.......#...", "...#########...", "...............",
              "...............", "...............", "..............."],
    "about": ["......###......", ".....#...#.....", ".....#...#.....", "......###......",
              "...............", ".....####......", "......###......", "......###......",
              "......###......", "......###......", "......###......", ".....#####.....",
              "...............", "...............", "..............."],
}


HAND = ["................................",
        "..........##..##................",
        "........#..#.#..##..............",
        "........#..#.#..#.#.............",
        ".........#..#.#..#.#............",
        ".........#..#.#..#..#...........",
        "..........#.......#.#...........",
        "...##.....#.........#...........",
        "..#..#....#.........#...........",
        "..#...#.............#...........",
        "...#...............#............",
        "....#..............#............",
        ".....#.............#............",
        "......#...........#.............",
        ".......#..........#.............",
        "........#########...............",
        ] + ["." * 32] * 16


def hand_picture(closed):
    """An open (grab) or closed (panning) hand in black and white; None = transparent."""
    px = [[None] * 32 for _ in range(32)]
    for y, line in enumerate(HAND):
        if closed and y < 5:
            continue
        for x, c in enumerate(line):
            if c == "#":
                px[y][x] = (0, 0, 0)
    # Fill the palm white between the outline's ends on each row.
    for y in range(32):
        xs = [x for x in range(32) if px[y][x] is not None]
        if len(xs) >= 2:
            for x in range(xs[0] + 1, xs[-1]):
                if px[y][x] is None:
                    px[y][x] = (255, 255, 255)
    return px


def toolbox_bitmap():
    """The 16 x 15 toolbox picture of the control: the scanner on grey."""
    pic = scanner_picture(16)
    return [[pic[y][x] or (192, 192, 192) for x in range(16)] for y in range(15)]


def toolbar(names, colour):
    strips = [glyph(BUTTONS[n], colour) for n in names]
    return [sum((s[y] for s in strips), []) for y in range(15)]


def main():
    write_icon("kelvane.ico", [(scanner_picture(32), 32)])
    write_icon("kelvane-doc.ico", [(scanner_picture(32), 4), (scanner_picture(16), 4)])
    write_bmp("kelvane-toolbar.bmp",
              toolbar(["new", "open", "save", "cut", "copy", "paste", "print", "about"], (0, 0, 0)), 4)
    write_icon("scanner.ico", [(scanner_picture(32), 32), (scanner_picture(16), 4)])
    write_bmp("scanner-toolbox.bmp", toolbox_bitmap(), 4)
    write_icon("scanner-grab.ico", [(hand_picture(False), 4)])
    write_icon("scanner-pan.cur", [(hand_picture(True), 4)], hotspot=(10, 8))


if __name__ == "__main__":
    main()
