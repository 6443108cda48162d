#!/usr/bin/env python3
"""Builds assets/scenes/game.json, the building, from the room plan below.

The plan is the single place to edit the level's geometry: rooms, walls with their openings,
doors, lamps and props. Gameplay objects (player rig, managers, UI, cutscenes, items) are
written here too so the whole scene stays one readable file. Run it after editing:

    tools/level/game_scene.py            # writes assets/scenes/game.json

Coordinates: metres, +Y up, north is -Z (the way a camera with no rotation looks).
Layers: 0 walls and props, 8 the player, 10 usable objects, 20 floors.
Light layers: each lamp lights only its room (ROOMS below); the level's fixed geometry is tagged
with the rooms it lies in, so a wall between two rooms takes the lamps of both and no lamp
shines through a wall. Moving things (doors, items, the enemy) take every lamp in reach.
"""
import json
import math
import os

WALL_H = 3.0
WALL_T = 0.2
FLOOR_LAYER = 20
USABLE_LAYER = 10
PLAYER_LAYER = 8

# The rooms of the plan: (x0, x1, z0, z1).
ROOMS = {
    "Cell 1": (-20, -16, -15, -10.5), "Cell 2": (-16, -12, -15, -10.5),
    "Cell 3": (-12, -8, -15, -10.5), "Cell Walkway": (-20, -8, -10.5, -8),
    "Cell Corridor": (-8, 2, -15, -8), "Main Corridor": (-20, 20, -8, -4),
    "Meeting Room": (2, 20, -15, -8), "Cafe": (-20, -10, -4, 8), "Office A": (-10, -2, -4, 3),
    "Server Room": (-10, -2, 3, 8), "Office B": (-2, 6, -4, 8), "Lobby": (6, 20, -4, 8),
    "Outside": (4, 22, 8, 24),
}


def rooms_over(x0, x1, z0, z1):
    """The rooms a footprint overlaps (touching an edge is not overlapping)."""
    return [name for name, (a, b, c, d) in ROOMS.items()
            if min(x1, b) - max(x0, a) > 1e-3 and min(z1, d) - max(z0, c) > 1e-3]


def room_at(x, z):
    rooms = rooms_over(x - 1e-3, x + 1e-3, z - 1e-3, z + 1e-3)
    assert len(rooms) == 1, "a lamp at %s, %s is in %s" % (x, z, rooms or "no room")
    return rooms[0]


def tag_rooms(objs):
    """Gives the fixed geometry of the plan the light layers of the rooms it lies in."""
    for obj in objs:
        renderer = obj.get("components", [{}])[0]
        if (renderer.get("type") != "MeshRenderer" or not renderer.get("isStatic")
                or "lightLayers" in renderer):  # tagged where it was made
            continue
        (x, _, z), (sx, _, sz) = obj["position"], obj["scale"]
        if "rotation" in obj:  # quarter turns about the vertical only: the footprint stays a box
            rx, ry, rz = obj["rotation"]
            assert rx == 0 and rz == 0 and ry % 90 == 0, obj["name"]
            if ry % 180:
                sx, sz = sz, sx
        rooms = rooms_over(x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2)
        assert rooms, "%s lies in no room" % obj["name"]
        renderer["lightLayers"] = rooms
    return objs


MAT = {k: "materials/%s.json" % k for k in [
    "concrete_floor", "institute_wall", "cell_wall", "ceiling", "wood_door", "metal_door",
    "door_frame", "lamp_glow", "table_wood", "cafe_tile", "dark_cloth", "plastic_red", "paper"]}


def box(name, center, size, material, layer=0, collider=True, static=True, rotation=None,
        extra=None, children=None):
    """A unit box scaled to `size`, drawn with `material`, solid unless told otherwise."""
    obj = {"name": name, "layer": layer, "position": [round(c, 3) for c in center],
           "scale": [round(s, 3) for s in size],
           "components": [{"type": "MeshRenderer", "mesh": "Box", "material": material,
                           "isStatic": static}]}
    if rotation:
        obj["rotation"] = rotation
    if collider:
        obj["components"].append({"type": "BoxCollider"})
    if extra:
        obj["components"] += extra
    if children:
        obj["children"] = children
    return obj


# Models from tools/models/make_models.py, each fitted to the unit box: an object's scale gives
# it its size, so a model stands where the boxes of the plan stand.
MODEL = {k: "models/%s.glb" % k for k in [
    "bunk", "counter", "cafe_table", "meeting_table", "vending_machine", "server_rack", "cell_door",
    "glass_door", "desk", "shelving", "ceiling_fan", "lamp_housing", "lamp_tube", "lamp_shade",
    "bulb", "tree", "street_lamp", "bench", "planter", "radiator", "bucket", "wall_shelf",
    "wall_lamp", "desk_lamp", "office_door"]}


def modelled(obj, model):
    """`obj` (a box of the plan) drawn as `model`; its collider, if any, stays the box."""
    obj["components"][0]["model"] = model
    return obj


def look(name, center, size, model, static=True, turn=0):
    """A model with no collider over boxes that keep theirs (see unseen); `turn` is a quarter
    turn about the vertical, `size` the model's own (before the turn)."""
    obj = {"name": name, "position": [round(c, 3) for c in center],
           "scale": [round(s, 3) for s in size],
           "components": [{"type": "MeshRenderer", "model": model, "isStatic": static}]}
    if turn:
        obj["rotation"] = [0, turn, 0]
    return obj


def solid_look(name, x, z, size, model, turn=0, y=0):
    """A model standing on the floor at (x, z) that you walk round: its box collider is the
    model's footprint."""
    obj = look(name, [x, y + size[1] / 2, z], size, model, turn=turn)
    obj["components"].append({"type": "BoxCollider"})
    return obj


def unseen(obj):
    """A box that keeps its collider but draws nothing: a look draws it."""
    obj["components"] = [c for c in obj["components"] if c["type"] != "MeshRenderer"]
    return obj


def bunk(name, x, z):
    """A cell's bunk along the cell's east wall, its head at the back wall (solid: you walk round
    it)."""
    size = [0.944, 0.75, 2.044]
    obj = look(name, [x - WALL_T / 2 - size[0] / 2, size[1] / 2, z + WALL_T / 2 + size[2] / 2],
               size, MODEL["bunk"])
    obj["components"].append({"type": "BoxCollider"})
    return obj


# The openings of the walls built so far, as (centre, size) boxes across the wall's thickness:
# each becomes a portal between the rooms on either side (visibility()).
OPENINGS = []


def wall_x(name, x0, x1, z, openings=(), material=MAT["institute_wall"]):
    """A wall along X from x0 to x1 at z; openings are (centre x, width, height)."""
    parts = wall_segments(name, x0, x1, z, openings, material)
    OPENINGS.extend(([cx, h / 2, z], [w, h, WALL_T]) for cx, w, h in openings)
    return parts


def wall_segments(name, x0, x1, z, openings, material):
    parts, cursor, n = [], x0, 0
    for cx, w, h in sorted(openings):
        a, b = cx - w / 2, cx + w / 2
        if a > cursor + 1e-3:
            parts.append(box("%s %d" % (name, n), [(cursor + a) / 2, WALL_H / 2, z],
                             [a - cursor, WALL_H, WALL_T], material)); n += 1
        if h < WALL_H:
            parts.append(box("%s %d" % (name, n), [cx, (h + WALL_H) / 2, z],
                             [w, WALL_H - h, WALL_T], material)); n += 1
        cursor = b
    if x1 > cursor + 1e-3:
        parts.append(box("%s %d" % (name, n), [(cursor + x1) / 2, WALL_H / 2, z],
                         [x1 - cursor, WALL_H, WALL_T], material))
    return parts


def wall_z(name, z0, z1, x, openings=(), material=MAT["institute_wall"]):
    """A wall along Z from z0 to z1 at x; openings are (centre z, width, height)."""
    parts = wall_segments(name, z0, z1, 0, openings, material)
    OPENINGS.extend(([x, h / 2, cz], [WALL_T, h, w]) for cz, w, h in openings)
    for p in parts:  # swap the axes of every segment
        px, py, pz = p["position"]
        sx, sy, sz = p["scale"]
        p["position"] = [x, py, px]
        p["scale"] = [sz, sy, sx]
    return parts


def room_floor(name, x0, x1, z0, z1, material=MAT["concrete_floor"]):
    return [box(name + " Floor", [(x0 + x1) / 2, -0.1, (z0 + z1) / 2], [x1 - x0, 0.2, z1 - z0],
                material, layer=FLOOR_LAYER),
            box(name + " Ceiling", [(x0 + x1) / 2, WALL_H + 0.1, (z0 + z1) / 2],
                [x1 - x0, 0.2, z1 - z0], MAT["ceiling"])]


def ceiling_lamp(name, x, z, intensity=2.0, color=(1.0, 0.82, 0.6), light_range=7.0,
                 flicker=False, also_lights=()):
    """A ceiling fixture: a panel whose tube (material slot 1) glows, a point light under it
    that lights its room and the rooms in `also_lights`. A flickering one buzzes and dims at
    random."""
    panel = modelled(box("Panel", [0, -0.005, 0], [0.8, 0.032, 0.032], MAT["door_frame"],
                         collider=False, static=not flicker), MODEL["lamp_tube"])
    panel["components"][0]["materials"] = [MAT["lamp_glow"]]
    housing = look("Housing", [0, 0.01, 0], [0.9, 0.08, 0.22], MODEL["lamp_housing"])
    lamp = {"name": name, "position": [x, WALL_H - 0.05, z], "children": [
        panel, housing,
        {"name": "Light", "position": [0, -0.3, 0], "components": [
            {"type": "Light", "lightType": "Point", "color": list(color) + [1],
             "intensity": intensity, "range": light_range,
             "lightLayers": [room_at(x, z)] + list(also_lights)}]}]}
    if flicker:
        lamp["components"] = [
            # Heard along its stretch of corridor and into the rooms beside it, gone beyond.
            {"type": "AudioSource", "clip": "sounds/lamp_buzz.ogg", "loop": True, "volume": 0.5,
             "playOnAwake": False, "minDistance": 1.5, "maxDistance": 10,
             "rolloffMode": "Linear"},
            {"type": "LightFlicker", "minIntensity": intensity * 0.25, "maxIntensity": intensity,
             "flickerRate": 0.09, "lightMesh": "./Panel"}]
    return lamp


