#!/usr/bin/env python3
"""Writes setup.ico: the setup program's icon (a key on a shield), drawn
here so that no artwork of anyone else's is needed. 16, 32 and 48 pixels,
32-bit with alpha. Run again after changing the drawing:
    python3 res/make_icon.py res/setup.ico
"""
import math
import struct
import zlib
import sys


def coverage(inside, x, y, n=4):
    """Share of a pixel inside the shape, from n x n samples."""
    hit = 0
    for i in range(n):
        for j in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hit += 1
    return hit / (n * n)


def shield(u, v):
    # u, v in 0..1; a flat top that curves to a point at the bottom.
    if v < 0.08 or v > 0.95:
        return False
    if v < 0.55:
        return 0.1 < u < 0.9
    half = 0.4 * math.sqrt(max(0.0, 1 - ((v - 0.55) / 0.4) ** 2))
    return abs(u - 0.5) < half


def key(u, v):
    # A ring and a shaft with two teeth.
    ring = (u - 0.5) ** 2 + (v - 0.33) ** 2
    if 0.012 < ring < 0.036:
        return True
    if 0.46 < u < 0.54 and 0.5 < v < 0.84:
        return True
    if 0.54 <= u < 0.64 and (0.66 < v < 0.71 or 0.76 < v < 0.81):
        return True
    return False


def pixels(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            s = coverage(lambda a, b: shield(a / size, b / size), x, y)
            k = coverage(lambda a, b: key(a / size, b / size), x, y)
            # Blue shield, white key over it.
            top = 1 - y / size
            blue = (int(40 + 40 * top), int(110 + 60 * top), int(200 + 40 * top))
            r = blue[0] * (1 - k) + 255 * k
            g = blue[1] * (1 - k) + 255 * k
            b = blue[2] * (1 - k) + 255 * k
            row.append((int(b), int(g), int(r), int(255 * s)))
        rows.append(row)
    return rows


def image(size):
    rows = pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes(c for px in row for c in px) for row in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def png(size):
    # RGBA rows, each behind filter byte 0; what a PNG-compressed icon image
    # holds.
    raw = b''.join(b'\0' + bytes(c for b, g, r, a in row for c in (r, g, b, a))
                   for row in pixels(size))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(path):
    # The larger images as PNG, which Windows reads in icons since Vista
    # (setup needs 7): a third of their size as bitmaps, in a program
    # whose size counts. The small one stays a bitmap.
    sizes = [16, 32, 48]
    images = [image(s) if s == 16 else png(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'setup.ico')
