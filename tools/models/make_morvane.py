"""Models, rigs and animates Morvane in Blender and writes assets/models/morvane.glb.

    blender -b --factory-startup --python tools/models/make_morvane.py

Unlike the props, the figure keeps its real size: 2.15 m tall, its feet at the origin, facing
the engine's -Z (Blender +Y). Every part is a tube or a shaped sphere skinned to the bones near
it (weights from the distance to each bone, four at most), so the coat's skirt follows the
thighs and the sleeves bend at the elbow. The clips are keyed on the pose bones:

    idle         2 s loop: slow breath, the head tilting over to one side and back
    walk         1 s loop: a heel strike at 0 and at 0.5 s, 0.8 m a step (1.6 m/s)
    run          0.8 s loop: the same two strikes and stride, leaning in, hands reaching ahead
    look_around  5 s loop: the head and shoulders turn to the left, to the right, then back
    capture      1.5 s: both hands come up at the face in front, the head pushes in and tilts

The walk and the run share their stride and the phase of their strikes, so the engine crossfades
them at one phase, and the footstep cycle (every 0.8 m) lands on the strikes.
"""
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

sys.path.insert(0, os.path.dirname(__file__))
import textures  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "models", "morvane.glb")
FPS = 30

# name: (head, tail, parent). +X is the figure's right, +Y its front.
BONES = {
    "hips": ((0, 0, 1.02), (0, 0, 1.2), None),
    "spine": ((0, 0, 1.2), (0, -0.01, 1.46), "hips"),
    "chest": ((0, -0.01, 1.46), (0, 0.0, 1.74), "spine"),
    "neck": ((0, 0.01, 1.74), (0, 0.05, 1.9), "chest"),
    "head": ((0, 0.05, 1.9), (0, 0.05, 2.15), "neck"),
}
for side, sx in (("R", 1), ("L", -1)):
    BONES.update({
        "upper_arm." + side: ((sx * 0.2, 0, 1.69), (sx * 0.25, 0.0, 1.36), "chest"),
        "forearm." + side: ((sx * 0.25, 0.0, 1.36), (sx * 0.27, 0.03, 1.04), "upper_arm." + side),
        "hand." + side: ((sx * 0.27, 0.03, 1.04), (sx * 0.275, 0.05, 0.86), "forearm." + side),
        "thigh." + side: ((sx * 0.1, 0, 1.02), (sx * 0.11, 0.01, 0.55), "hips"),
        "shin." + side: ((sx * 0.11, 0.01, 0.55), (sx * 0.11, -0.01, 0.09), "thigh." + side),
        "foot." + side: ((sx * 0.11, -0.01, 0.09), (sx * 0.11, 0.17, 0.03), "shin." + side),
    })


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = FPS


def material(name):
    return bpy.data.materials.get(name) or bpy.data.materials.new(name)


def segment_distance(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-9)))
    return (a + ab * t - p).length