def hinged_door(name, x, z, width=1.0, height=2.1, angle=90, locked=False, facing=0,
                material=MAT["wood_door"], model=None):
    """A door leaf on a hinge object at the opening's left edge. `facing` turns the whole
    frame (0: the opening lies along X)."""
    leaf = box("Leaf", [width / 2, height / 2, 0], [width - 0.04, height, 0.06], material,
               layer=USABLE_LAYER, static=False,
               extra=[{"type": "Door", "angle": angle, "isLocked": locked}])
    if model:
        modelled(leaf, model)
    hinge = {"name": "Hinge", "position": [-width / 2, 0, 0], "children": [leaf]}
    return {"name": name, "position": [x, 0, z], "rotation": [0, facing, 0],
            "components": [{"type": "AudioSource", "playOnAwake": False, "minDistance": 1.5,
                            "maxDistance": 25}],
            "children": [hinge]}


DESK = [1.4, 1.1, 0.71]       # the model's size, monitor included; its top is at 0.75
SHELVING = [1.0, 2.0, 0.4]
RACK = [0.715, 2.0, 1.2]


def desk(name, x, z, turn=0):
    """A desk you walk round: the collider is the desk's own box, up to its top."""
    footprint = [DESK[0], 0.75, DESK[2]] if turn % 180 == 0 else [DESK[2], 0.75, DESK[0]]
    return [unseen(box(name, [x, 0.375, z], footprint, MAT["table_wood"])),
            look(name + " Look", [x, DESK[1] / 2, z], DESK, MODEL["desk"], turn=turn)]


def office_a_dressing():
    """Office A's desks and shelving, along its walls and clear of the way from the door to the
    sentence machine and the server room."""
    return (desk("Office A Desk", -3.6, -3.45)
            + desk("Office A Desk 2", -9.55, 0.2, turn=90)
            + [solid_look("Office A Shelving", -2.3, -0.8, SHELVING, MODEL["shelving"], turn=90),
               solid_look("Office A Shelving 2", -9.7, 2.3, SHELVING, MODEL["shelving"], turn=-90)])


def server_room_dressing():
    """More racks: a row along the west wall and one across the room facing it."""
    return [solid_look("Server Rack 2", -8.8, 5.45, RACK, MODEL["server_rack"]),
            solid_look("Server Rack 3", -2.75, 6.9, RACK, MODEL["server_rack"], turn=180),
            solid_look("Server Rack 4", -2.75, 5.45, RACK, MODEL["server_rack"], turn=180)]


def office_b_dressing():
    """Office B, locked since the institute shut: desks along its walls, each where it was left,
    and shelving of binders along the west and south walls; the floor before the door stays
    clear. Few props of two models only, which the other offices draw too: the rooms behind its
    walls are drawn whenever it lies in view, so it costs the frame little."""
    inner = WALL_T / 2  # the walls' faces, in from their lines
    west, north, south = -2 + inner, -4 + inner, 8 - inner
    return (desk("Office B Desk", 0.0, north + DESK[2] / 2)
            + desk("Office B Desk 2", 4.3, north + DESK[2] / 2)
            + desk("Office B Desk 3", west + DESK[2] / 2, -1.6, turn=90)
            + desk("Office B Desk 4", 4.2, south - DESK[2] / 2, turn=180)
            + [solid_look("Office B Shelving 1", west + SHELVING[2] / 2, 1.4, SHELVING,
                          MODEL["shelving"], turn=-90)]
            + [solid_look("Office B Shelving %d" % (i + 2), x, south - SHELVING[2] / 2, SHELVING,
                          MODEL["shelving"], turn=180) for i, x in enumerate([0.2, 1.3])]
            + office_b_papers())


def office_b_papers():
    """Yellowed sheets spilled from the north-west desk across the floor, as if somebody left in a
    hurry: plain boxes of one look, one draw for them all. Turned freely, they are tagged with the room here."""
    sheets = []
    for i, (x, z, turn) in enumerate([(0.3, -2.9, 17), (0.9, -2.4, -35), (0.2, -1.9, 62),
                                      (1.4, -1.2, 8), (0.7, -0.6, -71), (2.6, 0.4, 40),
                                      (1.9, 1.3, -12)]):
        sheet = box("Office B Sheet %d" % (i + 1), [x, 0.002 + 0.001 * (i % 2), z],
                    [0.21, 0.002, 0.297], {"color": [0.5, 0.48, 0.42, 1], "roughness": 0.9},
                    collider=False, rotation=[0, turn, 0])
        sheet["components"][0]["lightLayers"] = ["Office B"]
        sheets.append(sheet)
    return sheets


BENCH = [1.8, 0.88, 0.465]
PLANTER = [0.539, 1.58, 0.442]
RADIATOR = [1.0, 0.58, 0.1]


def lobby_dressing():
    """Benches along the lobby's west wall, dry plants in its corners: clear of the way from the
    corridor to the keycard panel."""
    return [solid_look("Lobby Bench 1", 6.35, -0.5, BENCH, MODEL["bench"], turn=90),
            solid_look("Lobby Bench 2", 6.35, 3.5, BENCH, MODEL["bench"], turn=90),
            solid_look("Lobby Planter 1", 6.45, 7.5, PLANTER, MODEL["planter"]),
            solid_look("Lobby Planter 2", 19.5, 7.5, PLANTER, MODEL["planter"]),
            solid_look("Lobby Planter 3", 19.5, -3.5, PLANTER, MODEL["planter"])]


def corridor_dressing():
    """Radiators under the main corridor's north wall, between its doorways."""
    return [solid_look("Corridor Radiator %d" % (i + 1), x, -8 + WALL_T / 2 + RADIATOR[2] / 2,
                       RADIATOR, MODEL["radiator"], y=0.1)
            for i, x in enumerate([-17, -11, 5, 16])]


def cell_corridor_dressing():
    """What the institute left in the cell corridor: shelving at its north-east end, a desk against
    its east wall, away from the way between the walkway and the main corridor."""
    return ([solid_look("Cell Corridor Shelving %d" % (i + 1), x, -15 + WALL_T / 2 + SHELVING[2] / 2,
                        SHELVING, MODEL["shelving"]) for i, x in enumerate([-0.6, 0.5])]
            + desk("Cell Corridor Desk", 2 - WALL_T / 2 - DESK[2] / 2, -10.6, turn=-90))


def outside():
    """What lies beyond the lobby's glass doors: the yard at night, a path to the gate between
    trees and lamp posts, a wall round it. Seen only, never walked: nothing out there is solid."""
    ground = MAT["concrete_floor"]
    parts = [box("Yard", [13, -0.1, 16], [18, 0.2, 16], ground, collider=False),
             box("Yard Path", [13, 0.005, 14], [3, 0.02, 12], MAT["cafe_tile"], collider=False),
             box("Yard Wall", [13, 1.1, 23.8], [18, 2.2, 0.3], MAT["institute_wall"],
                 collider=False),
             box("Yard Gate Left", [11.4, 1.4, 23.6], [0.3, 2.8, 0.4], MAT["door_frame"],
                 collider=False),
             box("Yard Gate Right", [14.6, 1.4, 23.6], [0.3, 2.8, 0.4], MAT["door_frame"],
                 collider=False),
             box("Entrance Step", [13, 0.06, 8.6], [4, 0.12, 1.0], MAT["concrete_floor"],
                 collider=False),
             box("Entrance Canopy", [13, 2.95, 9.0], [4.2, 0.12, 2.0], MAT["ceiling"],
                 collider=False)]
    for i, (x, z) in enumerate([(8.0, 13.0), (18.5, 12.0), (7.0, 19.5), (19.0, 19.0)]):
        parts.append(look("Yard Tree %d" % (i + 1), [x, 2.3, z], [2.622, 4.6, 2.5],
                          MODEL["tree"], turn=90 * (i % 2)))
    for i, z in enumerate([12.5, 18.5]):
        parts.append(look("Yard Lamp Post %d" % (i + 1), [10.9, 2.0, z], [1.057, 4.0, 0.22],
                          MODEL["street_lamp"]))
    return parts


def yard_lights():
    """The lamp posts' lights: cold, over the path; they light the yard only."""
    return [{"name": "Yard Lamp %d" % (i + 1), "position": [11.7, 3.7, z], "components": [
        {"type": "Light", "lightType": "Point", "color": [0.7, 0.8, 1.0, 1], "intensity": 1.6,
         "range": 9, "lightLayers": ["Outside"]}]} for i, z in enumerate([12.5, 18.5])]


def visibility():
    """The rooms and the openings between them, for the renderer: from a room it draws only what
    it can see through the openings. A room's box reaches from under its floor to over its
    ceiling; an opening's portal joins the rooms on either side of its wall."""
    rooms = [{"name": name, "position": [(a + b) / 2, WALL_H / 2, (c + d) / 2],
              "components": [{"type": "VisibilityRoom", "size": [b - a, WALL_H + 1, d - c]}]}
             for name, (a, b, c, d) in ROOMS.items()]
    portals = []
    for (x, y, z), size in OPENINGS:
        # The rooms a step either side of the wall, across its thinnest side.
        across = [0, 0, 0]
        across[0 if size[0] < size[2] else 2] = WALL_T
        sides = [room_at(x - across[0], z - across[2]), room_at(x + across[0], z + across[2])]
        assert sides[0] != sides[1], "an opening at %s, %s leads from %s into itself" % (
            x, z, sides[0])
        portals.append({"name": "%s - %s" % tuple(sides), "position": [x, y, z],
                        "components": [{"type": "VisibilityPortal", "size": size,
                                        "roomA": "Rooms/" + sides[0],
                                        "roomB": "Rooms/" + sides[1]}]})
    return {"name": "Rooms", "children": rooms + [{"name": "Portals", "children": portals}]}


