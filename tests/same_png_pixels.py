#!/usr/bin/env python3
"""Compares the decoded pixels of PNG pictures, pair by pair, whatever their encoding.

Usage: python3 tests/same_png_pixels.py A.png B.png [A2.png B2.png ...]

Each pair must have the same size and, after decoding (filters undone, 8-bit grey, grey with
alpha, RGB or RGBA taken to RGBA), the same pixels; the first differing pixel is named.
Exits 0 when every pair agrees, 1 otherwise.
"""

import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(path):
    """(width, height, RGBA bytes) of an 8-bit, non-interlaced PNG without a palette."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}")
    n = CHANNELS[colour]
    stride = width * n
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - n] if x >= n else 0
            up = previous[x]
            corner = previous[x - n] if x >= n else 0
            line[x] = (line[x] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    pixels = bytearray()
    for line in rows:
        for x in range(width):
            p = line[x * n:(x + 1) * n]
            pixels += {1: lambda: p * 3 + b"\xff", 2: lambda: p[:1] * 3 + p[1:],
                       3: lambda: p + b"\xff", 4: lambda: p}[n]()
    return width, height, bytes(pixels)


def main(paths):
    if not paths or len(paths) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    same = True
    for a, b in zip(paths[::2], paths[1::2]):
        wa, ha, pa = decode(a)
        wb, hb, pb = decode(b)
        if (wa, ha) != (wb, hb):
            print(f"{a} is {wa}x{ha}, {b} is {wb}x{hb}")
            same = False
            continue
        if pa != pb:
            i = next(i for i in range(len(pa)) if pa[i] != pb[i]) // 4
            print(f"{a} and {b} differ first at pixel ({i % wa}, {i // wa}): "
                  f"{pa[i * 4:i * 4 + 4].hex()} against {pb[i * 4:i * 4 + 4].hex()}")
            same = False
            continue
        print(f"{a} and {b}: the same {wa}x{ha} pixels")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