class Part:
    """One mesh of the figure, skinned to `bones` (weights by distance, the nearest dominating)."""

    def __init__(self, name, mat, bones, sharpness=6.0):
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.verify()
        self.name, self.mat, self.bones, self.sharpness = name, mat, bones, sharpness

    def tube(self, rings, segments=12, cap_start=True, cap_end=True, v_scale=1.0):
        """rings: (centre, rx, ry) in order; each ring an ellipse in the plane across the line
        through its neighbours."""
        verts = []
        length = 0.0
        for i, (c, rx, ry) in enumerate(rings):
            c = Vector(c)
            prev = Vector(rings[max(i - 1, 0)][0])
            nxt = Vector(rings[min(i + 1, len(rings) - 1)][0])
            axis = (nxt - prev).normalized()
            side = Vector((1, 0, 0)) if abs(axis.x) < 0.9 else Vector((0, 1, 0))
            u = (side - axis * side.dot(axis)).normalized()
            w = axis.cross(u)
            if i > 0:
                length += (c - Vector(rings[i - 1][0])).length
            ring = []
            for k in range(segments + 1):  # the seam twice, for its own texture coordinates
                a = k * math.tau / segments
                pos = c + u * (math.cos(a) * rx) + w * (math.sin(a) * ry)
                ring.append((self.bm.verts.new(pos) if k < segments else ring[0][0],
                             (k / segments, length * v_scale)))
            verts.append(ring)
        for lo, hi in zip(verts, verts[1:]):
            for k in range(segments):
                f = self.bm.faces.new((lo[k][0], lo[k + 1][0], hi[k + 1][0], hi[k][0]))
                for loop, uv in zip(f.loops, (lo[k][1], lo[k + 1][1], hi[k + 1][1], hi[k][1])):
                    loop[self.uv].uv = uv
        for ring, flip in ((verts[0], True), (verts[-1], False)):
            if (flip and not cap_start) or (not flip and not cap_end):
                continue
            vs = [v for v, _ in ring[:-1]]
            f = self.bm.faces.new(list(reversed(vs)) if flip else vs)
            for loop in f.loops:
                p = loop.vert.co
                loop[self.uv].uv = (p.x * 2 + 0.5, p.y * 2 + 0.5)

    def ellipsoid(self, centre, radii, shape=None, rings=10, segments=14):
        """A sphere scaled to `radii`, each vertex moved by shape(local position) if given."""
        c = Vector(centre)
        grid = []
        for i in range(rings + 1):
            th = math.pi * i / rings
            row = []
            for k in range(segments + 1):
                ph = math.tau * k / segments
                d = Vector((math.sin(th) * math.sin(ph), math.sin(th) * math.cos(ph),
                            -math.cos(th)))
                if k == segments:
                    row.append((row[0][0], (1.0, i / rings)))
                    continue
                local = Vector((d.x * radii[0], d.y * radii[1], d.z * radii[2]))
                if shape:
                    local = shape(local, d)
                row.append((self.bm.verts.new(c + local), (k / segments, i / rings)))
            grid.append(row)
        for lo, hi in zip(grid, grid[1:]):
            for k in range(segments):
                quad = [lo[k], hi[k], hi[k + 1], lo[k + 1]]
                vs = []
                for v, uv in quad:
                    if not vs or vs[-1][0] is not v:
                        vs.append((v, uv))
                if len(vs) > 1 and vs[0][0] is vs[-1][0]:
                    vs.pop()
                if len({id(v) for v, _ in vs}) < 3:
                    continue
                try:
                    f = self.bm.faces.new([v for v, _ in vs])
                except ValueError:
                    continue
                for loop, (_, uv) in zip(f.loops, vs):
                    loop[self.uv].uv = uv

    def box(self, centre, size):
        bmesh.ops.create_cube(self.bm, size=1.0,
                              matrix=Matrix.Translation(centre) @ Matrix.Diagonal((*size, 1)))
        for f in self.bm.faces:
            for loop in f.loops:
                if loop[self.uv].uv.length == 0:
                    p = loop.vert.co
                    loop[self.uv].uv = (p.x * 4 + p.z * 4, p.y * 4 + p.z * 4)

    def build(self, arm):
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts[:], dist=1e-5)
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces[:])
        bmesh.ops.triangulate(self.bm, faces=self.bm.faces[:])
        mesh = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for poly in mesh.polygons:
            poly.use_smooth = True
        obj = bpy.data.objects.new(self.name, mesh)
        bpy.context.collection.objects.link(obj)
        obj.data.materials.append(material(self.mat))
        groups = {b: obj.vertex_groups.new(name=b) for b in self.bones}
        segs = {b: (Vector(BONES[b][0]), Vector(BONES[b][1])) for b in self.bones}
        for v in mesh.vertices:
            d = {b: segment_distance(v.co, *segs[b]) for b in self.bones}
            w = {b: 1.0 / (d[b] + 0.02) ** self.sharpness for b in self.bones}
            top = sorted(w, key=w.get, reverse=True)[:4]
            total = sum(w[b] for b in top)
            for b in top:
                if w[b] / total > 0.01:
                    groups[b].add([v.index], w[b] / total, "REPLACE")
        obj.parent = arm
        mod = obj.modifiers.new("rig", "ARMATURE")
        mod.object = arm
        return obj