def building():
    OPENINGS.clear()
    objs = []
    # --- cell block: three cells along the north wall, a walkway in front of them ---------------
    cells_x = [(-20, -16), (-16, -12), (-12, -8)]
    # Each cell has its own floor, ceiling and back wall, so that each is lit by its own lamp.
    for i, (a, b) in enumerate(cells_x):
        objs += room_floor("Cell %d" % (i + 1), a, b, -15, -10.5)
        objs += wall_x("Cell %d North Wall" % (i + 1), a, b, -15, material=MAT["cell_wall"])
    for i, (a, b) in enumerate(cells_x):
        objs.append(bunk("Cell %d Bunk" % (i + 1), b, -15))
    objs += room_floor("Cell Walkway", -20, -8, -10.5, -8)
    objs += wall_z("Cell 1 West Wall", -15, -10.5, -20, material=MAT["cell_wall"])
    objs += wall_z("Cell Walkway West Wall", -10.5, -8, -20, material=MAT["cell_wall"])
    for i, (a, b) in enumerate(cells_x):
        objs += wall_x("Cell %d Front Wall" % (i + 1), a, b, -10.5, [((a + b) / 2, 1.0, 2.1)],
                       material=MAT["cell_wall"])
        if i > 0:
            objs += wall_z("Cell %d West Wall" % (i + 1), -15, -10.5, a, material=MAT["cell_wall"])
    objs += wall_z("Cell Block East Wall", -15, -10.5, -8, material=MAT["cell_wall"])
    objs += wall_x("Cell Walkway South Wall", -20, -8, -8, material=MAT["cell_wall"])
    # --- cell corridor, from the walkway down to the main corridor ------------------------------
    objs += room_floor("Cell Corridor", -8, 2, -15, -8)
    objs += wall_x("Cell Corridor North Wall", -8, 2, -15)
    objs += wall_z("Cell Corridor West Wall", -10.5, -8, -8, [(-9.25, 1.6, 2.4)])
    objs += wall_x("Cell Corridor South Wall", -8, 2, -8, [(-5, 2.0, 2.4)])
    objs += wall_z("Cell Corridor East Wall", -15, -8, 2)
    # --- main corridor, the spine of the floor ---------------------------------------------------
    objs += room_floor("Main Corridor", -20, 20, -8, -4)
    objs += wall_z("Main Corridor West Wall", -8, -4, -20)
    objs += wall_z("Main Corridor East Wall", -8, -4, 20)
    # north side: the cell corridor opening is in its south wall; the meeting room has a door
    objs += wall_x("Meeting Room South Wall", 2, 20, -8, [(10, 1.0, 2.1)])
    # south side: cafe (open), office A (door), office B (locked door), lobby (wide opening)
    objs += wall_x("Main Corridor South Wall", -20, 20, -4,
                   [(-15, 2.4, 2.4), (-6, 1.0, 2.1), (2, 1.0, 2.1), (13, 3.0, 2.6)])
    # --- meeting room ------------------------------------------------------------------------------
    objs += room_floor("Meeting Room", 2, 20, -15, -8)
    objs += wall_x("Meeting Room North Wall", 2, 20, -15)
    objs += wall_z("Meeting Room East Wall", -15, -8, 20)
    objs.append(unseen(box("Meeting Table", [11, 0.75, -11.5], [6, 0.08, 1.6], MAT["table_wood"])))
    for i, x in enumerate([8.5, 13.5]):
        for j, z in enumerate([-12.1, -10.9]):
            objs.append(unseen(box("Meeting Table Leg %d%d" % (i, j), [x, 0.36, z],
                                   [0.08, 0.72, 0.08], MAT["door_frame"])))
    objs.append(look("Meeting Table Look", [11, 0.395, -11.5], [6, 0.79, 1.6],
                     MODEL["meeting_table"]))
    # --- cafe --------------------------------------------------------------------------------------
    objs += room_floor("Cafe", -20, -10, -4, 8, MAT["cafe_tile"])
    objs += wall_z("Cafe West Wall", -4, 8, -20)
    objs += wall_x("Cafe South Wall", -20, -10, 8)
    objs += wall_z("Cafe East Wall", -4, 8, -10)
    objs.append(modelled(box("Cafe Counter", [-17.5, 0.55, 4.5], [4, 1.1, 0.7], MAT["table_wood"]),
                         MODEL["counter"]))
    objs.append(modelled(box("Vending Machine", [-10.5, 0.95, 6.8], [0.8, 1.9, 0.8],
                             MAT["plastic_red"]), MODEL["vending_machine"]))
    for i, (x, z) in enumerate([(-17, -1.5), (-13, -1.5), (-13, 2.0)]):
        objs.append(unseen(box("Cafe Table %d" % (i + 1), [x, 0.74, z], [1.2, 0.06, 1.2],
                               MAT["table_wood"])))
        objs.append(unseen(box("Cafe Table %d Stem" % (i + 1), [x, 0.36, z], [0.12, 0.72, 0.12],
                               MAT["door_frame"])))
        objs.append(look("Cafe Table %d Look" % (i + 1), [x, 0.385, z], [1.2, 0.77, 1.2],
                         MODEL["cafe_table"]))
    # --- office A, and the server room behind it ---------------------------------------------------
    objs += room_floor("Office A", -10, -2, -4, 3)
    objs += wall_z("Office A East Wall", -4, 3, -2)
    objs += wall_x("Server Room North Wall", -10, -2, 3, [(-6, 1.2, 2.2)])
    objs += room_floor("Server Room", -10, -2, 3, 8)
    objs += wall_x("Server Room South Wall", -10, -2, 8)
    objs += wall_z("Server Room East Wall", 3, 8, -2)
    objs.append(modelled(box("Server Rack", [-8.8, 1.0, 6.9], [0.7, 2.0, 1.2], MAT["metal_door"]),
                         MODEL["server_rack"]))
    objs.append(unseen(box("Rack Shelf", [-6.5, 1.0, 7.5], [1.6, 0.05, 0.5], MAT["metal_door"])))
    objs.append(look("Rack Shelf Look", [-6.5, 1.025 - 0.391 / 2, 7.5], [1.6, 0.391, 0.51],
                     MODEL["wall_shelf"], turn=180))
    objs.append(server_room_door())  # held shut by the sentence machine
    objs += office_a_dressing()
    objs += server_room_dressing()
    objs += lobby_dressing()
    objs += corridor_dressing()
    objs += cell_corridor_dressing()
    objs += office_b_dressing()
    objs.append(solid_look("Cell 1 Bucket", -19.65, -14.6, [0.31, 0.31, 0.31], MODEL["bucket"]))
    # --- office B (locked) and the lobby -------------------------------------------------------------
    objs += room_floor("Office B", -2, 6, -4, 8)
    objs += wall_x("Office B South Wall", -2, 6, 8)
    objs += wall_z("Office B East Wall", -4, 8, 6)
    objs += room_floor("Lobby", 6, 20, -4, 8)
    objs += wall_x("Lobby South Wall", 6, 20, 8, [(13, 3.0, 2.6)])
    objs += wall_z("Lobby East Wall", -4, 8, 20)
    for side, x in (("Left", 12.25), ("Right", 13.75)):
        objs.append(modelled(box("Exit Door " + side, [x, 1.3, 8], [1.5, 2.6, 0.06],
                                 {"color": [0.55, 0.65, 0.7, 0.5], "roughness": 0.05}),
                             MODEL["glass_door"]))
    objs += outside()
    objs.append(modelled(box("Reception Desk", [16, 0.55, 2], [3, 1.1, 0.8], MAT["table_wood"]),
                         MODEL["counter"]))
    # --- doors -----------------------------------------------------------------------------------
    objs.append(hinged_door("Cell 1 Door", -18, -10.5, angle=100, material=MAT["metal_door"],
                            model=MODEL["cell_door"]))
    objs.append(hinged_door("Cell 2 Door", -14, -10.5, angle=100, locked=True,
                            material=MAT["metal_door"], model=MODEL["cell_door"]))
    objs.append(cell_3_door())  # held shut by the word dialers beside it
    objs.append(hinged_door("Meeting Room Door", 10, -8, angle=-95))
    objs.append(hinged_door("Office A Door", -6, -4, angle=95))
    # Office B stays locked; a pane in its door shows what the institute left in there.
    objs.append(hinged_door("Office B Door", 2, -4, angle=95, locked=True,
                            model=MODEL["office_door"]))
    return tag_rooms(objs)


def label(name, text, size, color, amin, amax, omin, omax, align="Center", active=True):
    obj = {"name": name, "components": [{"type": "Label", "text": text, "fontSize": size,
           "color": color, "alignment": align, "anchorMin": amin, "anchorMax": amax,
           "offsetMin": omin, "offsetMax": omax}]}
    if not active:
        obj["active"] = False
    return obj


def ui_button(name, text, y, method, target="Game", component="GameManager"):
    rect = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": [-170, y - 34],
            "offsetMax": [170, y + 34]}
    return {"name": name, "components": [
        dict({"type": "Image", "color": [0.1, 0.1, 0.11, 0.92]}, **rect),
        dict({"type": "Button", "onClick": [{"target": target, "component": component,
                                              "method": method}]}, **rect)],
        "children": [label("Text", text, 32, [0.88, 0.88, 0.88, 1], [0, 0], [1, 1], [0, 0],
                           [0, 0])]}


def bind(target, component, method, *args):
    b = {"target": target, "component": component, "method": method}
    if args:
        b["args"] = list(args)
    return b


