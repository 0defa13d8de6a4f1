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
# A pale glow around the sun, drawn with the add mode.
def glow(x, y):
    d = ((x - 127.5) ** 2 + (y - 127.5) ** 2) ** 0.5
    a = max(0, min(255, int((1 - d / 128) ** 1.5 * 255))) if d < 128 else 0
    return (255, 150, 60, a)
png(os.path.join(out, "glow.png"), 256, 256, glow)
# Cloud bands, drawn with the screen mode; the pattern repeats every 200
# columns so the layer can scroll by whole periods without a seam.
def clouds(x, y):
    import math
    v = math.sin(x * 2 * math.pi / 200) * 0.5 + math.sin((x * 3 + y * 5) * 2 * math.pi / 200) * 0.3
    band = max(0.0, 1 - abs(y - 110) / 110)
    a = max(0, min(255, int((v + 0.6) * band * 190)))
    return (235, 235, 245, a)
png(os.path.join(out, "clouds.png"), 1000, 220, clouds)
# Hills in front: an opaque silhouette with a transparent sky above it.
def hills(x, y):
    import math
    top = 90 + 40 * math.sin(x / 90) + 25 * math.sin(x / 37 + 1)
    if y < top:
        return (0, 0, 0, 0)
    shade = min(150, 50 + int(y - top) // 2)
    return (40, shade, 50, 255)
png(os.path.join(out, "hills.png"), 800, 220, hills)
# A tinted pane whose blend mode the space key cycles.
png(os.path.join(out, "pane.png"), 260, 180,
    lambda x, y: (90 + x * 160 // 260, 70, 200 - y * 100 // 180, 255))