def armature():
    data = bpy.data.armatures.new("Morvane Rig")
    arm = bpy.data.objects.new("Morvane Rig", data)
    bpy.context.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode="EDIT")
    for name, (head, tail, parent) in BONES.items():
        b = data.edit_bones.new(name)
        b.head, b.tail, b.roll = head, tail, 0
    for name, (_, _, parent) in BONES.items():
        if parent:
            data.edit_bones[name].parent = data.edit_bones[parent]
            data.edit_bones[name].use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    return arm


def face_shape(local, d):
    """The head: long and gaunt, the skull wide over hollow cheeks, a jaw that hangs, the
    eye sockets sunk deep."""
    p = local.copy()
    if d.z < -0.2:  # the jaw narrows and drops
        p.x *= 0.78 + 0.22 * (1 + d.z)
        p.z *= 1.18
    if d.y > 0.2 and -0.45 < d.z < 0.1 and abs(d.x) > 0.3:  # hollow cheeks
        p.y -= 0.018 * (1 - abs(d.z + 0.2) * 3)
    for ex in (-0.36, 0.36):  # sockets
        e = Vector((ex, 0.88, 0.2))
        k = max(0.0, 1 - (d - e).length / 0.33)
        p -= Vector((0, 1, 0)) * 0.032 * k * k
    if d.y > 0.85 and abs(d.x) < 0.12 and -0.2 < d.z < 0.25:  # a thin hooked nose
        p.y += 0.022 * (1 - abs(d.z - 0.02) * 4)
    if d.y > 0.7 and abs(d.x) < 0.4 and -0.62 < d.z < -0.42:  # the mouth's gash
        p.y -= 0.012
    return p


