"""Models the building's props in Blender and writes them as glTF binaries into assets/models/.

    blender -b --factory-startup --python tools/models/make_models.py

Each prop is built at its real size in metres, with box-projected texture coordinates at a fixed
texel size, then fitted into the unit box round the origin, as the engine's primitive meshes are:
the scene gives it its size through the object's scale, so a model replaces a box, a cylinder or
a whole group of them where they stand. Materials are named after the texture sets of
tools/textures/make_textures.py; after export, textures.py points each material at its set's
colour, normal and metal-rough images in assets/textures/surfaces/ (shared by every model, never
embedded).
"""
import math
import os
import sys

import bmesh
import bpy

sys.path.insert(0, os.path.dirname(__file__))
import textures  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "models")
TEXEL_METRES = 1.0  # one texture repeat per metre of surface


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def material(name):
    """The material of a texture set (its look comes from textures.SETS after export)."""
    mat = bpy.data.materials.get(name) or bpy.data.materials.new(name)
    return mat


def part(obj, mat_name):
    obj.data.materials.clear()
    obj.data.materials.append(material(mat_name))
    return obj


def cube(name, size, at, mat):
    bpy.ops.mesh.primitive_cube_add(size=1, location=at)
    o = bpy.context.active_object
    o.name = name
    o.scale = size
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    return part(o, mat)


def cylinder(name, radius, depth, at, mat, vertices=16, axis="Z"):
    rotation = {"Z": (0, 0, 0), "X": (0, math.pi / 2, 0), "Y": (math.pi / 2, 0, 0)}[axis]
    bpy.ops.mesh.primitive_cylinder_add(vertices=vertices, radius=radius, depth=depth, location=at,
                                        rotation=rotation)
    o = bpy.context.active_object
    o.name = name
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=True)
    return part(o, mat)


def lathe(name, profile, mat, segments=20):
    """A solid of revolution about Z from (radius, z) pairs, bottom to top, capped."""
    bm = bmesh.new()
    rings = []
    for r, z in profile:
        ring = [bm.verts.new((r * math.cos(a), r * math.sin(a), z))
                for a in (i * math.tau / segments for i in range(segments))]
        rings.append(ring)
    for lower, upper in zip(rings, rings[1:]):
        for i in range(segments):
            j = (i + 1) % segments
            bm.faces.new((lower[i], lower[j], upper[j], upper[i]))
    bm.faces.new(list(reversed(rings[0])))
    bm.faces.new(rings[-1])
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    o = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(o)
    for poly in mesh.polygons:
        poly.use_smooth = True
    return part(o, mat)


def box_uvs(obj):
    """Triangles, with texture coordinates projected on each face's main axis, in metres (the
    model's real size)."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bmesh.ops.triangulate(bm, faces=bm.faces[:])  # tangents need triangles; caps are n-gons
    uv = bm.loops.layers.uv.verify()
    for face in bm.faces:
        n = face.normal
        ax = max(range(3), key=lambda i: abs(n[i]))
        for loop in face.loops:
            p = loop.vert.co
            u, v = {0: (p.y, p.z), 1: (p.x, p.z), 2: (p.x, p.y)}[ax]
            loop[uv].uv = (u / TEXEL_METRES, v / TEXEL_METRES)
    bm.to_mesh(obj.data)
    bm.free()


def export(name):
    """Joins the scene, fits it into the unit box and writes assets/models/<name>.glb."""
    objs = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    for o in objs:
        box_uvs(o)
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]
    if len(objs) > 1:
        bpy.ops.object.join()
    o = bpy.context.active_object
    o.name = name
    # The join keeps the first part's placement: bake it into the vertices.
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    lo = [min(v.co[i] for v in o.data.vertices) for i in range(3)]
    hi = [max(v.co[i] for v in o.data.vertices) for i in range(3)]
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [max(b - a, 1e-4) for a, b in zip(lo, hi)]
    for v in o.data.vertices:
        v.co = [(v.co[i] - centre[i]) / size[i] for i in range(3)]
    # Blender is Z up, the engine Y up: its real size in engine axes, for the level's script.
    print("model %s: size %.3f x %.3f x %.3f m" % (name, size[0], size[2], size[1]))
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_tangents=True,
                              export_yup=True, export_apply=True, export_materials="EXPORT",
                              export_colors=False, export_cameras=False, export_lights=False)
    textures.attach(path)


# --- the props ------------------------------------------------------------------------------------
# Blender axes: X is the engine's X, Y the engine's -Z, Z up. Fronts face where the level's
# props turn their fronts: the counters north (engine -Z, Blender +Y), the vending machine west
# (-X), the server rack east (+X).

def bunk():
    """A cell's iron bunk: a frame of tubes, barred head and foot, a thin mattress and a pillow."""
    w, l, h = 0.9, 2.0, 0.75
    r = 0.022
    for sx in (-1, 1):
        for sy in (-1, 1):
            cylinder("post", r, h, (sx * w / 2, sy * l / 2, h / 2), "rusted_metal", 8)
        cylinder("rail", r, l, (sx * w / 2, 0, 0.42), "rusted_metal", 8, "Y")
    for sy in (-1, 1):
        for z in (0.42, h - r):
            cylinder("bar", r, w, (0, sy * l / 2, z), "rusted_metal", 8, "X")
        for i in range(1, 6):
            x = -w / 2 + i * w / 6
            cylinder("upright", r * 0.7, h - 0.42, (x, sy * l / 2, (0.42 + h) / 2), "rusted_metal", 6)
    cube("slats", (w - 0.04, l - 0.04, 0.02), (0, 0, 0.41), "rusted_metal")
    cube("mattress", (w - 0.08, l - 0.1, 0.12), (0, 0, 0.48), "cloth")
    cube("pillow", (w - 0.3, 0.35, 0.08), (0, l / 2 - 0.3, 0.58), "cloth")
    export("bunk")


