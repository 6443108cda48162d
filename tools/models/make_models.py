"""Models the building's props in Blender and writes them as glTF binaries into assets/models/.

    blender -b --factory-startup --python tools/models/make_models.py [-- PROP ...]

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


def sphere(name, radius, at, mat, scale=(1, 1, 1), segments=16, rings=10):
    bpy.ops.mesh.primitive_uv_sphere_add(segments=segments, ring_count=rings, radius=radius,
                                         location=at)
    o = bpy.context.active_object
    o.name = name
    o.scale = scale
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    for poly in o.data.polygons:
        poly.use_smooth = True
    return part(o, mat)


def turned(obj, degrees, axis="Z"):
    """Turns a part about the world origin."""
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.ops.object.transform_apply(location=True, rotation=False, scale=False)
    obj.rotation_euler = {"X": (math.radians(degrees), 0, 0), "Y": (0, math.radians(degrees), 0),
                          "Z": (0, 0, math.radians(degrees))}[axis]
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=False)
    return obj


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
    print("model %s: size %.3f x %.3f x %.3f m, centre %.3f, %.3f, %.3f" % (
        name, size[0], size[2], size[1], centre[0], centre[2], -centre[1]))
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


def cell_door():
    """A cell's steel door: a frame round a solid lower panel and a barred window above it, a
    food hatch and a flat handle plate (all within the leaf's thickness: the leaf box fits it)."""
    w, h, t = 0.96, 2.1, 0.06
    for sx in (-1, 1):
        cube("stile", (0.09, t, h), (sx * (w / 2 - 0.045), 0, h / 2), "painted_metal")
    cube("bottom rail", (w - 0.18, t, 0.12), (0, 0, 0.06), "painted_metal")
    cube("lock rail", (w - 0.18, t, 0.1), (0, 0, 1.25), "painted_metal")
    cube("top rail", (w - 0.18, t, 0.1), (0, 0, h - 0.05), "painted_metal")
    cube("panel", (w - 0.18, t * 0.6, 1.08), (0, 0, 0.66), "rusted_metal")
    cube("hatch", (0.34, t * 0.8, 0.16), (0, 0, 0.95), "painted_metal")
    for i in range(7):
        x = -w / 2 + 0.09 + (i + 0.5) * (w - 0.18) / 7
        cylinder("bar", 0.013, h - 1.4, (x, 0, (1.3 + h - 0.1) / 2), "rusted_metal", 8)
    cube("cross bar", (w - 0.18, 0.025, 0.03), (0, 0, 1.68), "rusted_metal")
    cube("lock plate", (0.06, t, 0.22), (w / 2 - 0.14, 0, 1.05), "bare_metal")
    export("cell_door")


def glass_door():
    """One leaf of the lobby's glass exit doors: an aluminium frame, a tall pane and a push bar."""
    w, h, t = 1.5, 2.6, 0.06
    for sx in (-1, 1):
        cube("stile", (0.07, t, h), (sx * (w / 2 - 0.035), 0, h / 2), "bare_metal")
    cube("bottom rail", (w - 0.14, t, 0.16), (0, 0, 0.08), "bare_metal")
    cube("top rail", (w - 0.14, t, 0.07), (0, 0, h - 0.035), "bare_metal")
    cube("pane", (w - 0.14, 0.012, h - 0.23), (0, 0, 0.16 + (h - 0.23) / 2), "glass_clear")
    cube("push bar", (w - 0.3, t, 0.05), (0, 0, 1.0), "bare_metal")
    cube("sticker", (0.3, 0.014, 0.06), (0, 0, 1.45), "painted_red")
    export("glass_door")


def office_door():
    """An office door with a narrow vision pane at eye height: the wooden leaf round its opening
    and the glass in it (all within the leaf's box, which the level keeps as its collider)."""
    w, h, t = 0.96, 2.1, 0.06
    x0, x1, z0, z1 = 0.12, 0.32, 1.2, 1.75  # the pane's opening, towards the lock side
    cube("below", (w, t, z0), (0, 0, z0 / 2), "door_wood")
    cube("above", (w, t, h - z1), (0, 0, (z1 + h) / 2), "door_wood")
    cube("hinge side", (x0 + w / 2, t, z1 - z0), ((x0 - w / 2) / 2, 0, (z0 + z1) / 2), "door_wood")
    cube("lock side", (w / 2 - x1, t, z1 - z0), ((x1 + w / 2) / 2, 0, (z0 + z1) / 2), "door_wood")
    cube("pane", (x1 - x0, 0.01, z1 - z0), ((x0 + x1) / 2, 0, (z0 + z1) / 2), "glass_clear")
    export("office_door")


def desk():
    """An office desk: a wooden top over a pedestal of drawers on the right, a panel on the left
    and a modesty panel at the back (the sitter's side, open, faces south). The pulls are black
    plastic like the monitor: one material fewer to draw."""
    w, d, h = 1.4, 0.7, 0.75
    cube("top", (w, d, 0.035), (0, 0, h - 0.0175), "wood")
    cube("pedestal", (0.42, d - 0.04, h - 0.035), (w / 2 - 0.23, 0, (h - 0.035) / 2),
         "painted_metal")
    for i in range(3):
        z = 0.12 + i * 0.22
        cube("drawer", (0.38, 0.012, 0.19), (w / 2 - 0.23, -d / 2 + 0.012, z + 0.08), "painted_metal")
        cube("pull", (0.12, 0.02, 0.02), (w / 2 - 0.23, -d / 2, z + 0.15), "plastic_black")
    cube("side", (0.03, d - 0.04, h - 0.035), (-w / 2 + 0.03, 0, (h - 0.035) / 2), "painted_metal")
    cube("modesty", (w - 0.5, 0.02, 0.42), (-0.2, d / 2 - 0.04, h - 0.27), "painted_metal")
    # what was left on it
    cube("monitor", (0.42, 0.06, 0.3), (-0.2, d / 2 - 0.16, h + 0.2), "plastic_black")
    cube("stand", (0.05, 0.05, 0.06), (-0.2, d / 2 - 0.14, h + 0.03), "plastic_black")
    cube("keyboard", (0.42, 0.14, 0.02), (-0.2, -0.05, h + 0.01), "plastic_black")
    cube("papers", (0.22, 0.3, 0.012), (0.38, -0.05, h + 0.006), "dial_face")
    export("desk")


def shelving():
    """Steel shelving: four uprights, five shelves, binders and boxes left on them (blue binders
    and brown ones in the boxes' board: three materials, three draws)."""
    w, d, h = 1.0, 0.4, 2.0
    for sx in (-1, 1):
        for sy in (-1, 1):
            cube("upright", (0.03, 0.03, h), (sx * (w / 2 - 0.015), sy * (d / 2 - 0.015), h / 2),
                 "painted_metal")
    for i in range(5):
        z = 0.08 + i * 0.45
        cube("shelf", (w, d, 0.02), (0, 0, z), "painted_metal")
        if i == 4:
            continue
        x = -w / 2 + 0.06
        k = 0
        while x < w / 2 - 0.15:
            if (i + k) % 3 == 2:
                cube("box", (0.3, d - 0.06, 0.22), (x + 0.15, 0, z + 0.12), "cardboard")
                x += 0.34
            else:
                for j in range(4):
                    lean = 0.06 if (i + k + j) % 5 else 0.0
                    cube("binder", (0.06, d - 0.1, 0.3 - lean),
                         (x + 0.035 + j * 0.065, 0, z + 0.16 - lean / 2),
                         "binder_blue" if (i + j) % 2 else "cardboard")
                x += 0.3
            k += 1
    export("shelving")


def ceiling_fan():
    """The meeting room's ceiling fan: a canopy at the ceiling, a down rod, the motor housing and
    four blades on their brackets (it spins about the rod)."""
    lathe("canopy", [(0.0, 0.33), (0.08, 0.33), (0.06, 0.36), (0.0, 0.36)], "painted_metal")
    cylinder("rod", 0.012, 0.22, (0, 0, 0.22), "bare_metal", 8)
    lathe("motor", [(0.0, 0.0), (0.05, 0.0), (0.11, 0.03), (0.12, 0.07), (0.09, 0.11),
                    (0.02, 0.12), (0.0, 0.12)], "painted_metal")
    for i in range(4):
        blade = cube("blade", (0.56, 0.13, 0.01), (0.4, 0, 0.05), "wood")
        turned(blade, 90 * i)
        bracket = cube("bracket", (0.14, 0.03, 0.012), (0.14, 0, 0.055), "bare_metal")
        turned(bracket, 90 * i)
    export("ceiling_fan")


def lamp_housing():
    """A ceiling lamp's steel trough, open below, with its end caps (the tube hangs in it)."""
    l, w, h = 0.9, 0.22, 0.08
    cube("back", (l, w, 0.01), (0, 0, h - 0.005), "painted_metal")
    for sy in (-1, 1):
        cube("side", (l, 0.01, h), (0, sy * (w / 2 - 0.005), h / 2), "painted_metal")
    for sx in (-1, 1):
        cube("cap", (0.02, w, h), (sx * (l / 2 - 0.01), 0, h / 2), "painted_metal")
    export("lamp_housing")


def lamp_tube():
    """A fluorescent tube with its pins' collars (all of it glows with the lamp)."""
    cylinder("tube", 0.016, 0.8, (0, 0, 0), "bulb_glass", 12, "X")
    export("lamp_tube")


def lamp_shade():
    """The corridor's hanging lamp: an enamel cone shade and its socket (the bulb hangs under)."""
    lathe("shade", [(0.02, 0.2), (0.05, 0.19), (0.12, 0.1), (0.175, 0.0), (0.172, -0.005),
                    (0.115, 0.095), (0.045, 0.185), (0.0, 0.195)], "enamel_green", 24)
    cylinder("socket", 0.022, 0.07, (0, 0, 0.16), "bare_metal", 12)
    export("lamp_shade")


def bulb():
    """A bare bulb in its socket: the glass glows, the socket and its collar do not."""
    lathe("glass", [(0.0, 0.0), (0.02, 0.004), (0.03, 0.02), (0.032, 0.045), (0.024, 0.07),
                    (0.014, 0.085), (0.0, 0.085)], "bulb_glass", 20)
    cylinder("collar", 0.015, 0.025, (0, 0, 0.095), "brass", 12)
    cylinder("socket", 0.02, 0.05, (0, 0, 0.13), "plastic_black", 12)
    export("bulb")


def toy_bear():
    """A sitting teddy bear, worn and plump (it fits the toy's cube): body, head, ears, muzzle,
    arms and legs out in front."""
    sphere("body", 0.06, (0, 0.005, 0.055), "fur_brown", (1.1, 1.0, 0.95))
    sphere("head", 0.045, (0, 0.0, 0.12), "fur_brown", (1.05, 1, 0.9))
    for sx in (-1, 1):
        sphere("ear", 0.017, (sx * 0.037, 0.008, 0.152), "fur_brown", (1, 0.5, 1))
        sphere("arm", 0.022, (sx * 0.064, -0.012, 0.065), "fur_brown", (0.8, 0.8, 1.4))
        sphere("leg", 0.024, (sx * 0.035, -0.05, 0.024), "fur_brown", (0.9, 1.3, 0.9))
        sphere("eye", 0.006, (sx * 0.017, -0.04, 0.13), "plastic_black")
    sphere("muzzle", 0.019, (0, -0.04, 0.11), "cloth", (1, 0.7, 0.75))
    export("toy_bear")


def toy_duck():
    """A rubber duck: a body with a raised tail, the head and a flat orange beak (facing -Z)."""
    sphere("body", 0.07, (0, 0, 0.04), "toy_yellow", (0.8, 1.25, 0.6))
    sphere("tail", 0.025, (0, 0.075, 0.06), "toy_yellow", (1, 1, 0.8))
    sphere("head", 0.04, (0, -0.045, 0.1), "toy_yellow")
    sphere("beak", 0.02, (0, -0.085, 0.095), "toy_orange", (1.2, 1, 0.45))
    for sx in (-1, 1):
        sphere("eye", 0.006, (sx * 0.022, -0.072, 0.113), "plastic_black")
    export("toy_duck")


def dialer_item():
    """The missing dialer: a six-sided drum of the machine's, bare wood, on a brass axle."""
    r = 0.11
    bm_profile = [(0.0, -0.03), (r, -0.03), (r, 0.03), (0.0, 0.03)]
    lathe("drum", bm_profile, "dial_face", 6)
    for sz in (-1, 1):
        lathe("rim", [(0.0, sz * 0.031), (r * 0.9, sz * 0.031), (r * 0.9, sz * 0.036),
                      (0.0, sz * 0.036)], "wood", 6)
    cylinder("axle", 0.012, 0.09, (0, 0, 0), "brass", 10)
    export("dialer")


def phone():
    """A phone lying screen up: a dark body, the glass screen lit faintly, a camera bump below."""
    cube("body", (0.075, 0.155, 0.008), (0, 0, 0.004), "plastic_black")
    cube("screen", (0.068, 0.145, 0.001), (0, 0, 0.0085), "phone_screen")
    cube("camera", (0.022, 0.03, 0.002), (-0.02, 0.05, -0.001), "bare_metal")
    export("phone")


def tree():
    """A bare-crowned tree of the yard outside: a trunk and lumps of dark leaves."""
    cylinder("trunk", 0.12, 3.0, (0, 0, 1.5), "bark", 10)
    for x, y, z, r in [(0, 0, 3.4, 1.1), (0.6, 0.3, 2.9, 0.8), (-0.5, -0.4, 3.0, 0.8),
                       (0.1, -0.6, 3.9, 0.7), (-0.3, 0.5, 3.8, 0.7)]:
        sphere("crown", r, (x, y, z), "leaves", segments=10, rings=6)
    export("tree")


def street_lamp():
    """A lamp post of the yard: a post, its arm and a lamp head over the path (head to +X)."""
    cylinder("post", 0.06, 4.0, (0, 0, 2.0), "painted_metal", 10)
    cube("arm", (0.8, 0.05, 0.05), (0.4, 0, 3.95), "painted_metal")
    cube("head", (0.4, 0.22, 0.1), (0.8, 0, 3.9), "painted_metal")
    cube("glass", (0.34, 0.18, 0.02), (0.8, 0, 3.84), "bulb_glass")
    export("street_lamp")


def bench():
    """A waiting-room bench: a seat of wooden slats and a back on a steel frame."""
    w, d = 1.8, 0.5
    for i in range(4):
        cube("slat", (w, 0.1, 0.03), (0, -d / 2 + 0.07 + i * 0.12, 0.45), "wood")
    for i in range(2):
        cube("back slat", (w, 0.03, 0.1), (0, d / 2 - 0.03, 0.62 + i * 0.16), "wood")
    for sx in (-1, 1):
        x = sx * (w / 2 - 0.12)
        cube("leg", (0.04, 0.04, 0.44), (x, -d / 2 + 0.08, 0.22), "painted_metal")
        cube("back leg", (0.04, 0.04, 0.88), (x, d / 2 - 0.05, 0.44), "painted_metal")
        cube("rail", (0.04, d - 0.1, 0.04), (x, 0, 0.42), "painted_metal")
    export("bench")


def planter():
    """A tall pot by the wall with the dry stalks of a plant nobody waters."""
    lathe("pot", [(0.0, 0.0), (0.16, 0.0), (0.2, 0.5), (0.21, 0.52), (0.0, 0.52)], "cardboard")
    lathe("soil", [(0.0, 0.48), (0.19, 0.48), (0.19, 0.5), (0.0, 0.5)], "bark")
    for i, (a, t) in enumerate([(0, 0.25), (70, 0.35), (150, 0.2), (220, 0.3), (300, 0.15)]):
        stalk = cylinder("stalk", 0.008, 0.9 + 0.1 * (i % 3), (0, 0, 0), "bark", 6)
        stalk.rotation_euler = (t, 0, math.radians(a))
        stalk.location = (0, 0, 0.5 + (0.9 + 0.1 * (i % 3)) / 2 * math.cos(t))
        stalk.location.x = -math.sin(t) * (0.45 + 0.05 * (i % 3)) * math.sin(math.radians(a))
        stalk.location.y = math.sin(t) * (0.45 + 0.05 * (i % 3)) * math.cos(math.radians(a))
    export("planter")


def radiator():
    """A cast-iron radiator under its paint: a row of fins on two pipes, on short feet."""
    w, d, h = 1.0, 0.1, 0.6
    for i in range(12):
        cube("fin", (0.05, d, h - 0.1), (-w / 2 + 0.04 + i * (w - 0.08) / 11, 0, 0.08 + (h - 0.1) / 2),
             "painted_metal")
    for z in (0.12, h - 0.06):
        cylinder("pipe", 0.02, w, (0, 0, z), "rusted_metal", 8, "X")
    for sx in (-1, 1):
        cube("foot", (0.05, d, 0.03), (sx * (w / 2 - 0.04), 0, 0.015), "rusted_metal")
    export("radiator")


def bucket():
    """A cell's tin bucket."""
    lathe("bucket", [(0.0, 0.0), (0.12, 0.0), (0.15, 0.3), (0.155, 0.31), (0.145, 0.31),
                     (0.11, 0.01), (0.0, 0.01)], "rusted_metal", 20)
    export("bucket")


def shelf_brackets():
    """The server room's wall shelf under the keycard: a steel board on two brackets."""
    cube("board", (1.6, 0.5, 0.05), (0, 0, 0), "painted_metal")
    for sx in (-1, 1):
        cube("bracket", (0.04, 0.4, 0.04), (sx * 0.6, 0.03, -0.045), "rusted_metal")
        strut = cube("strut", (0.03, 0.5, 0.03), (sx * 0.6, 0.05, -0.2), "rusted_metal")
        strut.rotation_euler = (math.radians(-38), 0, 0)
    cube("wall plate", (1.4, 0.02, 0.35), (0, 0.25, -0.15), "rusted_metal")
    export("wall_shelf")


# The reading lamps are two parts each, painted steel and the glowing bulb: two draws a lamp.
def wall_lamp():
    """A caged bulb on a bracket, the reading light over a machine on a wall: a wall plate, an arm
    reaching out and down, the socket and the bulb hanging in a wire cage (the wall is at +Y,
    engine -Z; the bulb, at the far end, is where the lamp's light sits)."""
    cube("plate", (0.12, 0.02, 0.16), (0, 0.54, 0.0), "painted_metal")
    arm = cylinder("arm", 0.014, 0.52, (0, 0.28, 0.04), "painted_metal", 6, "Y")
    arm.rotation_euler = (math.radians(8), 0, 0)
    cylinder("drop", 0.014, 0.08, (0, 0.0, 0.03), "painted_metal", 6)
    cylinder("socket", 0.026, 0.05, (0, 0.0, -0.03), "painted_metal", 8)
    lathe("bulb", [(0.0, -0.15), (0.022, -0.145), (0.034, -0.125), (0.036, -0.1), (0.024, -0.07),
                   (0.016, -0.055), (0.0, -0.055)], "bulb_glass", 10)
    # the cage: a ring at the collar, one round the bulb's widest and four wires down to a cap
    for z, r in ((-0.06, 0.05), (-0.12, 0.052)):
        lathe("ring", [(r - 0.004, z - 0.004), (r, z - 0.004), (r, z + 0.004),
                       (r - 0.004, z + 0.004)], "painted_metal", 10)
    for i in range(4):
        wire = cube("wire", (0.006, 0.006, 0.11), (0.05, 0, -0.105), "painted_metal")
        turned(wire, 45 + 90 * i)
    cylinder("cap", 0.015, 0.008, (0, 0, -0.165), "painted_metal", 6)
    export("wall_lamp")


def desk_lamp():
    """A gooseneck desk lamp that stands on a machine's top and bends out over its keys: a weighted
    foot, a short stem, a long neck out and up (to -Y, the engine's +Z), a cone shade tipped back
    towards the keys with its bulb in it, where the lamp's light sits."""
    cylinder("foot", 0.06, 0.02, (0, 0, 0.01), "painted_metal", 10)
    cylinder("stem", 0.008, 0.12, (0, 0, 0.07), "painted_metal", 6)
    reach, rise = 0.3, 0.12
    neck = cylinder("neck", 0.008, math.hypot(reach, rise), (0, -reach / 2, 0.13 + rise / 2),
                    "painted_metal", 6, "Y")
    neck.rotation_euler = (-math.atan2(rise, reach), 0, 0)
    for part_, profile, mat in (
            ("shade", [(0.02, 0.0), (0.055, -0.06), (0.052, -0.063), (0.016, -0.005), (0.0, 0.0)],
             "painted_metal"),
            ("bulb", [(0.0, -0.055), (0.02, -0.05), (0.024, -0.035), (0.012, -0.01), (0.0, -0.01)],
             "bulb_glass")):
        o = lathe(part_, profile, mat, 10)
        o.location = (0, -reach - 0.01, 0.13 + rise + 0.01)
        o.rotation_euler = (math.radians(35), 0, 0)
    export("desk_lamp")


PROPS = [bunk, counter, cafe_table, meeting_table, vending_machine, server_rack, bottle, can,
         keycard, cell_door, glass_door, office_door, desk, shelving, ceiling_fan, lamp_housing,
         lamp_tube, lamp_shade, bulb, toy_bear, toy_duck, dialer_item, phone, tree, street_lamp,
         bench, planter, radiator, bucket, shelf_brackets, wall_lamp, desk_lamp]


def main():
    os.makedirs(OUT, exist_ok=True)
    only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    for build in PROPS:
        if only and build.__name__ not in only:
            continue
        reset()
        build()


main()