SOUNDS = [
    ("Pickup", "pickup.ogg", 0.8), ("Door Budge", "door_budge.ogg", 0.9),
    ("Door Open", "door_open.ogg", 0.8), ("Door Close", "door_close.ogg", 0.8),
    ("Door Shut", "door_shut.ogg", 1.0), ("Dialer Rotate", "dialer_rotate.ogg", 0.8),
    ("Dialer Insert", "dialer_insert.ogg", 0.9), ("Beep Success", "beep_success.ogg", 0.8),
    ("Cell Door", "cell_door.ogg", 1.0), ("Button Press", "button_press.wav", 0.7),
    ("Electronic Door Slide", "electronic_door_slide.ogg", 0.9),
    ("Beep Error", "beep_error.wav", 0.9),
    ("Bottle Land", "land_bottle.ogg", 1.0), ("Can Land", "land_can.ogg", 1.0),
    ("Toy Land", "land_toy.ogg", 1.0), ("Metal Land", "land_metal.ogg", 1.0),
    ("Card Land", "land_card.ogg", 0.8), ("Noise", "noise_alert.ogg", 0.6),
]


def sound_registry():
    """The named sounds, on an object that rides with the player so 2D-ish UI sounds such as
    the pick-up are heard where the player is."""
    return {"name": "Sounds", "components": [{"type": "AudioManager", "sounds": [
        {"soundName": n, "clip": "sounds/" + f, "volume": v} for n, f, v in SOUNDS]}]}


def player_rig(spawn):
    head = {"name": "Head", "position": [0, 0.7, 0], "components": [
        {"type": "Camera", "fieldOfView": 68, "nearClip": 0.03, "farClip": 40},
        {"type": "AudioListener"}],
        "children": [{"name": "View Ray", "components": [
            {"type": "RaySensor", "length": 2.2, "detectedLayers": [USABLE_LAYER],
             "blockingLayers": [0, FLOOR_LAYER],
             "onLostDetection": [bind("Game", "InteractionsManager", "LoseDetection")]}]}]}
    return {"name": "Player", "tag": "Player", "layer": PLAYER_LAYER, "position": spawn,
            "components": [
                {"type": "Rigidbody", "mass": 70, "freezeRotation": True},
                {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "friction": 0},
                {"type": "FirstPersonController", "walkSpeed": 2.2},
                {"type": "CameraLook", "sensitivity": 1},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
                {"type": "PlayerVoiceSpeaker", "voiceLines": ["sounds/player_where.ogg"]}],
            "children": [head, sound_registry()]}


def cutscenes():
    wake = {"duration": 4.3,
            "fade": [{"time": 0, "alpha": 1}, {"time": 0.6, "alpha": 1}, {"time": 2.2, "alpha": 0}],
            "transforms": [{"target": "Player/Head", "keys": [
                {"time": 0, "position": [0.55, -0.7, 0.1], "rotation": [10, 20, 78]},
                {"time": 1.6, "position": [0.5, -0.6, 0.1], "rotation": [0, 35, 70]},
                {"time": 3.2, "position": [0.1, 0.2, 0], "rotation": [-8, 5, 8]},
                {"time": 4.0, "position": [0, 0.7, 0], "rotation": [0, 0, 0]}]}],
            "signals": [{"time": 4.2, "bindings": [
                bind("Game", "PlayerManager", "ChangeState", True),
                bind("Game", "GameManager", "SetPausableState", False),
                bind("Music", "MusicFader", "Play"),
                bind("Player", "PlayerVoiceSpeaker", "Speak")]}]}
    # From the panel beside them the doors are seen edge on: a blink to black takes the player
    # to stand before the doorway, facing out, and the doors open on the dawn from there.
    finale = {"duration": 7.0,
              "transforms": [
                  {"target": "Level/Exit Door Left", "keys": [
                      {"time": 0.9, "position": [12.25, 1.3, 8]},
                      {"time": 2.9, "position": [10.8, 1.3, 8]}]},
                  {"target": "Level/Exit Door Right", "keys": [
                      {"time": 0.9, "position": [13.75, 1.3, 8]},
                      {"time": 2.9, "position": [15.2, 1.3, 8]}]}],
              "sounds": [{"time": 0.9, "clip": "sounds/electronic_door_slide.ogg",
                          "source": "Player", "volume": 0.9},
                         {"time": 1.4, "clip": "sounds/finale_light.ogg", "source": "Player"}],
              "activations": [{"target": "Daylight", "start": 1.4, "end": 7.0},
                              {"target": "HUD/Escaped", "start": 3.4, "end": 7.0}],
              "fade": [{"time": 0, "alpha": 0}, {"time": 0.3, "alpha": 1}, {"time": 0.45, "alpha": 1},
                       {"time": 0.9, "alpha": 0}, {"time": 5.5, "alpha": 0}, {"time": 6.8, "alpha": 1}],
              "signals": [
                  {"time": 0.1, "bindings": [bind("Game", "PlayerManager", "ChangeState", False),
                                             bind("Game", "GameManager", "SetPausableState", True),
                                             bind("Music", "MusicFader", "Stop")]},
                  # Faded out, the music stops: the finale owns it from here, so a search that
                  # ends meanwhile, fading the music back in, brings back nothing.
                  {"time": 0.9, "bindings": [bind("Music", "AudioSource", "Stop")]},
                  {"time": 0.4, "bindings": [bind("Game", "PlayerManager", "ChangeToPosition",
                                                  {"object": "Cutscenes/Finale/Viewpoint"}),
                                             bind("Player", "CameraLook", "FaceTowards",
                                                  {"object": "Cutscenes/Finale/Doorway"})]},
                  {"time": 7.0, "bindings": [bind("Game", "GameManager", "QuitToMainMenu")]}]}
    kill = {"duration": 4.3,
            "sounds": [{"time": 0.1, "clip": "sounds/sting_kill.ogg", "source": "Player"}],
            "fade": [{"time": 0, "alpha": 0}, {"time": 2.2, "alpha": 0}, {"time": 2.5, "alpha": 1}],
            "signals": [
                {"time": 0, "bindings": [bind("Game", "PlayerManager", "ChangeState", False),
                                         bind("Game", "GameManager", "SetPausableState", True),
                                         bind("Player", "CameraLook", "FaceTowards",
                                              {"object": "Morvane/Eyes"}),
                                         bind("Morvane/Body", "SkinnedAnimator", "PlayCapture"),
                                         bind("Haptics/Caught", "HapticPulse", "Play")]},
                # The sting cuts short whatever line Morvane was saying as it grabbed.
                {"time": 0.1, "bindings": [bind("Stings/Caught", "ScreenSting", "Play"),
                                           bind("Morvane", "VoiceSpeaker", "StopSpeaking")]},
                # The day counted down shows on the day card over the black; the last one,
                # "Game Over", is held there a moment before the menu.
                {"time": 2.5, "bindings": [bind("Game", "GameManager", "UpdateRemainingDays")]},
                {"time": 4.0, "bindings": [bind("Game", "GameManager", "GameOver")]},
                {"time": 4.1, "bindings": [bind("Game", "PlayerManager", "TeleportToSpawnRoom")]},
                {"time": 4.2, "bindings": [bind("Morvane", "NavAgent", "Warp", MORVANE_START),
                                           bind("Morvane/Body", "SkinnedAnimator", "EndCapture"),
                                           bind("Morvane", "EnemyAi", "ReEnable")]},
                {"time": 4.3, "bindings": [bind("Cutscenes/Wake Up", "CutscenePlayer", "Play")]}]}

    def apparition(n, figure):
        return {"duration": 1.6, "activations": [{"target": figure, "start": 0.15, "end": 1.3}],
                "sounds": [{"time": 0.15, "clip": "sounds/sting_apparition.ogg",
                            "source": "Player", "volume": 0.8}],
                "signals": [{"time": 0.15,
                             "bindings": [bind("Stings/Sighting", "ScreenSting", "Play")]}]}

    # The wake-up, the kill and the finale own the screen: the HUD and the touch controls give
    # way until they end. A sighting of Morvane leaves the player playing.
    def owning(timeline):
        return {"type": "CutscenePlayer", "timeline": timeline, "ownsScreen": True}

    return {"name": "Cutscenes", "children": [
        {"name": "Wake Up", "components": [owning(wake)]},
        {"name": "Kill", "components": [owning(kill)]},
        {"name": "Finale", "components": [owning(finale)],
         "children": [{"name": "Doorway", "position": [13, 1.4, 8]},
                      {"name": "Viewpoint", "position": [13, 0.9, 5.2], "rotation": [0, 180, 0]}]},
        {"name": "Morvane 1", "components": [{"type": "CutscenePlayer",
                                               "timeline": apparition(1, "Apparitions/Figure 1")}]},
        {"name": "Morvane 2", "components": [{"type": "CutscenePlayer",
                                               "timeline": apparition(2, "Apparitions/Figure 2")}]}]}


def apparition_triggers():
    """Crossing these in the corridors may show Morvane at the far end for a moment: one
    sighting at a time, and a rest after it, so the two zones on the way out of the cell block
    give one shriek, not two."""
    def zone(name, pos, size):
        return {"name": name, "position": pos, "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": size},
            {"type": "TriggerVolume", "tagFilter": ["Player"],
             "onTriggerEnter": [bind("Apparition Triggers", "ApparitionGate", "Pass")]}]}
    return {"name": "Apparition Triggers", "components": [
        {"type": "ApparitionGate", "rest": 15,
         "onPass": [bind("Game", "GameManager", "PlayMorvaneScene")]}], "children": [
        zone("Cell Corridor Zone", [-5, 1.2, -9.2], [3.0, 2.4, 0.6]),
        zone("Corridor Zone", [-12, 1.2, -6], [0.6, 2.4, 4.0])]}


def apparitions():
    def figure(name, pos, facing):
        body = {"name": "Figure", "components": [
            {"type": "MeshRenderer", "model": MORVANE_MODEL}, {"type": "SkinnedAnimator"}]}
        return {"name": name, "active": False, "position": pos, "rotation": [0, facing, 0],
                "children": [body]}
    return {"name": "Apparitions", "children": [
        figure("Figure 1", [-5, 0, -14.3], 0),
        figure("Figure 2", [-19.3, 0, -9], 90)]}