def build_figure(arm):
    parts = []
    skin = Part("skin", "pale_skin", ["head", "neck"], 8)
    skin.ellipsoid((0, 0.055, 2.02), (0.085, 0.1, 0.13), face_shape, rings=14, segments=18)
    skin.tube([((0, 0.02, 1.72), 0.05, 0.05), ((0, 0.04, 1.86), 0.042, 0.045),
               ((0, 0.05, 1.95), 0.045, 0.05)], 10, False, False)
    parts.append(skin)
    # Eyes: black hollows, bruised round, and far inside each a small wet glint.
    eyes = Part("eyes", "dead_eye", ["head"])
    glints = Part("glints", "eye_glint", ["head"])
    for ex in (-0.032, 0.032):
        eyes.ellipsoid((ex, 0.122, 2.043), (0.026, 0.016, 0.022), rings=6, segments=10)
        eyes.ellipsoid((ex * 1.05, 0.118, 2.028), (0.024, 0.014, 0.012), rings=5, segments=8)
        glints.ellipsoid((ex, 0.137, 2.046), (0.005, 0.003, 0.005), rings=4, segments=6)
    # The mouth hangs open: a dark gash wider than it should be, long uneven teeth, and what it
    # ate running down the chin.
    mouth = Part("mouth", "dead_eye", ["head"])
    mouth.ellipsoid((0, 0.118, 1.948), (0.046, 0.016, 0.022), rings=6, segments=12)
    teeth = Part("teeth", "teeth", ["head"])
    for i in range(-5, 6):
        long = 0.012 + 0.006 * ((i * 7) % 3)
        teeth.box(Vector((i * 0.0072, 0.128, 1.964 - long / 2)), (0.0048, 0.004, long))
        teeth.box(Vector((i * 0.0072 + 0.003, 0.126, 1.931 + long / 3)), (0.0045, 0.004, long * 0.6))
    blood = Part("blood", "blood", ["head", "neck", "chest"])
    for dx, length in ((-0.022, 0.05), (0.004, 0.08), (0.026, 0.035)):
        blood.tube([((dx, 0.121, 1.93), 0.006, 0.003), ((dx * 1.1, 0.113, 1.93 - length / 2), 0.005,
                                                       0.003),
                    ((dx * 1.2, 0.1, 1.93 - length), 0.002, 0.002)], 6)
    # Black hair, thin and wet, hanging in strands from the crown over the ears and neck.
    hair = Part("hair", "dead_eye", ["head", "neck"], 10)
    for k in range(14):
        a = math.pi * (0.15 + 0.7 * k / 13)  # round the back and sides, none over the face
        for side in (-1, 1):
            x, y = side * math.sin(a) * 0.088, -math.cos(a) * 0.1 + 0.05
            hang = 0.16 + 0.08 * ((k * 5) % 3) / 2
            top = Vector((x * 0.6, y * 0.6 + 0.02, 2.15))
            mid = Vector((x * 1.12, y * 1.12 + 0.02, 2.06))
            low = Vector((x * 1.15, y * 1.1 + 0.015, 2.06 - hang))
            hair.tube([(top, 0.007, 0.004), (mid, 0.007, 0.004), (low, 0.003, 0.002)], 4,
                      False, False)
    parts += [eyes, glints, mouth, teeth, blood, hair]

    # The lab coat: shoulders to below the knees, wider at the hem, with a collar and sleeves.
    coat = Part("coat", "lab_coat",
                ["chest", "spine", "hips", "thigh.R", "thigh.L", "shin.R", "shin.L"], 5)
    hem = 0.42
    rings = [((0, 0.0, hem), 0.24, 0.2), ((0, 0.0, 0.7), 0.22, 0.17), ((0, 0.0, 1.0), 0.2, 0.15),
             ((0, -0.005, 1.2), 0.19, 0.14), ((0, -0.01, 1.45), 0.2, 0.14),
             ((0, -0.005, 1.62), 0.22, 0.14), ((0, 0.0, 1.71), 0.17, 0.11),
             ((0, 0.01, 1.76), 0.07, 0.07)]
    coat.tube(rings, 16, False, True, 1.0)
    coat.tube([((0, 0.01, 1.7), 0.1, 0.09), ((0, 0.0, 1.8), 0.08, 0.075)], 12, False, False)
    parts.append(coat)
    buttons = Part("buttons", "shoe", ["chest", "spine", "hips"])
    for z in (0.95, 1.15, 1.35, 1.55):
        r = dict(((round(c[2], 2), ry) for c, rx, ry in rings))
        buttons.ellipsoid((0.02, 0.145 if z > 1.3 else 0.152, z), (0.012, 0.006, 0.012), rings=4,
                          segments=6)
    parts.append(buttons)
    for side, sx in (("R", 1), ("L", -1)):
        sleeve = Part("sleeve " + side, "lab_coat",
                      ["chest", "upper_arm." + side, "forearm." + side], 7)
        sleeve.tube([((sx * 0.19, 0, 1.7), 0.065, 0.065), ((sx * 0.235, 0, 1.5), 0.062, 0.062),
                     ((sx * 0.25, 0, 1.36), 0.055, 0.055), ((sx * 0.262, 0.015, 1.2), 0.05, 0.05),
                     ((sx * 0.27, 0.03, 1.06), 0.052, 0.052)], 10, True, False)
        parts.append(sleeve)
        hand = Part("hand " + side, "pale_skin", ["forearm." + side, "hand." + side], 8)
        hand.tube([((sx * 0.27, 0.03, 1.08), 0.03, 0.03), ((sx * 0.272, 0.035, 1.0), 0.028, 0.018),
                   ((sx * 0.273, 0.04, 0.95), 0.034, 0.014)], 8)
        # Long fingers, each in three bent pieces, curled a little as if about to close.
        for f in range(4):
            y = 0.04 + (f - 1.5) * 0.014
            base = Vector((sx * 0.273, y, 0.94))
            pts = [base]
            for seg, (down, inward) in enumerate(((0.055, 0.004), (0.045, 0.012), (0.035, 0.018))):
                pts.append(pts[-1] + Vector((sx * 0.003 * (f - 1.5), 0, -down)) +
                           Vector((-sx * inward, 0, 0)))
            hand.tube([(p, 0.007 - i * 0.0012, 0.007 - i * 0.0012) for i, p in enumerate(pts)], 6)
        hand.tube([((sx * 0.265, 0.055, 0.99), 0.008, 0.008), ((sx * 0.255, 0.075, 0.95), 0.007,
                                                             0.007),
                   ((sx * 0.25, 0.085, 0.92), 0.006, 0.006)], 6)
        parts.append(hand)
        legs = Part("leg " + side, "trousers", ["thigh." + side, "shin." + side, "hips"], 7)
        legs.tube([((sx * 0.1, 0, 1.0), 0.075, 0.08), ((sx * 0.11, 0.01, 0.55), 0.058, 0.06),
                   ((sx * 0.11, -0.01, 0.1), 0.045, 0.05)], 10, False, True)
        parts.append(legs)
        shoe = Part("shoe " + side, "shoe", ["foot." + side, "shin." + side], 10)
        shoe.tube([((sx * 0.11, -0.05, 0.05), 0.045, 0.045), ((sx * 0.11, 0.05, 0.045), 0.05,
                                                              0.04),
                   ((sx * 0.11, 0.2, 0.03), 0.04, 0.028)], 10)
        parts.append(shoe)
    objs = [p.build(arm) for p in parts]
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]
    bpy.ops.object.join()
    body = bpy.context.active_object
    body.name = "Morvane"
    return body


