#!/usr/bin/env python3
"""Writes the building's tileable texture sets into assets/textures/surfaces/: for each surface a
colour map (sRGB), a normal map (tangent space, +Y up in the image) and a metal-rough map (glTF's
layout: G roughness, B metalness), 256 x 256, every one tiling seamlessly. Pure Python, seeded:
the same files every run.

    python3 tools/textures/make_textures.py
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 256
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "textures", "surfaces")


def write_png(path, rows):
    """rows: SIZE lists of (r, g, b) tuples of 0..255 ints."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


class Noise:
    """Value noise on a lattice that wraps at the image's edge, summed over octaves."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.grids = {}

    def grid(self, cells):
        if cells not in self.grids:
            self.grids[cells] = [[self.rng.random() for _ in range(cells)] for _ in range(cells)]
        return self.grids[cells]

    def value(self, x, y, cells):
        g = self.grid(cells)
        fx, fy = x * cells / SIZE, y * cells / SIZE
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        x0, x1, y0, y1 = ix % cells, (ix + 1) % cells, iy % cells, (iy + 1) % cells
        a = g[y0][x0] + (g[y0][x1] - g[y0][x0]) * tx
        b = g[y1][x0] + (g[y1][x1] - g[y1][x0]) * tx
        return a + (b - a) * ty

    def fbm(self, x, y, cells=4, octaves=5):
        total, amp, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += self.value(x, y, cells) * amp
            norm += amp
            amp *= 0.5
            cells *= 2
        return total / norm

    def field(self, cells=4, octaves=5):
        return [[self.fbm(x, y, cells, octaves) for x in range(SIZE)] for y in range(SIZE)]


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def normals(height, strength):
    """Tangent-space normals of a height field (0..1), wrapping at the edges."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx = height[y][(x + 1) % SIZE] - height[y][(x - 1) % SIZE]
            dy = height[(y + 1) % SIZE][x] - height[(y - 1) % SIZE][x]
            nx, ny, nz = -dx * strength, dy * strength, 1.0
            inv = 1.0 / math.sqrt(nx * nx + ny * ny + nz * nz)
            row.append(tuple(int(round((c * inv * 0.5 + 0.5) * 255)) for c in (nx, ny, nz)))
        rows.append(row)
    return rows


def to_rgb(c):
    return tuple(int(round(clamp(v) * 255)) for v in c)


def surface(name, seed, shade):
    """shade(x, y, noise) -> (colour rgb 0..1, height 0..1, roughness, metalness)."""
    noise = Noise(seed)
    colour, height, mr = [], [], []
    for y in range(SIZE):
        crow, hrow, mrow = [], [], []
        for x in range(SIZE):
            c, h, r, m = shade(x, y, noise)
            crow.append(to_rgb(c))
            hrow.append(h)
            mrow.append((0, int(round(clamp(r) * 255)), int(round(clamp(m) * 255))))
        colour.append(crow)
        height.append(hrow)
        mr.append(mrow)
    return colour, height, mr


def concrete(x, y, n):
    base = n.fbm(x, y, 4, 5)
    grit = n.value(x, y, 128)
    stain = clamp((n.fbm(x + 91, y + 37, 2, 3) - 0.55) * 3)
    v = 0.36 + (base - 0.5) * 0.18 + (grit - 0.5) * 0.07
    c = mix((v, v * 0.98, v * 0.94), (0.18, 0.17, 0.14), stain * 0.6)
    return c, base * 0.6 + grit * 0.4, 0.88 + grit * 0.1, 0.0