def ui():
    # "You escaped." shows while the finale hides the rest of the HUD: a canvas of its own.
    escaped = label("Escaped", "You escaped.", 64, [1, 1, 1, 1], [0.5, 0.5], [0.5, 0.5],
                    [-400, -60], [400, 40], active=False)
    escaped["components"].insert(0, {"type": "Canvas", "sortOrder": 1})
    # The days left, large over the black of a wake-up and of a capture (when the HUD with its
    # corner line is hidden): the player learns what the count is and sees it fall.
    day_card = label("Day Card", "", 56, [0.8, 0.78, 0.72, 1], [0.5, 0.5], [0.5, 0.5],
                     [-420, -110], [420, -30])
    day_card["components"] = [{"type": "Canvas", "sortOrder": 2}] + day_card["components"] + [
        {"type": "TitleCard", "source": "HUD/Days", "fadeIn": 0.5, "hold": 1.6, "fadeOut": 0.8}]
    # The prompt on a dark plate as wide as its text, so it reads over whatever it names.
    # At 30 it keeps 12 points on a phone held upright, where the UI is laid out by the width.
    prompt = label("Prompt", "", 30, [1, 1, 1, 1], [0.5, 0.5], [0.5, 0.5], [-220, 34], [220, 72])
    prompt["components"] = [dict({"type": "Image", "enabled": False, "color": [0, 0, 0, 0.5]},
                                 **{k: prompt["components"][0][k] for k in
                                    ("anchorMin", "anchorMax", "offsetMin", "offsetMax")})
                            ] + prompt["components"] + [{"type": "TextBacking"}]
    hud = {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 0,
                                          "hideInCutscenes": True}], "children": [
        # Read at a glance in the corner of a phone's screen, held either way.
        label("Days", "3 days remaining", 34, [0.8, 0.78, 0.72, 1], [0, 0], [0, 0], [28, 16],
              [480, 64], "Left"),
        prompt,
        escaped,
        # A dot a phone's screen still shows (3 pixels at 390 high), not a speck to hunt for.
        {"name": "Crosshair", "components": [{"type": "Image", "color": [1, 1, 1, 0.5],
            "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": [-3, -3],
            "offsetMax": [3, 3]}]}]}
    pause = {"name": "Pause Screen", "components": [{"type": "Canvas", "sortOrder": 10,
                                                      "enabled": False}], "children": [
        {"name": "Dim", "components": [{"type": "Image", "color": [0, 0, 0, 0.7],
            "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]}]},
        label("Title", "Paused", 64, [0.85, 0.82, 0.76, 1], [0.5, 0.5], [0.5, 0.5], [-300, -210],
              [300, -130]),
        ui_button("Resume Button", "Resume", -20, "PauseResumeGame"),
        ui_button("Settings Button", "Settings", 80, "Open", "Settings", "SettingsMenu"),
        ui_button("Quit Button", "Quit to menu", 180, "QuitToMainMenu")]}
    # From the pause screen the settings lie over the paused game, see-through, with the pause
    # screen stepped aside: a change of brightness or graphics shows on the building itself.
    settings = {"template": "templates/ui/settings_panel.json", "name": "Settings", "set": [
        {"type": "SettingsMenu", "hideWhileOpen": [
            "Pause Screen/" + name for name in ("Dim", "Title", "Resume Button",
                                                "Settings Button", "Quit Button")]},
        {"object": "./Panel", "type": "Image", "color": [0.02, 0.02, 0.025, 0.5]}]}
    return [hud, day_card, pause, settings, notes_screen()]


def place(template, name, pos, rotation=(0, 0, 0), **fields):
    obj = {"template": "templates/items/%s.json" % template, "name": name, "position": pos,
           "rotation": list(rotation)}
    if fields:
        obj["set"] = [dict({"type": "Item"}, **fields)]
    return obj


def haptics():
    """The vibrations: being caught, and a noise that Morvane heard and goes to."""
    return {"name": "Haptics", "children": [
        {"name": "Caught", "components": [{"type": "HapticPulse", "strength": 1, "seconds": 0.7}]},
        {"name": "Heard", "components": [{"type": "HapticPulse", "strength": 0.45,
                                          "seconds": 0.25}]}]}


def stings():
    """The screen's jolt that goes with a sting's sound: being caught, a sighting of Morvane."""
    return {"name": "Stings", "children": [
        {"name": "Caught", "components": [{"type": "ScreenSting", "strength": 1, "seconds": 1.2}]},
        {"name": "Sighting", "components": [{"type": "ScreenSting", "strength": 0.6,
                                             "seconds": 0.7}]}]}


def items():
    return {"name": "Items", "children": [
        place("can", "Cell Can", [-18.4, 0.06, -12.4], itemName="Can"),
        place("can", "Can", [-13.2, 0.84, -1.3], itemName="Can"),
        place("bottle", "Bottle", [-16.8, 0.9, -1.7], itemName="Bottle"),
        place("bottle", "Bottle 2", [-12.8, 0.9, 2.2], itemName="Bottle"),
        place("can", "Can 2", [-16, 0.06, 0.5], itemName="Can"),
        place("dialer", "Dialer", [-17.8, 0.03, 5.3], itemName="Dialer"),
        place("toy", "Toy", [-6, 0.08, -12.5], itemName="Toy"),
        place("keycard", "Keycard", [-6.5, 1.04, 7.5], (0, 30, 0), itemName="Keycard"),
    ]}


NOTES = [  # (name, picture, where, rotation)
    ("Day One", "day_one", [-17.6, 1.45, -14.88], [0, 0, 0]),
    ("Motto", "motto", [10.2, 0.795, -11.6], [-90, 12, 0]),
    ("Spare Parts", "spare_parts", [12.1, 0.795, -11.3], [-90, -20, 0]),
    ("Server Room", "server_room", [-10.8, 0.01, -13.5], [-90, 40, 0]),
    ("Keycards", "keycards", [2.3, 0.01, -4.35], [-90, 5, 0]),
]


def notes():
    """The readable notes lying in the building."""
    return {"name": "Notes", "children": [
        modelled(box("Note " + name, pos, [0.21, 0.28, 0.004], MAT["paper"], layer=USABLE_LAYER,
                     static=False, rotation=rot,
                     extra=[{"type": "Outline", "enabled": False},
                            {"type": "Note", "noteName": name}]),
                 "models/note_%s.glb" % picture)  # the page it shows, on paper
        for name, picture, pos, rot in NOTES]}


def notes_screen():
    full = {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]}
    pictures = [{"name": "Picture " + name, "components": [
        {"type": "Image", "enabled": False, "texture": "textures/notes/%s.png" % file,
         "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": [-232, -320],
         "offsetMax": [232, 260]},  # 4:5 like the pictures, clear of the Close button
        {"type": "UiNote", "noteName": name}]} for name, file, _, _ in NOTES]
    # 74 reference pixels high: 40 of a phone's points held sideways, a finger's width.
    close_rect = {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "offsetMin": [-130, -94],
                  "offsetMax": [130, -20]}
    close = {"name": "Close Button", "components": [
        dict({"type": "Image", "color": [0.1, 0.1, 0.11, 0.92]}, **close_rect),
        dict({"type": "Button", "key": "Escape",  # and a phone's back key
              "onClick": [bind("Game", "NotesManager", "Close")]}, **close_rect)],
        "children": [label("Text", "Close", 32, [0.88, 0.88, 0.88, 1], [0, 0], [1, 1], [0, 0],
                           [0, 0])]}
    return {"name": "Notes Screen", "components": [{"type": "Canvas", "sortOrder": 20,
                                                     "enabled": False}],
            "children": [{"name": "Dim", "components": [dict({"type": "Image",
                                                               "color": [0, 0, 0, 0.85]}, **full)]}]
            + pictures + [close]}


def exit_panel():
    return box("Keycard Panel", [15.3, 1.3, 7.86], [0.22, 0.3, 0.06], MAT["metal_door"],
               layer=USABLE_LAYER, static=False,
               extra=[{"type": "Outline", "enabled": False},
                      {"type": "KeycardPanel", "finaleDirector": "Cutscenes/Finale"}],
               # The reader's green light on the panel's face (the room side, -Z), so the panel
               # shows as a reader and not as a dark patch on the lobby's wall.
               children=[box("Reader Light", [0, 0.3, -0.6], [0.5, 0.1, 0.4],
                             {"color": [0.1, 0.3, 0.1, 1], "emissionColor": [0.2, 1, 0.3, 1],
                              "emissionIntensity": 1.5, "keywords": ["_EMISSION"]},
                             collider=False, static=False)])


def scenery_in_motion():
    # The fan's model reaches from its blades up to the canopy on the ceiling.
    fan_look = look("Fan", [0, 3.0 - 0.18 - 2.75, 0], [1.36, 0.36, 1.36], MODEL["ceiling_fan"],
                    static=False)
    fan = {"name": "Ceiling Fan", "position": [11, 2.75, -11.5], "components": [
        {"type": "RotateObject", "rotationSpeed": 140, "vectorAxis": [0, 1, 0]},
        # Heard over the meeting room and at its door, not down the corridor.
        {"type": "AudioSource", "clip": "sounds/fan_hum.ogg", "loop": True, "volume": 0.45,
         "minDistance": 1.5, "maxDistance": 10, "rolloffMode": "Linear"}],
        "children": [fan_look]}
    lamp_light = {"name": "Light", "position": [0, -1.1, 0], "components": [
        {"type": "Light", "lightType": "Point", "color": [1, 0.8, 0.55, 1], "intensity": 1.6,
         "range": 6, "lightLayers": ["Main Corridor"]}]}
    swinging = {"name": "Swinging Lamp", "position": [2, 3.0, -6], "components": [
        {"type": "ObjectRotate", "endAngles": [0, 0, 22], "speed": 0.35}], "children": [
        box("Cord", [0, -0.45, 0], [0.02, 0.9, 0.02], MAT["door_frame"], collider=False,
            static=False),
        look("Shade", [0, -0.99, 0], [0.35, 0.205, 0.35], MODEL["lamp_shade"], static=False),
        look("Bulb", [0, -1.08, 0], [0.064, 0.155, 0.064], MODEL["bulb"], static=False),
        lamp_light]}
    return {"name": "Moving Scenery", "children": [fan, swinging]}


def room_tone():
    """The building's air, the same in every room and under everything else: what is heard in
    the silence of the wake-up and between the lamps, never nothing."""
    return {"name": "Room Tone", "components": [
        {"type": "AudioSource", "clip": "sounds/room_tone.ogg", "loop": True, "volume": 0.2,
         "spatialBlend": 0, "playOnAwake": True}]}


def music():
    return {"name": "Music", "components": [
        {"type": "AudioSource", "clip": "sounds/music_ambient.ogg", "loop": True, "volume": 0,
         "spatialBlend": 0, "playOnAwake": True, "ignorePause": False},
        {"type": "MusicFader", "maxVolume": 0.35, "minVolume": 0, "increaseVolumeRate": 0.02,
         "decreaseVolumeRate": 0.05}]}


def meeting_room_trigger():
    """The meeting room is dark until the player steps through its door."""
    return {"name": "Meeting Room Lights Trigger", "position": [10, 1.2, -9], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2.4, 1.4]},
        {"type": "TriggerLights", "switchOn": True,
         "_lights": ["Lamps/Meeting Room Lamp/Light", "Lamps/Meeting Room Lamp 2/Light"]}]}