# --- animation -------------------------------------------------------------------------------------

def set_rot(arm, bone, euler_xyz):
    """Turns `bone` by angles (degrees) about the armature's X (a downward bone swings forward),
    Y and Z (turns to the figure's left), as seen in the bone's rest frame."""
    pb = arm.pose.bones[bone]
    rest = arm.data.bones[bone].matrix_local.to_3x3()
    x, y, z = (math.radians(a) for a in euler_xyz)
    r = (Matrix.Rotation(z, 3, "Z") @ Matrix.Rotation(y, 3, "Y") @ Matrix.Rotation(x, 3, "X"))
    pb.rotation_mode = "QUATERNION"
    pb.rotation_quaternion = (rest.inverted() @ r @ rest).to_quaternion()


def key(arm, frame, pose, lift=0.0):
    for pb in arm.pose.bones:
        set_rot(arm, pb.name, pose.get(pb.name, (0, 0, 0)))
        pb.keyframe_insert("rotation_quaternion", frame=frame)
    hips = arm.pose.bones["hips"]
    hips.location = (0, lift, 0)  # the hips point up: their Y is the world's Z
    hips.keyframe_insert("location", frame=frame)


def mirror(pose):
    out = {}
    for name, (x, y, z) in pose.items():
        if name.endswith(".R"):
            name = name[:-2] + ".L"
        elif name.endswith(".L"):
            name = name[:-2] + ".R"
        out[name] = (x, -y, -z)
    return out


def clip(arm, name, frames, keys, loop=True):
    """keys: (time in seconds, pose, hip lift). A loop's last key repeats its first."""
    action = bpy.data.actions.new(name)
    arm.animation_data_create()
    arm.animation_data.action = action
    for t, pose, lift in keys:
        key(arm, round(t * FPS), pose, lift)
    if loop:
        t0, pose, lift = keys[0]
        key(arm, frames, pose, lift)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "BEZIER"
    track = arm.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, action)
    arm.animation_data.action = None


