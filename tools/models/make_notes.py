#!/usr/bin/env python3
"""Writes the notes lying in the building as glTF binaries, assets/models/note_<picture>.glb: a
sheet of paper whose face shows the note's handwritten page (assets/textures/notes/<picture>.png,
the picture the notes screen shows) and whose back is plain paper. Like the props, each fits the
unit box round the origin, its face looking along +Z with the page's top at +Y; the scene gives it
its size. Pure Python, no Blender needed.

    python3 tools/models/make_notes.py
"""
import json
import os
import struct

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "models")
PICTURES = os.path.join(ROOT, "assets", "textures", "notes")
PAPER = "../textures/surfaces/paper_"


def sheet():
    """Two quads: the face at z +0.5 (the picture the right way up), the back at -0.5."""
    verts = []  # position, normal, uv, tangent
    for z, n in ((0.5, 1.0), (-0.5, -1.0)):
        for x, y in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)):
            u = x + 0.5 if n > 0 else 0.5 - x
            verts.append(((x, y, z), (0, 0, n), (u, 0.5 - y), (n, 0, 0, 1)))
    face = [0, 1, 2, 0, 2, 3]
    back = [4, 6, 5, 4, 7, 6]
    return verts, face, back


def glb(path, picture):
    verts, face, back = sheet()
    blob = bytearray()
    views, accessors = [], []

    def add(data, target, count, kind, component, bounds=None):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data),
                      "target": target})
        blob.extend(data)
        acc = {"bufferView": len(views) - 1, "componentType": component, "count": count,
               "type": kind}
        if bounds:
            acc["min"], acc["max"] = bounds
        accessors.append(acc)
        return len(accessors) - 1

    floats = lambda rows: b"".join(struct.pack("<%df" % len(r), *r) for r in rows)
    pos = add(floats([v[0] for v in verts]), 34962, len(verts), "VEC3", 5126,
              ([-0.5, -0.5, -0.5], [0.5, 0.5, 0.5]))
    nrm = add(floats([v[1] for v in verts]), 34962, len(verts), "VEC3", 5126)
    uv = add(floats([v[2] for v in verts]), 34962, len(verts), "VEC2", 5126)
    tan = add(floats([v[3] for v in verts]), 34962, len(verts), "VEC4", 5126)
    attributes = {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv, "TANGENT": tan}
    prims = []
    for material, indices in ((0, face), (1, back)):
        idx = add(struct.pack("<%dH" % len(indices), *indices), 34963, len(indices), "SCALAR",
                  5123)
        prims.append({"attributes": attributes, "indices": idx, "material": material})
    images = ["../textures/notes/%s.png" % picture, PAPER + "color.png", PAPER + "normal.png",
              PAPER + "rough.png"]
    doc = {
        "asset": {"version": "2.0", "generator": "tools/models/make_notes.py"},
        "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "note " + picture, "mesh": 0}],
        "meshes": [{"name": "note", "primitives": prims}],
        "materials": [
            # the writing on the paper's own grain
            {"name": "page", "pbrMetallicRoughness": {
                "baseColorTexture": {"index": 0}, "metallicRoughnessTexture": {"index": 3},
                "metallicFactor": 0, "roughnessFactor": 0.9}, "normalTexture": {"index": 2}},
            {"name": "paper", "pbrMetallicRoughness": {
                "baseColorTexture": {"index": 1}, "metallicRoughnessTexture": {"index": 3},
                "metallicFactor": 0, "roughnessFactor": 1}, "normalTexture": {"index": 2}}],
        "images": [{"uri": u} for u in images],
        "textures": [{"source": i, "sampler": 0} for i in range(len(images))],
        "samplers": [{"magFilter": 9729, "minFilter": 9987, "wrapS": 33071, "wrapT": 33071}],
        "accessors": accessors, "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    while len(blob) % 4:
        blob.append(0)
    body = (struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(blob), b"BIN\0") + bytes(blob))
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body)


def main():
    for name in sorted(os.listdir(PICTURES)):
        if name.endswith(".png"):
            picture = name[:-4]
            glb(os.path.join(OUT, "note_%s.glb" % picture), picture)
            print("note %s" % picture)


if __name__ == "__main__":
    main()