def toys():
    """Where the toy spawner may leave toys, room by room."""
    def points(name, spots):
        return {"name": name, "children": [
            {"name": "Point %d" % (i + 1), "position": p, "components": [{"type": "SpawnPoint"}]}
            for i, p in enumerate(spots)]}
    return {"name": "Toy Spawn Points", "components": [
        {"type": "ToySpawner", "corridorParent": "./Corridor", "meetingRoomParent": "./Meeting Room",
         "cafeParent": "./Cafe", "officeParent": "./Office",
         "toyTemplates": ["templates/items/toy.json", "templates/items/toy_duck.json"],
         "toysSpawnedCorridor": 3, "toysSpawnedMeetingRoom": 1, "toysSpawneCafe": 1,
         "toysSpawnedOffice": 1}],
        "children": [
            points("Corridor", [[-12, 0.085, -5.2], [-2, 0.085, -7.1], [6, 0.085, -5.0], [15, 0.085, -6.6]]),
            points("Meeting Room", [[5, 0.085, -13.5], [17, 0.085, -9.5]]),
            points("Cafe", [[-11.2, 0.085, 0.5], [-18.5, 0.085, 2.0]]),
            points("Office", [[-8.5, 0.085, -2.5], [-3, 0.085, 1.5]])]}


def managers():
    return {"name": "Game", "components": [
        {"type": "GameManager", "pauseCanvas": "Pause Screen", "wakeUpCutscene": "Cutscenes/Wake Up",
         "morvaneCutscenes": ["Cutscenes/Morvane 1", "Cutscenes/Morvane 2"],
         "daysRemainingText": "HUD/Days", "days": 3},
        {"type": "PlayerManager", "player": "Player", "playerSpawnPoint": "Spawn Point"},
        {"type": "InteractionsManager", "interactText": "HUD/Prompt"},
        {"type": "DropButton"},
        {"type": "NotesManager", "canvas": "Notes Screen",
         "uiNotes": ["Notes Screen/Picture " + name for name, _, _, _ in NOTES]}]}


# --- the word-dialer machine beside Cell 3 -----------------------------------------------------
DIALER_WORDS = ["Encuentra", "en", "abismo", "tu", "lecci\u00f3n", "el"]  # round each drum
DIALER_TARGETS = ["Encuentra", "tu", "lecci\u00f3n", "en", "el", "abismo"]  # left to right
DIALER_STARTS = [4, 0, 1, 5, 2, 3]  # none shows its target when the game starts
MISSING_DIALER = 3  # the fourth, found behind the cafe counter
# Cell 3's front wall and Cell 2's beside it, walkway side, west of Cell 3's door.
DIALER_MACHINE_AT = [-12.0, 0, -10.3]
DIALER_PITCH = 0.42   # wide enough for "Encuentra" in letters that read from a step back
DRUM_LENGTH = 0.39
DRUM_APOTHEM = 0.095  # axis to face: each face is 2 tan 30 times this tall
DIALER_WORD_SIZE = 0.08
DIALER_Z = 0.165      # clear of the housing's face at any turn


# The reading lamps over the puzzles (sizes of their models; the wall lamp's bulb hangs at the end
# of its arm, WALL_LAMP_REACH out from the wall, 0.1 under the arm's pivot).
WALL_LAMP = [0.12, 0.259, 0.599]
WALL_LAMP_REACH = 0.55
DESK_LAMP = [0.114, 0.271, 0.386]


def dialer_x(i):
    return (i - (len(DIALER_TARGETS) - 1) / 2) * DIALER_PITCH


def sliding_door(name, frame_at, closed_at, size, material=MAT["metal_door"]):
    """A door leaf that a puzzle slides along its frame's local X or Y; the leaf carries the
    source its slide sounds on."""
    leaf = box("Door", closed_at, size, material, static=False,
               extra=[{"type": "AudioSource", "playOnAwake": False, "minDistance": 1.5,
                       "maxDistance": 25}])
    return {"name": name, "position": frame_at, "children": [leaf]}


def cell_3_door():
    # Closed at local X 2.36 (world -10, the doorway); the machine slides it to 3.36, into the wall.
    return sliding_door("Cell 3 Door", [-12.36, 0, -10.5], [2.36, 1.05, 0], [0.98, 2.1, 0.08])


def dialer(i):
    """One drum: a six-sided prism turning about its X axis with a word on each face. Face k
    faces the front (+Z) when the drum is turned by -60 k degrees about X, as a dialer showing
    word k starts, and each turn (60 degrees about -X) brings the next word round."""
    across = 4 * DRUM_APOTHEM / 3 ** 0.5  # the prism's unit size, corner to corner
    drum = box("Drum", [0, 0, 0], [across, DRUM_LENGTH, across],
               {"color": [0.8, 0.74, 0.6, 1], "roughness": 0.6}, collider=False, static=False,
               rotation=[0, 0, 90])
    drum["components"][0]["mesh"] = "HexPrism"
    faces = []
    for k, word in enumerate(DIALER_WORDS):
        a = math.radians(60 * k)
        r = DRUM_APOTHEM + 0.001
        faces.append({"name": "Face %d" % k, "position": [0, round(-r * math.sin(a), 4),
                                                          round(r * math.cos(a), 4)],
                      "rotation": [60 * k, 0, 0], "components": [
                          {"type": "WorldText", "text": word, "size": DIALER_WORD_SIZE,
                           "color": [0.07, 0.06, 0.05, 1], "maxWidth": DRUM_LENGTH - 0.03}]})
    start = DIALER_STARTS[i]
    return {"name": "Dialer %d" % (i + 1), "layer": USABLE_LAYER,
            "active": i != MISSING_DIALER,
            "position": [round(dialer_x(i), 3), 1.3, DIALER_Z], "rotation": [-60 * start, 0, 0],
            "components": [
                {"type": "BoxCollider", "size": [DRUM_LENGTH, 0.22, 0.22]},
                {"type": "AudioSource", "playOnAwake": False, "minDistance": 1, "maxDistance": 15},
                {"type": "Outline", "enabled": False},
                {"type": "Dialer", "targetWord": DIALER_TARGETS[i], "index": start}],
            "children": [drum] + faces}


def dialer_machine():
    slot_x = round(dialer_x(MISSING_DIALER), 3)
    slot = {"name": "Insertion Point", "layer": USABLE_LAYER, "position": [slot_x, 1.3, 0.1],
            "components": [
                {"type": "BoxCollider", "size": [DRUM_LENGTH, 0.22, 0.12]},
                {"type": "AudioSource", "playOnAwake": False, "minDistance": 1, "maxDistance": 15},
                {"type": "Outline", "enabled": True},  # marks the empty slot until it is filled
                {"type": "DialerInsertionPoint"}],
            "children": [box("Socket", [0, 0, -0.03], [DRUM_LENGTH + 0.02, 0.23, 0.04],
                             {"color": [0.05, 0.05, 0.05, 1]}, collider=False, static=False)]}
    bulb = box("Bulb", [0, 1.78, 0.07], [0.12, 0.12, 0.12],
               {"color": [0.35, 0.3, 0.2, 1], "emissionColor": [1, 0.75, 0.35, 1],
                "emissionIntensity": 2.5, "keywords": ["_EMISSION"]},
               collider=False, static=False)
    bulb["components"][0]["mesh"] = "Sphere"
    width = DIALER_PITCH * len(DIALER_TARGETS) + 0.1
    housing = box("Housing", [0, 1.45, 0], [width, 0.7, 0.1], MAT["metal_door"])
    # A caged bulb on a bracket over the machine, so the drums' words read in the walkway's gloom;
    # its light sits in the bulb and lights the walkway side only. The bracket's plate is on the
    # wall above the success bulb, its arm reaching out past the drums.
    lamp_at = [0, 1.97, -0.1 + WALL_LAMP_REACH]
    lamp = {"name": "Lamp", "position": lamp_at, "children": [
        look("Fixture", [0, -0.039, -0.25], WALL_LAMP, MODEL["wall_lamp"]),
        {"name": "Light", "position": [0, -0.1, 0], "components": [
            {"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.65, 1], "intensity": 1.4,
             "range": 2.2, "lightLayers": ["Cell Walkway"]}]}]}
    return {"name": "Word Dialer", "position": DIALER_MACHINE_AT, "components": [
        {"type": "WordDialer",
         "dialers": ["./Dialer %d" % (i + 1) for i in range(len(DIALER_TARGETS))],
         "insertionPointHighlight": "./Insertion Point",
         "disabledDialer": "./Dialer %d" % (MISSING_DIALER + 1),
         "insertionPointObject": "./Insertion Point",
         "lightBulbRenderer": "./Bulb",
         "door": "Level/Cell 3 Door/Door"}],
        "children": [housing, bulb, slot, lamp] + [dialer(i) for i in range(len(DIALER_TARGETS))]}