def animate(arm):
    hunch = {"spine": (-6, 0, 0), "chest": (-8, 0, 0), "neck": (-10, 0, 0), "head": (14, 0, 0)}
    arms_hang = {"upper_arm.R": (4, 0, -3), "upper_arm.L": (4, 0, 3),
                 "forearm.R": (8, 0, 0), "forearm.L": (8, 0, 0)}
    base = {**hunch, **arms_hang}

    def pose(**extra):
        p = dict(base)
        for k, v in extra.items():
            p[k.replace("_R", ".R").replace("_L", ".L")] = v
        return p

    # Idle: the breath lifts the chest; the head leans over to one shoulder and comes back.
    clip(arm, "idle", 2 * FPS, [
        (0.0, pose(), 0.0),
        (1.0, pose(chest=(-5, 0, 0), head=(12, 14, -6), neck=(-8, 6, 0)), 0.006),
    ])
    # Walk: right heel down at 0, passing at 0.25, left heel down at 0.5, passing at 0.75.
    stride = 24  # degrees each way: 0.8 m steps from legs 1 m long
    strike = pose(thigh_R=(stride, 0, 0), shin_R=(-4, 0, 0), foot_R=(-12, 0, 0),
                  thigh_L=(-stride + 4, 0, 0), shin_L=(-18, 0, 0), foot_L=(14, 0, 0),
                  upper_arm_R=(-10, 0, -3), upper_arm_L=(16, 0, 3),
                  forearm_R=(8, 0, 0), forearm_L=(18, 0, 0), spine=(-6, 0, -4), head=(14, 0, 4))
    passing = pose(thigh_R=(-2, 0, 0), shin_R=(-4, 0, 0), foot_R=(2, 0, 0),
                   thigh_L=(20, 0, 0), shin_L=(-50, 0, 0), foot_L=(10, 0, 0),
                   upper_arm_R=(4, 0, -3), upper_arm_L=(4, 0, 3))
    clip(arm, "walk", FPS, [(0.0, strike, -0.03), (0.25, passing, 0.015),
                            (0.5, mirror(strike), -0.03), (0.75, mirror(passing), 0.015)])
    # Run: the same strikes and stride, bent in, both hands clawing ahead for the one it chases.
    reach = {"upper_arm.R": (74, 0, 2), "upper_arm.L": (70, 0, -2),
             "forearm.R": (20, 0, 0), "forearm.L": (26, 0, 0), "hand.R": (-20, 0, 0),
             "hand.L": (-24, 0, 0), "spine": (-14, 0, 0), "chest": (-10, 0, 0),
             "neck": (-6, 0, 0), "head": (26, 0, 0)}
    rstrike = {**strike, **reach, "thigh.R": (stride - 6, 0, 0), "thigh.L": (-stride + 8, 0, 0),
               "shin.L": (-30, 0, 0), "upper_arm.R": (70, 0, 2), "upper_arm.L": (78, 0, -2)}
    rpass = {**passing, **reach, "thigh.L": (30, 0, 0), "shin.L": (-75, 0, 0),
             "shin.R": (-10, 0, 0)}
    clip(arm, "run", round(0.8 * FPS), [(0.0, rstrike, -0.05), (0.2, rpass, 0.01),
                                        (0.4, mirror(rstrike), -0.05), (0.6, mirror(rpass), 0.01)])
    # Look around: hold still and turn the head and shoulders, listening.
    left = pose(head=(18, 8, 58), neck=(-8, 0, 14), chest=(-6, 0, 16))
    right = pose(head=(18, -8, -62), neck=(-8, 0, -14), chest=(-6, 0, -16))
    clip(arm, "look_around", 5 * FPS, [(0.0, pose(), 0.0), (0.9, left, 0.0), (1.9, left, 0.0),
                                       (2.9, right, 0.0), (3.9, right, 0.0)])
    # Capture: the hands come up at the face in front, the head pushes in and turns aside.
    grab = pose(upper_arm_R=(80, 0, -12), upper_arm_L=(82, 0, 12), forearm_R=(14, 0, -4),
                forearm_L=(12, 0, 4), hand_R=(-18, 0, 0), hand_L=(-18, 0, 0),
                spine=(-14, 0, 0), chest=(-10, 0, 0), neck=(-20, 0, 0), head=(32, -8, 0))
    lunge = dict(grab)
    lunge.update({"neck": (-28, 0, 0), "head": (40, -12, 2), "upper_arm.R": (86, 0, -6),
                  "upper_arm.L": (88, 0, 6)})
    clip(arm, "capture", round(1.5 * FPS), [(0.0, pose(), 0.0), (0.35, grab, -0.02),
                                            (0.9, lunge, -0.04), (1.5, lunge, -0.04)],
         loop=False)


def main():
    reset()
    arm = armature()
    build_figure(arm)
    animate(arm)
    bpy.ops.export_scene.gltf(
        filepath=OUT, export_format="GLB", export_tangents=True, export_yup=True,
        export_apply=False, export_materials="EXPORT", export_colors=False,
        export_cameras=False, export_lights=False, export_skins=True, export_animations=True,
        export_nla_strips=True, export_force_sampling=True, export_frame_step=2,
        export_def_bones=False, export_all_influences=False)
    textures.attach(OUT)
    print("model morvane: %d bytes" % os.path.getsize(OUT))


main()
