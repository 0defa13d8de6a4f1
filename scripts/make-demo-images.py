#!/usr/bin/env python3
"""Writes the demo title's pictures (PNG, made from formulas) into
demo/src/assets/cg. Run it again after changing a picture's formula."""
import os
import struct
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "demo", "src", "assets", "cg")
os.makedirs(out, exist_ok=True)
# The background: a diagonal blue-to-orange gradient over the whole screen.
png(os.path.join(out, "sky.png"), 800, 600,
    lambda x, y: (40 + (x + y) * 200 // 1400, 60 + y * 120 // 600, 160 - (x + y) * 120 // 1400, 255))
# A disc with a soft edge that moves across the screen.
def disc(x, y):
    d = ((x - 63.5) ** 2 + (y - 63.5) ** 2) ** 0.5
    a = max(0, min(255, int((60 - d) * 32)))
    return (250, 240, 120, a)
png(os.path.join(out, "sun.png"), 128, 128, disc)
