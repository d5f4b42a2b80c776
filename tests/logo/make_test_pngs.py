#!/usr/bin/env python3
"""Writes the logo test files: the fixture logo (data/logo.png) and the seed
corpus of the PNG fuzz target (fuzz/corpus/), one small file of each colour
type, bit depth, transparency and interlace method. Everything is drawn
here; nothing comes from elsewhere. Output is the same on every run.

    python3 tests/logo/make_test_pngs.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
         (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def pack_row(samples, depth):
    """Samples of one row, in the file's bit depth."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, filled = bytearray(), 0, 0
    for s in samples:
        bits, filled = (bits << depth) | s, filled + depth
        if filled == 8:
            out.append(bits)
            bits, filled = 0, 0
    if filled:
        out.append(bits << (8 - filled))
    return bytes(out)


def png(width, height, colour, depth, pixels, interlaced=False, palette=None,
        transparency=None, extra=(), idat_size=0):
    """`pixels[y][x]` is a tuple of samples in the file's range."""
    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        if x0 >= width or y0 >= height:
            continue
        for y in range(y0, height, dy):
            raw.append(0)
            raw += pack_row([s for x in range(x0, width, dx) for s in pixels[y][x]], depth)
    data = zlib.compress(bytes(raw), 9)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0,
                                      1 if interlaced else 0))
    for kind, body in extra:
        out += chunk(kind, body)
    if palette:
        out += chunk(b"PLTE", bytes(v for entry in palette for v in entry))
    if transparency:
        out += chunk(b"tRNS", transparency)
    step = idat_size or len(data)
    for at in range(0, len(data), step):
        out += chunk(b"IDAT", data[at:at + step])
    return out + chunk(b"IEND", b"")


def pattern(width, height, channels, depth):
    top = (1 << depth) - 1
    return [[tuple((x * 7 + y * 13 + c * 29 + 3) * (37 if depth == 16 else 1) % (top + 1)
                   for c in range(channels))
             for x in range(width)] for y in range(height)]


# --- the fixture logo -------------------------------------------------------

WIDTH, HEIGHT, SUB = 400, 60, 4  # 4 x 4 samples a pixel smooth the edges


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def inside_emblem(x, y):
    """Which part of the emblem covers the point, top first; None outside."""
    cx, cy = 30.0, 30.0
    d = math.hypot(x - cx, y - cy)
    if 13.0 <= d <= 19.0:
        return "ring"
    if d < 13.0 and math.hypot(x - cx + 3, y - cy + 3) < 5.0:
        return "spark"
    if d < 23.5:
        return "disc"
    # A shaft from the disc to the right with two teeth below it.
    if 52.0 <= x <= 80.0 and 27.0 <= y <= 33.0:
        return "shaft"
    if (66.0 <= x <= 70.0 or 74.0 <= x <= 78.0) and 33.0 <= y <= 40.0:
        return "shaft"
    return None


def rounded_bar(x, y, left, top, right, bottom):
    r = (bottom - top) / 2.0
    if x < left + r:
        return math.hypot(x - (left + r), y - (top + r)) <= r
    if x > right - r:
        return math.hypot(x - (right - r), y - (top + r)) <= r
    return top <= y <= bottom


BARS = [  # left, top, right, bottom, colour
    (96, 12, 330, 26, (43, 58, 74)),
    (96, 32, 250, 40, (96, 112, 128)),
    (258, 32, 300, 40, (242, 155, 48)),
    (96, 45, 190, 50, (96, 112, 128)),
]


def logo_sample(x, y):
    """Straight colour and coverage of the topmost shape at one sample."""
    part = inside_emblem(x, y)
    disc = mix((30, 90, 168), (63, 169, 245), min(1.0, max(0.0, (x + y - 14.0) / 48.0)))
    if part == "ring":
        return (255, 255, 255), 1.0
    if part == "spark":
        return mix(disc, (255, 255, 255), 0.6), 1.0
    if part == "disc":
        return disc, 1.0
    if part == "shaft":
        return (30, 90, 168), 1.0
    for left, top, right, bottom, colour in BARS:
        if rounded_bar(x, y, left, top, right, bottom):
            return colour, 1.0
    # A soft shadow under the emblem: partial alpha all round.
    d = math.hypot(x - 32.0, y - 32.5)
    if d < 27.0:
        return (0, 0, 0), 0.28 * (1.0 - d / 27.0)
    return (0, 0, 0), 0.0


def logo():
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            premultiplied = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    colour, alpha = logo_sample(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB)
                    for c in range(3):
                        premultiplied[c] += colour[c] * alpha
                    premultiplied[3] += alpha
            alpha = premultiplied[3] / (SUB * SUB)
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            colour = [round(premultiplied[c] / premultiplied[3]) for c in range(3)]
            row.append((colour[0], colour[1], colour[2], round(alpha * 255)))
        rows.append(row)
    return png(WIDTH, HEIGHT, RGBA, 8, rows, extra=[(b"sRGB", b"\x00")])


# --- the seed corpus --------------------------------------------------------

def corpus():
    files = {}
    for colour, depth, interlaced in [(GREY, 1, False), (GREY, 1, True), (GREY, 2, False),
                                      (GREY, 8, False), (GREY, 16, True),
                                      (GREY_ALPHA, 8, False), (GREY_ALPHA, 16, False),
                                      (RGB, 8, False), (RGB, 16, False), (RGBA, 8, False),
                                      (RGBA, 8, True), (RGBA, 16, True)]:
        name = "%s%d%s.png" % ({GREY: "grey", GREY_ALPHA: "grey_alpha", RGB: "rgb",
                                RGBA: "rgba"}[colour], depth, "_interlaced" if interlaced else "")
        files[name] = png(13, 11, colour, depth, pattern(13, 11, CHANNELS[colour], depth),
                          interlaced)
    for depth, interlaced in [(1, False), (4, False), (8, True)]:
        entries = 1 << depth
        palette = [((i * 40 + 5) % 256, (250 - i * 30) % 256, (i * 17 + 100) % 256)
                   for i in range(entries)]
        files["palette%d%s.png" % (depth, "_interlaced" if interlaced else "")] = png(
            13, 11, PALETTE, depth, pattern(13, 11, 1, depth), interlaced, palette,
            transparency=bytes([0, 77, 128, 254][:entries - 1]))
    files["grey4_transparent.png"] = png(13, 11, GREY, 4, pattern(13, 11, 1, 4),
                                         transparency=struct.pack(">H", 10))
    files["rgb8_transparent.png"] = png(13, 11, RGB, 8, pattern(13, 11, 3, 8),
                                        transparency=struct.pack(">HHH", 10, 39, 68))
    files["rgba8_many_chunks.png"] = png(
        13, 11, RGBA, 8, pattern(13, 11, 4, 8), idat_size=16,
        extra=[(b"gAMA", struct.pack(">I", 45455)), (b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
               (b"tEXt", b"Title\x00Logo"), (b"zTXt", b"Comment\x00\x00" + zlib.compress(b"seed")),
               (b"tIME", struct.pack(">HBBBBB", 2024, 1, 2, 3, 4, 5))])
    return files


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    picture = logo()
    write(os.path.join(HERE, "data", "logo.png"), picture)
    write(os.path.join(HERE, "fuzz", "corpus", "logo.png"), picture)
    for name, data in sorted(corpus().items()):
        write(os.path.join(HERE, "fuzz", "corpus", name), data)


if __name__ == "__main__":
    main()