def counter():
    """A counter or desk: a wooden top over a panelled front and a plinth."""
    w, d, h = 2.0, 0.8, 1.1
    cube("top", (w, d, 0.05), (0, 0, h - 0.025), "wood")
    cube("body", (w - 0.06, d - 0.08, h - 0.15), (0, -0.02, (h - 0.05) / 2 + 0.05), "painted_metal")
    cube("plinth", (w - 0.1, d - 0.14, 0.1), (0, -0.04, 0.05), "rusted_metal")
    for i in range(4):
        x = -w / 2 + (i + 0.5) * w / 4
        cube("panel", (w / 4 - 0.08, 0.02, h - 0.35), (x, d / 2 - 0.02, 0.55), "wood")
    export("counter")


def cafe_table():
    """A round cafe table on one stem and a cross foot."""
    cylinder("top", 0.6, 0.04, (0, 0, 0.75), "wood", 28)
    cylinder("stem", 0.04, 0.7, (0, 0, 0.38), "painted_metal", 10)
    cube("foot x", (0.7, 0.07, 0.04), (0, 0, 0.02), "painted_metal")
    cube("foot y", (0.07, 0.7, 0.04), (0, 0, 0.02), "painted_metal")
    export("cafe_table")


def meeting_table():
    """The meeting room's long table: a thick wooden top on four square legs."""
    w, d = 6.0, 1.6
    cube("top", (w, d, 0.08), (0, 0, 0.75), "wood")
    cube("apron", (w - 0.3, d - 0.3, 0.1), (0, 0, 0.66), "wood")
    for sx in (-1, 1):
        for sy in (-1, 1):
            cube("leg", (0.08, 0.08, 0.72), (sx * 2.5, sy * 0.6, 0.36), "painted_metal")
    export("meeting_table")


def vending_machine():
    """The cafe's vending machine: a painted cabinet, a dark glass front with shelves behind it,
    a coin panel and the flap at the bottom."""
    w, d, h = 0.8, 0.8, 1.9
    cube("cabinet", (w, d, h), (0, 0, h / 2), "painted_red")
    cube("glass", (0.02, 0.5, 1.2), (-w / 2 - 0.005, 0.1, 1.15), "glass")
    for i in range(5):
        cube("shelf", (0.02, 0.48, 0.015), (-w / 2 - 0.012, 0.1, 0.65 + i * 0.24), "rusted_metal")
    cube("panel", (0.03, 0.16, 0.5), (-w / 2 - 0.01, -0.3, 1.3), "rusted_metal")
    cube("flap", (0.03, 0.5, 0.18), (-w / 2 - 0.01, 0.1, 0.3), "rusted_metal")
    export("vending_machine")


def server_rack():
    """A server rack: a steel cabinet with rows of units behind a perforated door."""
    w, d, h = 0.7, 1.2, 2.0
    cube("cabinet", (w, d, h), (0, 0, h / 2), "painted_metal")
    for i in range(12):
        cube("unit", (0.02, d - 0.15, 0.1), (w / 2 + 0.005, 0, 0.2 + i * 0.14), "rusted_metal")
    export("server_rack")


def bottle():
    """A glass bottle: body, shoulder and neck."""
    profile = [(0.0, 0.0), (0.036, 0.0), (0.04, 0.01), (0.04, 0.16), (0.03, 0.2), (0.014, 0.23),
               (0.013, 0.26), (0.0, 0.26)]
    lathe("bottle", profile, "glass_green")
    export("bottle")


def can():
    """A drinks can: the painted body between two bare rims."""
    lathe("body", [(0.0, 0.005), (0.033, 0.005), (0.035, 0.015), (0.035, 0.105), (0.033, 0.115),
                   (0.0, 0.115)], "painted_red")
    lathe("rims", [(0.0, 0.0), (0.028, 0.0), (0.03, 0.006), (0.0, 0.006)], "bare_metal")
    lathe("lid", [(0.0, 0.114), (0.028, 0.114), (0.028, 0.12), (0.0, 0.12)], "bare_metal")
    export("can")


def keycard():
    """A keycard: a white plastic card with a dark magnetic stripe and a chip."""
    cube("card", (0.086, 0.054, 0.006), (0, 0, 0.003), "plastic_white")
    cube("stripe", (0.086, 0.012, 0.001), (0, 0.015, 0.0065), "rusted_metal")
    cube("chip", (0.012, 0.01, 0.001), (-0.025, -0.008, 0.0065), "bare_metal")
    export("keycard")


PROPS = [bunk, counter, cafe_table, meeting_table, vending_machine, server_rack, bottle, can,
         keycard]


def main():
    os.makedirs(OUT, exist_ok=True)
    for build in PROPS:
        reset()
        build()


main()
