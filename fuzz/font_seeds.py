#!/usr/bin/env python3
"""Writes the font target's seeds into fuzz/corpus/font/: a few glyphs of the game's font
(assets/fonts/DejaVuSans.ttf), plain and composite, in the tables the engine reads, so that the
fuzzer starts from small fonts that load. One seed kerns with a kern table and a format 4 cmap,
the other with GPOS pair adjustments (a pair list and a class table) and a format 12 cmap.

    python3 fuzz/font_seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans.ttf")
OUT = os.path.join(ROOT, "fuzz", "corpus", "font")
CHARS = " ATVaoó“…\ufffd"


def u16(d, at):
    return struct.unpack_from(">H", d, at)[0]


def s16(d, at):
    return struct.unpack_from(">h", d, at)[0]


def u32(d, at):
    return struct.unpack_from(">I", d, at)[0]


class Source:
    def __init__(self, data):
        self.d = data
        self.tables = {}
        for i in range(u16(data, 4)):
            tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (off, length)
        self.long_loca = u16(data, self.tables["head"][0] + 50) == 1

    def table(self, tag):
        off, length = self.tables[tag]
        return self.d[off:off + length]

    def glyph_of(self, cp):
        cmap = self.tables["cmap"][0]
        sub = None
        for i in range(u16(self.d, cmap + 2)):
            rec = cmap + 4 + 8 * i
            if u16(self.d, rec) == 3 and u16(self.d, rec + 2) == 1:
                sub = cmap + u32(self.d, rec + 4)
        seg = u16(self.d, sub + 6) // 2
        ends, starts = sub + 14, sub + 16 + 2 * seg
        deltas, ranges = starts + 2 * seg, starts + 4 * seg
        for k in range(seg):
            if cp <= u16(self.d, ends + 2 * k):
                if cp < u16(self.d, starts + 2 * k):
                    return 0
                ro = u16(self.d, ranges + 2 * k)
                if ro == 0:
                    return (cp + s16(self.d, deltas + 2 * k)) & 0xFFFF
                return u16(self.d, ranges + 2 * k + ro + 2 * (cp - u16(self.d, starts + 2 * k)))
        return 0

    def outline(self, g):
        loca, glyf = self.tables["loca"][0], self.tables["glyf"][0]
        if self.long_loca:
            a, b = u32(self.d, loca + 4 * g), u32(self.d, loca + 4 * g + 4)
        else:
            a, b = 2 * u16(self.d, loca + 2 * g), 2 * u16(self.d, loca + 2 * g + 2)
        return self.d[glyf + a:glyf + b]

    def parts(self, g):
        o = self.outline(g)
        if len(o) < 10 or s16(o, 0) >= 0:
            return []
        found, at = [], 10
        while True:
            flags, part = u16(o, at), u16(o, at + 2)
            found.append((at + 2, part))
            at += 4 + (4 if flags & 1 else 2)
            at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
            if not flags & 0x20:
                return found

    def metrics(self, g):
        hmtx = self.tables["hmtx"][0]
        n = u16(self.d, self.tables["hhea"][0] + 34)
        if g < n:
            return struct.unpack_from(">Hh", self.d, hmtx + 4 * g)
        return u16(self.d, hmtx + 4 * (n - 1)), s16(self.d, hmtx + 4 * n + 2 * (g - n))

    def kern_pairs(self):
        k = self.tables["kern"][0]
        n = u16(self.d, k + 10)
        return {(u16(self.d, k + 18 + 6 * i), u16(self.d, k + 20 + 6 * i)): s16(self.d, k + 22 + 6 * i)
                for i in range(n)}


def strip_instructions(o):
    """A plain outline without its hinting program; composites lose their instruction flag."""
    if len(o) < 10:
        return o
    n = s16(o, 0)
    if n > 0:
        at = 10 + 2 * n
        ins = u16(o, at)
        return o[:at] + b"\0\0" + o[at + 2 + ins:]
    return o


def font(tables):
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0)
    at = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag] + b"\0" * (-len(tables[tag]) % 4)
        out += struct.pack(">4sIII", tag.encode("latin-1"), 0, at + len(body), len(tables[tag]))
        body += data
    return out + body


def cmap4(mapping):
    cps = sorted(mapping) + [0xFFFF]
    seg = len(cps)
    ends = b"".join(struct.pack(">H", c) for c in cps)
    starts = ends
    deltas = b"".join(struct.pack(">h", ((mapping.get(c, 1) - c + 0x8000) & 0xFFFF) - 0x8000) for c in cps)
    ranges = b"\0\0" * seg
    search = 2 ** (seg.bit_length() - 1)
    body = struct.pack(">HHHH", 2 * seg, 2 * search, search.bit_length() - 1, 2 * (seg - search))
    body += ends + b"\0\0" + starts + deltas + ranges
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def cmap12(mapping):
    groups = b"".join(struct.pack(">III", c, c, g) for c, g in sorted(mapping.items()))
    sub = struct.pack(">HHIII", 12, 0, 16 + len(groups), 0, len(mapping)) + groups
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub


def kern(pairs):
    body = b"".join(struct.pack(">HHh", a, b, v) for (a, b), v in sorted(pairs.items()))
    n = len(pairs)
    search = 2 ** (n.bit_length() - 1) if n else 0
    sub = struct.pack(">HHHHHHH", 0, 14 + len(body), 1, n, 6 * search,
                      max(search.bit_length() - 1, 0), 6 * (n - search)) + body
    return struct.pack(">HH", 0, 1) + sub


def gpos(pairs, glyphs):
    """One pair adjustment lookup: a pair list for the first glyphs of the pairs, then a class
    table that kerns every glyph by its class."""
    firsts = sorted({a for a, _ in pairs})
    # format 1: coverage format 1, one pair set per first glyph
    sets = []
    for a in firsts:
        values = sorted((b, v) for (x, b), v in pairs.items() if x == a)
        sets.append(struct.pack(">H", len(values)) + b"".join(struct.pack(">Hh", b, v) for b, v in values))
    head = 10 + 2 * len(sets)
    offsets, blob = [], b""
    for s in sets:
        offsets.append(head + len(blob))
        blob += s
    coverage1 = struct.pack(">HH", 1, len(firsts)) + b"".join(struct.pack(">H", a) for a in firsts)
    f1 = struct.pack(">HHHHH", 1, head + len(blob), 4, 0, len(sets))
    f1 += b"".join(struct.pack(">H", o) for o in offsets) + blob + coverage1
    # format 2: every glyph covered by one range; classes by glyph parity (format 1) and by halves
    # (format 2)
    classes1 = struct.pack(">HHH", 1, 0, glyphs) + b"".join(struct.pack(">H", g % 2) for g in range(glyphs))
    half = glyphs // 2
    classes2 = struct.pack(">HH", 2, 2) + struct.pack(">HHH", 0, half - 1, 0) + struct.pack(">HHH", half, glyphs - 1, 1)
    records = struct.pack(">hhhh", -20, 10, 0, -40)
    coverage2 = struct.pack(">HH", 2, 1) + struct.pack(">HHH", 0, glyphs - 1, 0)
    at = 16 + len(records)
    f2 = struct.pack(">HHHHHHHH", 2, at, 4, 0, at + len(coverage2), at + len(coverage2) + len(classes1), 2, 2)
    f2 += records + coverage2 + classes1 + classes2
    lookup = struct.pack(">HHHHH", 2, 0, 2, 10, 10 + len(f1)) + f1 + f2
    lookups = struct.pack(">HH", 1, 4) + lookup
    return struct.pack(">HHHHH", 1, 0, 0, 0, 10) + lookups


def main():
    src = Source(open(FONT, "rb").read())
    order = [0]
    for ch in CHARS:
        g = src.glyph_of(ord(ch))
        todo = [g]
        while todo:
            h = todo.pop()
            if h not in order:
                order.append(h)
            todo += [p for _, p in src.parts(h) if p not in order]
    new = {g: i for i, g in enumerate(order)}
    mapping = {ord(ch): new[src.glyph_of(ord(ch))] for ch in CHARS}

    glyf, loca = b"", b""
    for g in order:
        o = bytearray(strip_instructions(src.outline(g)))
        for at, part in src.parts(g):
            struct.pack_into(">H", o, at, new[part])
        o += b"\0" * (-len(o) % 2)
        loca += struct.pack(">I", len(glyf))
        glyf += bytes(o)
    loca += struct.pack(">I", len(glyf))
    head = bytearray(src.table("head"))
    struct.pack_into(">h", head, 50, 1)
    hhea = bytearray(src.table("hhea"))
    struct.pack_into(">H", hhea, 34, len(order))
    maxp = bytearray(src.table("maxp"))
    struct.pack_into(">H", maxp, 4, len(order))
    hmtx = b"".join(struct.pack(">Hh", *src.metrics(g)) for g in order)
    pairs = {(new[a], new[b]): v for (a, b), v in src.kern_pairs().items() if a in new and b in new}

    common = {"head": bytes(head), "hhea": bytes(hhea), "maxp": bytes(maxp), "hmtx": hmtx,
              "loca": loca, "glyf": glyf}
    os.makedirs(OUT, exist_ok=True)
    seeds = {"seed_kern.ttf": dict(common, cmap=cmap4(mapping), kern=kern(pairs)),
             "seed_gpos.ttf": dict(common, cmap=cmap12(mapping), GPOS=gpos(pairs, len(order)))}
    for name, tables in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(font(tables))
        print(name, len(font(tables)), "bytes,", len(order), "glyphs,", len(pairs), "pairs")


if __name__ == "__main__":
    main()