def tiles(x, y, n):
    # 8 x 8 tiles a texture, grout between them, some stained, two cracked.
    t = SIZE // 8
    gx, gy = x % t, y % t
    grout = min(gx, gy, t - 1 - gx, t - 1 - gy) < 2
    tile = (x // t, y // t)
    r = random.Random(tile[0] * 31 + tile[1] * 7 + 5)
    tint = r.uniform(-0.05, 0.05)
    stain = clamp((n.fbm(x, y, 4, 4) - 0.5) * 2.5)
    crack = False
    if tile in ((2, 5), (6, 1)):
        u = (gx - t / 2) / t
        crack = abs((gy / t - 0.5) - 0.6 * math.sin(u * 5 + tile[0])) < 0.025
    if grout:
        c = (0.25, 0.24, 0.21)
        return mix(c, (0.12, 0.11, 0.08), stain), 0.1, 0.95, 0.0
    base = (0.72 + tint, 0.74 + tint, 0.70 + tint)
    c = mix(base, (0.45, 0.40, 0.28), stain * 0.7)
    if crack:
        return (0.2, 0.19, 0.17), 0.3, 0.9, 0.0
    return c, 0.9, 0.25 + stain * 0.5, 0.0


def wood(x, y, n):
    # Grain along X: rings bent by low noise, fine fibres.
    warp = n.fbm(x, y, 2, 3) * 6
    ring = 0.5 + 0.5 * math.sin((y / SIZE * 12 + warp) * math.tau)
    fibre = n.value(x, y * 0 + (y * 8) % SIZE, 64)
    v = 0.55 + ring * 0.25 + (fibre - 0.5) * 0.15
    c = (0.36 * v + 0.05, 0.22 * v + 0.03, 0.12 * v + 0.02)
    return c, ring * 0.5 + fibre * 0.5, 0.6 + ring * 0.15, 0.0


def painted_metal(x, y, n):
    chip = n.fbm(x + 13, y + 71, 8, 4)
    # A few short scratches where a patch of wear is.
    scratch = (n.value(x + 50, y + 50, 16) > 0.8 and
               abs(math.sin((x * 0.9 + y * 0.35) * 0.35)) > 0.995)
    base = n.fbm(x, y, 4, 3)
    if chip > 0.72 or scratch:
        return (0.45, 0.46, 0.47), 0.2, 0.35, 1.0
    v = 0.9 + (base - 0.5) * 0.2
    return (0.24 * v, 0.32 * v, 0.30 * v), 0.6, 0.45 + base * 0.1, 0.0


def rusted_metal(x, y, n):
    rust = clamp((n.fbm(x, y, 4, 5) - 0.42) * 3)
    pit = n.value(x, y, 128)
    bare = (0.42, 0.42, 0.43)
    rusty = mix((0.38, 0.17, 0.07), (0.22, 0.10, 0.05), pit)
    return mix(bare, rusty, rust), 0.5 + rust * 0.3 + pit * 0.2, 0.4 + rust * 0.55, 1 - rust


def plaster(x, y, n):
    base = n.fbm(x, y, 2, 5)
    dirt = clamp((n.fbm(x + 40, y + 9, 4, 4) - 0.5) * 2.2)
    drip = clamp((n.value(x, y * 0.2, 32) - 0.7) * 4) * (y / SIZE)
    v = 0.62 + (base - 0.5) * 0.1
    c = mix((v, v * 0.97, v * 0.9), (0.30, 0.27, 0.2), max(dirt * 0.7, drip * 0.5))
    return c, base, 0.9, 0.0


def cloth(x, y, n):
    weave = (math.sin(x * math.tau / 4) * math.sin(y * math.tau / 4)) * 0.5 + 0.5
    wear = n.fbm(x, y, 4, 4)
    v = 0.8 + weave * 0.2 + (wear - 0.5) * 0.2
    return (0.16 * v, 0.17 * v, 0.20 * v), weave, 0.95, 0.0


def paper(x, y, n):
    fibre = n.value(x, y, 64) * 0.5 + n.value(x, y, 128) * 0.5
    age = n.fbm(x, y, 2, 3)
    v = 0.86 + (fibre - 0.5) * 0.06
    return mix((v, v * 0.97, v * 0.88), (0.7, 0.62, 0.45), clamp((age - 0.55) * 2)), fibre, 0.92, 0.0


def lab_coat(x, y, n):
    # Once white cotton: yellowed with age, grimed at the seams, old brown stains spread in
    # blots and run down in drips.
    weave = (math.sin(x * math.tau / 3) * math.sin(y * math.tau / 3)) * 0.5 + 0.5
    age = n.fbm(x, y, 2, 4)
    blot = clamp((n.fbm(x + 17, y + 83, 3, 4) - 0.6) * 4)
    drip = clamp((n.value(x, y * 0.15, 48) - 0.72) * 5) * clamp((n.fbm(x + 5, y, 2, 2) - 0.35) * 3)
    grime = clamp((n.fbm(x + 61, y + 29, 8, 3) - 0.5) * 2.5)
    v = 0.78 + weave * 0.06 + (age - 0.5) * 0.1
    c = mix((v, v * 0.97, v * 0.86), (0.52, 0.47, 0.36), grime * 0.6)
    stain = max(blot, drip)
    c = mix(c, mix((0.36, 0.12, 0.07), (0.16, 0.05, 0.03), blot), stain * 0.9)
    return c, weave * 0.6 + age * 0.4, 0.92 - stain * 0.3, 0.0


def pale_skin(x, y, n):
    # Grey, bloodless skin: mottled, with fine dark veins beneath it.
    mottle = n.fbm(x, y, 4, 4)
    vein = abs(n.fbm(x + 33, y + 7, 6, 3) - 0.5) < 0.012
    v = 0.62 + (mottle - 0.5) * 0.14
    c = (v, v * 0.96, v * 0.9)
    if vein:
        c = mix(c, (0.28, 0.3, 0.36), 0.6)
    return c, mottle, 0.62 + mottle * 0.2, 0.0


SURFACES = [
    ("concrete", 1, concrete, 2.5), ("tiles", 2, tiles, 3.0), ("wood", 3, wood, 2.0),
    ("painted_metal", 4, painted_metal, 2.0), ("rusted_metal", 5, rusted_metal, 3.0),
    ("plaster", 6, plaster, 1.5), ("cloth", 7, cloth, 2.0), ("paper", 8, paper, 1.0),
    ("lab_coat", 9, lab_coat, 1.5), ("pale_skin", 10, pale_skin, 1.0),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    only = sys.argv[1:]  # names of the sets to write again; none: every set
    for name, seed, shade, strength in SURFACES:
        if only and name not in only:
            continue
        colour, height, mr = surface(name, seed, shade)
        write_png(os.path.join(OUT, name + "_color.png"), colour)
        write_png(os.path.join(OUT, name + "_normal.png"), normals(height, strength * 8))
        write_png(os.path.join(OUT, name + "_rough.png"), mr)
        print("texture set", name)


if __name__ == "__main__":
    main()