# --- the sentence machine in Office A, before the server-room door -------------------------------
SENTENCE_WORDS = ["THE", "ABYSS", "NEVER", "FORGETS", "YOU", "LOOKS", "BACK", "ME"]
CORRECT_SENTENCE = ["THE", "ABYSS", "NEVER", "FORGETS", "YOU"]
KEY_LAYOUT = ["NEVER", "ME", "THE", "LOOKS", "YOU", "ABYSS", "BACK", "FORGETS"]  # rows, as seen
SENTENCE_MACHINE_AT = [-7.7, 0, 2.88]  # against the wall west of the server-room door, facing north


def server_room_door():
    # Closed at local Y -1.128 (world 1.1); the machine lifts it to 1.072, up into the wall.
    return sliding_door("Server Room Door", [-6, 2.228, 3], [0, -1.128, 0], [1.2, 2.2, 0.1])


KEY_PITCH = 0.27
WORD_CAP = [0.24, 0.03, 0.1]    # across, out of the panel, up
ACTION_CAP = [0.24, 0.03, 0.1]


def machine_key(name, at, kind, rest, text, **fields):
    """A key on the machine's face: its local +Y points out of the panel and its cap (first child)
    rests at `rest` along it. The cap carries its body and the word printed on it, so the word
    goes down with the cap."""
    word_key = kind == "WordButton"
    size = WORD_CAP if word_key else ACTION_CAP
    body = box("Body", [0, 0, 0], size,
               {"color": [0.75, 0.72, 0.66, 1]} if word_key else {"color": [0.55, 0.12, 0.1, 1]},
               collider=False, static=False)
    # On the cap's face, upright to the player in front of the machine: the text's +Z out along
    # the key's +Y, its up along the key's +Z (the world's up).
    printed = {"name": "Text", "position": [0, size[1] / 2 + 0.001, 0], "rotation": [-90, 180, 0],
               "components": [{"type": "WorldText", "text": text, "size": 0.05,
                               "color": [0.06, 0.05, 0.05, 1] if word_key
                               else [0.95, 0.9, 0.85, 1],
                               "maxWidth": size[0] - 0.03}]}
    cap = {"name": "Cap", "position": [0, rest, 0], "children": [body, printed]}
    return {"name": name, "layer": USABLE_LAYER, "position": at, "rotation": [-90, 0, 0],
            "components": [
                {"type": "BoxCollider", "center": [0, rest, 0],
                 "size": [size[0], 0.05, size[2]]},
                {"type": "AudioSource", "playOnAwake": False, "minDistance": 1, "maxDistance": 12},
                {"type": "Outline", "enabled": False},
                dict({"type": kind}, **fields)],
            "children": [cap]}


def sentence_machine():
    keys = []
    # Two rows of four, left to right as the player facing the machine sees them (its face looks
    # along -Z, so the player's right is the machine's -X), in an order that does not spell out
    # the answer; the origin sits behind the face.
    for word in SENTENCE_WORDS:
        i = KEY_LAYOUT.index(word)
        x, y = (1.5 - i % 4) * KEY_PITCH, 1.5 - 0.2 * (i // 4)
        keys.append(machine_key(word + " Button", [round(x, 3), y, 0.1], "WordButton", 0.157,
                                word, word=word))
    keys.append(machine_key("DEL Button", [0.2, 1.1, 0.03], "ActionButton", 0.084, "DEL",
                            isForward=False))
    keys.append(machine_key("ENTER Button", [-0.2, 1.1, 0.03], "ActionButton", 0.084, "ENTER",
                            isForward=True))
    noise = {"name": "Noise", "position": [0, 1.2, -0.3], "components": [
        {"type": "RangeSensor", "radius": 0, "detectedLayers": [9]},
        {"type": "NoiseMaker", "speedRate": 0.6, "maxRange": 16, "duration": 3,
         "audioClipName": "Noise"}]}
    # A gooseneck lamp standing on the console and bent out over the keys, so their words read in
    # the office's gloom; its light sits in the bulb under the shade.
    lamp = {"name": "Lamp", "position": [0, 1.6, 0.02], "rotation": [0, 180, 0], "children": [
        look("Fixture", [0, DESK_LAMP[1] / 2, 0.133], DESK_LAMP, MODEL["desk_lamp"]),
        {"name": "Light", "position": [0, 0.233, 0.291], "components": [
            {"type": "Light", "lightType": "Point", "color": [0.85, 0.9, 1, 1], "intensity": 0.5,
             "range": 1.6, "lightLayers": ["Office A"]}]}]}
    return {"name": "Sentence Machine", "position": SENTENCE_MACHINE_AT, "components": [
        {"type": "AudioSource", "playOnAwake": False, "minDistance": 1.5, "maxDistance": 20},
        {"type": "SentenceMachine", "correctSentence": CORRECT_SENTENCE,
         "door": "Level/Server Room Door/Door", "displayText": "Sentence Display/Text"}],
        "children": [box("Console", [0, 0.8, 0.02], [4 * KEY_PITCH + 0.12, 1.6, 0.16],
                         MAT["metal_door"]), noise, lamp] + keys}


def sentence_display():
    """The machine's display, a panel on screen near the top (clear of the days and the touch
    controls), shown while the player is at the machine: stepping up to it shows it for a minute,
    leaving Office A hides it. Two lines hold the longest sentence the machine takes."""
    panel = {"name": "Sentence Display", "active": False, "components": [
        {"type": "Canvas", "sortOrder": 5, "hideInCutscenes": True}], "children": [
        {"name": "Backing", "components": [{"type": "Image", "color": [0.02, 0.04, 0.03, 0.85],
            "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "offsetMin": [-340, 76],
            "offsetMax": [340, 176]}]},
        label("Text", "Correct sentence required!", 30, [0.35, 1, 0.55, 1], [0.5, 0], [0.5, 0],
              [-325, 82], [325, 170])]}
    show = {"duration": 60, "activations": [{"target": "Sentence Display", "start": 0, "end": 60}]}
    hide = {"duration": 0.05, "activations": [{"target": "Sentence Display", "start": 0, "end": 0}]}
    zone = {"name": "Sentence Machine Zone", "position": [-7.7, 1.0, 2.0], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [2.2, 2.0, 1.4]},
        {"type": "TriggerVolume", "tagFilter": ["Player"],
         "onTriggerEnter": [bind("Sentence Display Show", "CutscenePlayer", "Play")]}]}
    leave = {"name": "Office A Doorway Zone", "position": [-6, 1.0, -4], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 2.0, 0.6]},
        {"type": "TriggerVolume", "tagFilter": ["Player"],
         "onTriggerEnter": [bind("Sentence Display Show", "CutscenePlayer", "Stop"),
                            bind("Sentence Display Hide", "CutscenePlayer", "Play")]}]}
    return [panel, zone, leave,
            {"name": "Sentence Display Show", "components": [{"type": "CutscenePlayer",
                                                               "timeline": show}]},
            {"name": "Sentence Display Hide", "components": [{"type": "CutscenePlayer",
                                                               "timeline": hide}]}]


ENEMY_LAYER = 9
MORVANE_START = [15, 0, -11.5]
# The patrol loop: meeting room, main corridor, cell corridor, cafe, and back along the corridor.
PATROL = [("Meeting Room", [15, 0, -11.5], 2), ("Meeting Room Door", [10, 0, -9.2], 0),
          ("Corridor East", [10, 0, -6], 0), ("Corridor Middle", [-5, 0, -6], 0),
          ("Cell Corridor", [-4, 0, -11.5], 3), ("Corridor West", [-15, 0, -6], 0),
          ("Cafe", [-15, 0, 1], 3), ("Corridor Return", [-15, 0, -6], 0),
          ("Corridor Lobby", [13, 0, -6], 2)]
# Speeds in m/s: the player walks at 2.2, so a chased player who keeps going gains ground and
# can break the line of sight; one who stands, or is cornered, is caught.
MORVANE_WALK, MORVANE_HURRY, MORVANE_RUN = 1.6, 1.9, 2.05
MORVANE_GIVE_UP = 4  # seconds out of sight before a chase turns into a search
MORVANE_HEARING = 7  # metres: it hears the player within this, walls or not
MORVANE_STEPS_FULL = 3  # metres within which its steps do not grow louder
# Skinned and animated by tools/models/make_morvane.py, at its real size, feet at the origin.
MORVANE_MODEL = "models/morvane.glb"
MORVANE_STRIDE = 0.8  # metres a step of the walk and run clips


