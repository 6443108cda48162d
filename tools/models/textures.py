"""Points the materials of an exported .glb at the shared texture sets.

Blender exports each material by name with no images; this rewrites the file's JSON so that a
material named in SETS takes its set's colour (sRGB), normal and metal-rough images from
assets/textures/surfaces/ by URI, relative to assets/models/, and the set's factors. The binary
chunk is kept as it is. Pure Python: Blender's exporter is not needed to run it again.
"""
import json
import struct

SURFACES = "../textures/surfaces/"

# material name: (texture set or None, base colour factor, roughness, metalness, blended)
SETS = {
    "rusted_metal": ("rusted_metal", (1, 1, 1, 1), 1.0, 1.0, False),
    "painted_metal": ("painted_metal", (1, 1, 1, 1), 1.0, 1.0, False),
    "wood": ("wood", (1, 1, 1, 1), 1.0, 0.0, False),
    "door_wood": ("wood", (0.9, 0.75, 0.65, 1), 0.7, 0.0, False),  # the doors' stained wood
    "cloth": ("cloth", (1, 1, 1, 1), 1.0, 0.0, False),
    "painted_red": ("paper", (0.75, 0.13, 0.1, 1), 0.6, 0.0, False),
    "glass": (None, (0.04, 0.05, 0.06, 1), 0.06, 0.0, False),
    "glass_green": (None, (0.2, 0.42, 0.25, 0.9), 0.1, 0.0, True),
    "bare_metal": (None, (0.6, 0.6, 0.62, 1), 0.35, 1.0, False),
    "plastic_white": (None, (0.85, 0.85, 0.9, 1), 0.3, 0.0, False),
    # Morvane
    "lab_coat": ("lab_coat", (1, 1, 1, 1), 1.0, 0.0, False),
    "pale_skin": ("pale_skin", (1, 1, 1, 1), 1.0, 0.0, False),
    "trousers": ("cloth", (0.7, 0.7, 0.7, 1), 1.0, 0.0, False),
    "shoe": (None, (0.05, 0.04, 0.035, 1), 0.45, 0.0, False),
    "dead_eye": (None, (0.02, 0.018, 0.016, 1), 0.08, 0.0, False),
    "eye_glint": (None, (0.9, 0.85, 0.6, 1), 0.2, 0.0, False),
    "teeth": (None, (0.55, 0.5, 0.36, 1), 0.4, 0.0, False),
    "blood": (None, (0.16, 0.01, 0.01, 1), 0.2, 0.0, False),
    # the building's props
    "plastic_black": (None, (0.03, 0.03, 0.035, 1), 0.35, 0.0, False),
    "glass_clear": (None, (0.6, 0.7, 0.75, 0.22), 0.05, 0.0, True),
    "bulb_glass": (None, (1, 0.95, 0.85, 1), 0.2, 0.0, False),
    "phone_screen": (None, (0.02, 0.03, 0.05, 1), 0.1, 0.0, False),
    "enamel_green": ("painted_metal", (0.35, 0.55, 0.45, 1), 0.8, 0.3, False),
    "cardboard": ("paper", (0.62, 0.45, 0.28, 1), 0.95, 0.0, False),
    "binder_blue": ("cloth", (0.2, 0.28, 0.5, 1), 0.7, 0.0, False),
    "binder_grey": ("cloth", (0.45, 0.45, 0.45, 1), 0.7, 0.0, False),
    "fur_brown": ("cloth", (0.55, 0.36, 0.2, 1), 1.0, 0.0, False),
    "toy_yellow": (None, (0.95, 0.78, 0.12, 1), 0.45, 0.0, False),
    "toy_orange": (None, (0.95, 0.45, 0.08, 1), 0.45, 0.0, False),
    "brass": (None, (0.7, 0.55, 0.3, 1), 0.4, 1.0, False),
    "dial_face": ("paper", (0.85, 0.8, 0.65, 1), 0.6, 0.0, False),
    "asphalt": ("concrete", (0.35, 0.35, 0.37, 1), 1.0, 0.0, False),
    "bark": ("wood", (0.3, 0.22, 0.16, 1), 1.0, 0.0, False),
    "leaves": ("cloth", (0.16, 0.26, 0.14, 1), 1.0, 0.0, False),
}
# Materials that glow a little of their own (linear emissive factor).
GLOW = {"eye_glint": (0.9, 0.75, 0.35), "bulb_glass": (1, 0.82, 0.55),
        "phone_screen": (0.12, 0.2, 0.3)}


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert magic == b"glTF" and version == 2, path
    json_len, json_kind = struct.unpack_from("<I4s", data, 12)
    assert json_kind == b"JSON"
    doc = json.loads(data[20:20 + json_len])
    rest = data[20 + json_len:length]
    return doc, rest


def write_glb(path, doc, rest):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text + rest
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body)


def attach(path):
    doc, rest = read_glb(path)
    images, textures = [], []

    def texture(uri):
        if uri not in images:
            images.append(uri)
            textures.append({"source": len(images) - 1, "sampler": 0})
        return images.index(uri)

    for m in doc.get("materials", []):
        name = m.get("name", "")
        if name not in SETS:
            raise SystemExit("%s: material '%s' has no texture set" % (path, name))
        surface, colour, rough, metal, blend = SETS[name]
        pbr = {"baseColorFactor": list(colour), "roughnessFactor": rough, "metallicFactor": metal}
        if surface:
            pbr["baseColorTexture"] = {"index": texture(SURFACES + surface + "_color.png")}
            pbr["metallicRoughnessTexture"] = {"index": texture(SURFACES + surface + "_rough.png")}
            m["normalTexture"] = {"index": texture(SURFACES + surface + "_normal.png")}
        else:
            m.pop("normalTexture", None)
        m["pbrMetallicRoughness"] = pbr
        if name in GLOW:
            m["emissiveFactor"] = list(GLOW[name])
        else:
            m.pop("emissiveFactor", None)
        m.pop("extensions", None)
        if blend:
            m["alphaMode"] = "BLEND"
        else:
            m.pop("alphaMode", None)
    doc.pop("extensionsUsed", None)
    if images:
        doc["images"] = [{"uri": u} for u in images]
        doc["textures"] = textures
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
    else:
        for key in ("images", "textures", "samplers"):
            doc.pop(key, None)
    write_glb(path, doc, rest)
