#!/usr/bin/env python3
"""Draws the program's icon, a white balance on the program's blue, as an .ico of ten sizes."""

import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)
BLUE = (0x15, 0x65, 0xC0)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per pixel side, for smooth edges


def inside_rounded_square(x, y):
    r = 0.2
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_balance(x, y):
    if 0.47 <= x <= 0.53 and 0.22 <= y <= 0.78:  # post
        return True
    if 0.34 <= x <= 0.66 and 0.74 <= y <= 0.80:  # foot
        return True
    if 0.20 <= x <= 0.80 and 0.26 <= y <= 0.31:  # beam
        return True
    for centre in (0.26, 0.74):  # the two pans: bowls under the beam's ends
        dx, dy = x - centre, y - 0.50
        if dy >= 0 and dx * dx + dy * dy <= 0.14 ** 2:
            return True
        if abs(dx) <= 0.012 + (y - 0.31) * 0.45 and 0.31 <= y <= 0.50 and abs(dx) >= (y - 0.31) * 0.45 - 0.012:
            return True
    return False


def pixel(size, px, py):
    colour = [0.0, 0.0, 0.0]
    alpha = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if not inside_rounded_square(x, y):
                continue
            source = WHITE if inside_balance(x, y) else BLUE
            alpha += 1
            for i in range(3):
                colour[i] += source[i]
    if alpha == 0:
        return (0, 0, 0, 0)
    return tuple(round(c / alpha) for c in colour) + (round(255 * alpha / SAMPLES ** 2),)


def png(size):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(size, x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    images = [png(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        side = size if size < 256 else 0  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
