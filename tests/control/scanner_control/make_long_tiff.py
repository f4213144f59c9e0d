#!/usr/bin/env python3
"""Writes the long TIFF files of the page-list test: frame i of frames200.tif is a page of
text lines, 800 + i pixels wide and 1100 high, 24-bit RGB at 100 dpi, deflated in strips of
16 rows, numbered as page i of 200; frames20.tif holds the first 20 of the same frames.
   make_long_tiff.py OUT_DIR"""
import random
import struct
import sys
import zlib

HEIGHT, ROWS_PER_STRIP = 1100, 16
PAPER, INK = b"\xfa\xfa\xf6", b"\x20\x22\x30"


def page_rows(index, width):
    """The frame's rows: a margin, then lines of words of 18 rows under 10 of space."""
    rnd = random.Random(index)
    blank = PAPER * width
    rows = [blank] * 60
    while len(rows) < HEIGHT - 60:
        line = bytearray(PAPER * 60)
        while len(line) < 3 * (width - 60):
            line += INK * rnd.randint(4, 60) + PAPER * rnd.randint(6, 14)
        line = bytes(line[: 3 * (width - 60)]) + PAPER * 60
        rows += [line] * 18 + [blank] * 10
    return (rows + [blank] * HEIGHT)[:HEIGHT]


def frame_bytes(index, count, offset):
    """The frame's strips and then its directory, placed at offset in the file; also the
    offsets of the directory and of its field for the next one."""
    width = 800 + index
    rows = page_rows(index, width)
    strips = [zlib.compress(b"".join(rows[y:y + ROWS_PER_STRIP]), 6) for y in range(0, HEIGHT, ROWS_PER_STRIP)]
    data = bytearray()
    offsets = []
    for strip in strips:
        offsets.append(offset + len(data))
        data += strip
        if len(data) % 2:
            data += b"\0"
    tags = 15
    ifd = offset + len(data)
    extra = ifd + 2 + 12 * tags + 4
    bps_at, offsets_at = extra, extra + 6
    counts_at = offsets_at + 4 * len(strips)
    xres_at = counts_at + 4 * len(strips)
    yres_at = xres_at + 8
    entries = [
        (254, 4, 1, struct.pack("<I", 2)),
        (256, 4, 1, struct.pack("<I", width)),
        (257, 4, 1, struct.pack("<I", HEIGHT)),
        (258, 3, 3, struct.pack("<I", bps_at)),
        (259, 3, 1, struct.pack("<HH", 8, 0)),
        (262, 3, 1, struct.pack("<HH", 2, 0)),
        (273, 4, len(strips), struct.pack("<I", offsets_at)),
        (277, 3, 1, struct.pack("<HH", 3, 0)),
        (278, 4, 1, struct.pack("<I", ROWS_PER_STRIP)),
        (279, 4, len(strips), struct.pack("<I", counts_at)),
        (282, 5, 1, struct.pack("<I", xres_at)),
        (283, 5, 1, struct.pack("<I", yres_at)),
        (284, 3, 1, struct.pack("<HH", 1, 0)),
        (296, 3, 1, struct.pack("<HH", 2, 0)),
        (297, 3, 2, struct.pack("<HH", index, count)),
    ]
    assert len(entries) == tags
    data += struct.pack("<H", tags)
    for tag, kind, n, value in entries:
        data += struct.pack("<HHI", tag, kind, n) + value
    next_at = offset + len(data)
    data += struct.pack("<I", 0)
    data += struct.pack("<HHH", 8, 8, 8)
    data += b"".join(struct.pack("<I", o) for o in offsets)
    data += b"".join(struct.pack("<I", len(s)) for s in strips)
    data += struct.pack("<II", 100, 1) * 2
    return bytes(data), ifd, next_at


def main():
    out = sys.argv[1]
    data = bytearray(b"II*\0" + struct.pack("<I", 0))
    link = 4  # where the offset of the next directory goes
    for i in range(200):
        frame, ifd, next_at = frame_bytes(i, 200, len(data))
        struct.pack_into("<I", data, link, ifd)
        data += frame
        link = next_at
        if i == 19:
            # The next-directory field is still 0 here: the first 20 frames alone.
            with open(out + "/frames20.tif", "wb") as f:
                f.write(data)
    with open(out + "/frames200.tif", "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
