#!/usr/bin/env python3
"""Draws the game's icon, packaging/abismo.png: a door left ajar in a dark corridor, light from
the gap spilling over the floor. Plain Python (zlib and struct), so it needs nothing installed and
writes the same bytes every run."""
import math
import os
import struct
import zlib

SIZE = 256
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "abismo.png")


def pixel(x, y):
    u, v = (x + 0.5) / SIZE, (y + 0.5) / SIZE
    # The dark, a little lighter towards the middle.
    r, g, b = 11, 13, 16
    glow = math.exp(-((u - 0.5) ** 2 + (v - 0.55) ** 2) * 9.0)
    r, g, b = r + 20 * glow, g + 22 * glow, b + 26 * glow
    # The door's gap: a thin upright slit of warm light.
    if 0.47 <= u <= 0.53 and 0.16 <= v <= 0.78:
        edge = 1.0 - abs(u - 0.5) / 0.03
        r, g, b = r + 230 * edge, g + 190 * edge, b + 120 * edge
    # Its light on the floor: a wedge widening towards the viewer.
    elif v > 0.78:
        half = 0.03 + (v - 0.78) * 0.9
        if abs(u - 0.5) < half:
            fade = (1.0 - abs(u - 0.5) / half) * (1.0 - (v - 0.78) / 0.22)
            r, g, b = r + 150 * fade, g + 120 * fade, b + 70 * fade
    # A round frame, as the phone shows icons.
    d = math.hypot(u - 0.5, v - 0.5)
    alpha = 255 if d < 0.49 else max(0, int(255 * (0.5 - d) / 0.01))
    return bytes((min(255, int(r)), min(255, int(g)), min(255, int(b)), alpha))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