def morvane():
    """Morvane: a tall figure in a stained lab coat that walks the halls. Its behaviour trees decide
    what it does in each state; EnemyAi switches between them. It sees with its Eyes (a cone of
    view that walls and closed doors cut), hears noises, and captures at arm's length."""
    me = "Morvane"
    agent = lambda method, *args: bind(me, "NavAgent", method, *args)
    ai = lambda method, *args: bind(me, "EnemyAi", method, *args)
    sight = lambda method, *args: bind(me + "/Eyes", "SightSensor", method, *args)
    act = lambda call, seconds=0: {"kind": "action", "call": call, "seconds": seconds}
    check = lambda call: {"kind": "condition", "call": call}
    arrive = {"kind": "waitUntil", "call": agent("HasArrived")}

    def walk_to(target, pause=0):
        steps = [act(agent("SetDestinationObject", {"object": target})), arrive]
        return steps + ([{"kind": "wait", "seconds": pause}] if pause else [])

    patrol = {"kind": "sequence", "children": [act(agent("SetSpeed", MORVANE_WALK))] + sum(
        (walk_to("Morvane Waypoints/" + name, pause) for name, _, pause in PATROL), [])}
    # One decision a tick, first match wins: capture within reach and in sight, so never through
    # a wall (also when the player was already there as the chase began); run at
    # the player while in sight, or while near enough to be heard; give up 4 s after the last
    # sighting; else go to where the player was last seen or heard (the Eyes and the Near
    # sensor put the investigate point there as they lose the player).
    hear = bind(me + "/Near", "RangeSensor", "HasDetections")
    at_player = act(agent("SetDestinationObject", {"object": "Player"}), 0.25)
    # The building's music gives way while it runs at the player, so that its steps and voice
    # are what the player hears; it comes back once the search is given up (below).
    fade_music = lambda method: act(bind("Music", "MusicFader", method))
    chase = {"kind": "sequence", "children": [
        act(agent("SetSpeed", MORVANE_RUN)), fade_music("Stop"),
        {"kind": "repeat", "children": [{"kind": "selector", "children": [
            {"kind": "sequence", "children": [
                check(bind(me + "/Grasp", "RangeSensor", "HasDetections")),
                check(sight("HasDetections")), act(ai("Kill"))]},
            {"kind": "sequence", "children": [check(sight("HasDetections")), at_player]},
            {"kind": "sequence", "children": [check(hear), at_player]},
            {"kind": "sequence", "children": [
                check(sight("LostSightFor", MORVANE_GIVE_UP)), act(ai("Investigate"))]},
            act(agent("SetDestinationObject", {"object": "Investigate Point"}), 0.25)]}]}]}
    # After a chase the point already stands where the player was last seen; only a noise
    # needs it placed. Then a look round: a step one way, a step the other, ~6 s in all.
    investigate = {"kind": "sequence", "children": [
        act(agent("SetSpeed", MORVANE_HURRY)),
        {"kind": "selector", "children": [check(ai("TargetIsPlayer")), {
            "kind": "sequence", "children": [
                act(ai("SetInvestigatePosition")),
                act(bind("Haptics/Heard", "HapticPulse", "Play"))]}]}]
        + walk_to("Investigate Point", 1.5) + walk_to("Investigate Point/Look Left", 1.5)
        + walk_to("Investigate Point/Look Right", 1.5) + [fade_music("Play"), act(ai("Patrol"))]}

    def tree(name, root, on):
        return {"type": "BehaviourTree", "treeName": name, "enabled": on, "root": root}

    # The figure, skinned and posed by the Animator's parameters. A footstep every stride of
    # its walk (0.8 m, as the walk and run clips are made), so each lands as a foot comes down.
    # Its rounds start with the scene, before any change of state sets WalkSpeed: it starts at
    # the patrol's 1, so the first round is heard too.
    body = {"name": "Body", "layer": ENEMY_LAYER, "components": [
        {"type": "Animator", "parameters": [{"name": "WalkSpeed", "value": 1.0}],
         "events": [{"parameter": "WalkSpeed", "everyMetres": MORVANE_STRIDE,
                     "onEvent": [bind(me, "FootSteps", "PlayFootStep")]}]},
        {"type": "CapsuleCollider", "center": [0, 1.1, 0], "radius": 0.3, "height": 2.2,
         "isTrigger": True},
        {"type": "MeshRenderer", "model": MORVANE_MODEL},
        {"type": "SkinnedAnimator"}]}
    # Walls, floors and doors (usable layer) cut the view; an open door's leaf stands aside.
    eyes = {"name": "Eyes", "position": [0, 2.05, -0.12], "components": [
        {"type": "SightSensor", "range": 12, "fieldOfView": 90, "detectedLayers": [PLAYER_LAYER],
         "blockingLayers": [0, USABLE_LAYER, FLOOR_LAYER], "tagFilter": ["Player"],
         "onDetection": [ai("Chase"), bind(me, "VoiceSpeaker", "SpeakPlayerDetected")],
         "onLostDetection": [ai("SetInvestigatePosition")]}]}
    near = {"name": "Near", "components": [
        {"type": "RangeSensor", "radius": MORVANE_HEARING, "detectedLayers": [PLAYER_LAYER],
         "onDetection": [ai("SetPlayerRange", True), bind(me, "VoiceSpeaker", "SpeakPlayerNearby")],
         "onLostDetection": [ai("SetPlayerRange", False), ai("SetInvestigatePosition")]}]}
    grasp = {"name": "Grasp", "components": [
        {"type": "RangeSensor", "radius": 1.2, "detectedLayers": [PLAYER_LAYER],
         "tagFilter": ["Player"]}]}
    reach = {"name": "Reach", "components": [
        {"type": "RangeSensor", "radius": 1.6, "detectedLayers": [USABLE_LAYER],
         "onDetection": [ai("OnDetectDoor")]}]}
    # The steps sound from a source of their own: the voice keeps from talking over itself, not
    # over the steps it walks with. They fall off only beyond its last strides before it reaches
    # the player, at the level they had there, so from as far as it hears the player they rise
    # over the music while a step beside the player is no louder than it was.
    feet = {"name": "Feet", "components": [
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "volume": 0.6,
         "minDistance": MORVANE_STEPS_FULL}]}
    voices = lambda kind, names: ["sounds/voice_%s_%s.ogg" % (kind, n) for n in names]
    enemy = {"name": me, "layer": ENEMY_LAYER, "position": MORVANE_START, "components": [
        {"type": "NavAgent", "speed": MORVANE_WALK, "angularSpeed": 240, "stoppingDistance": 0.3},
        # Its voice at full strength as far as it hears the player, so a nearby line carries over
        # the music; a detected line, seen from farther, falls off beyond.
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1,
         "minDistance": MORVANE_HEARING},
        {"type": "EnemyAi", "investigatePointTransform": "Investigate Point",
         "interactionSensor": "Morvane/Reach", "killCutscene": "Cutscenes/Kill"},
        tree("Patrol", patrol, True), tree("Chase", chase, False),
        tree("Investigate", investigate, False),
        {"type": "VoiceSpeaker", "playerNearbyClips": voices("nearby", ["breathing", "class"]),
         "playerDetectedClips": voices("detected", ["there", "seat"])},
        {"type": "FootSteps", "audioSource": "Morvane/Feet",
         "footStepClips": ["sounds/footstep_%d.ogg" % i for i in range(1, 5)]}],
        "children": [body, feet, eyes, near, grasp, reach]}
    waypoints = {"name": "Morvane Waypoints", "children": [
        {"name": name, "position": pos} for name, pos, _ in PATROL]}
    point = {"name": "Investigate Point", "position": MORVANE_START, "children": [
        {"name": "Look Left", "position": [-1.2, 0, -0.8]},
        {"name": "Look Right", "position": [1.2, 0, 0.8]}]}
    return [enemy, waypoints, point]


def scene():
    level = {"name": "Level", "children": building()}
    rooms = visibility()
    lights = {"name": "Lamps", "children": [
        ceiling_lamp("Cell 1 Lamp", -18, -12.8, 1.2, (0.75, 0.8, 1.0), 6),
        # Cells 2 and 3 have no lamp of their own: the walkway's comes in through the doors.
        ceiling_lamp("Cell Walkway Lamp", -14, -9.2, 1.4, also_lights=("Cell 2", "Cell 3")),
        ceiling_lamp("Cell Corridor Lamp", -3, -11.5, 2.0),
        ceiling_lamp("Corridor Lamp West", -15, -6, 1.8),
        ceiling_lamp("Corridor Lamp Middle", -4, -6, 1.6, flicker=True),
        ceiling_lamp("Corridor Lamp East", 8, -6, 1.8),
        ceiling_lamp("Corridor Lamp Far East", 17, -6, 1.4, flicker=True),
        ceiling_lamp("Meeting Room Lamp", 8, -11.5, 1.8),
        ceiling_lamp("Meeting Room Lamp 2", 14, -11.5, 1.8),
        ceiling_lamp("Cafe Lamp", -15, 1, 2.2, (1.0, 0.78, 0.5), 8),
        ceiling_lamp("Cafe Counter Lamp", -17.5, 5.5, 1.4, (1.0, 0.78, 0.5)),
        ceiling_lamp("Office A Lamp", -6, -0.5, 1.6, (0.8, 0.85, 1.0)),
        ceiling_lamp("Server Room Lamp", -6, 5.5, 1.2, (0.5, 0.7, 1.0)),
        ceiling_lamp("Office B Lamp", 2, 2, 1.2),
        ceiling_lamp("Lobby Lamp", 13, 2, 2.2, (0.9, 0.95, 1.0), 9),
    ] + yard_lights()}
    spawn = {"name": "Spawn Point", "position": [-18.6, 0.9, -13.6], "rotation": [0, 190, 0]}
    return {"name": "game", "objects": [
        level, rooms, lights, spawn, player_rig([-18.6, 0.9, -13.6]), managers(), cutscenes(),
        apparitions(), items(), notes(), exit_panel(), scenery_in_motion(), music(), room_tone(),
        meeting_room_trigger(), toys(), apparition_triggers(), dialer_machine(), sentence_machine(),
        haptics(),
        stings(),
        {"name": "Daylight", "active": False, "position": [13, 1.6, 9.5], "components": [
            {"type": "Light", "lightType": "Point", "color": [1, 1, 0.97, 1], "intensity": 8,
             "range": 16, "lightLayers": ["Lobby", "Main Corridor", "Outside"]}],
         # the dawn beyond the doors, a glare that fills the doorway as they open
         "children": [box("Glare", [0, 0.2, 1.2], [6, 4, 0.05],
                          {"color": [1, 1, 1, 0.8], "emissionColor": [1, 0.98, 0.92, 1],
                           "emissionIntensity": 3, "keywords": ["_EMISSION"]},
                          collider=False, static=False)]}] + ui() + sentence_display() + morvane()}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "assets", "scenes", "game.json")
    with open(out, "w") as f:
        f.write("// Scene 2: the building. Generated by tools/level/game_scene.py; edit the plan there.\n")
        json.dump(scene(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
