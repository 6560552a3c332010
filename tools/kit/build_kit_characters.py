#!/usr/bin/env python3
"""Writes the kit's character assets: the ragdoll of the procedural 17-bone
humanoid (assets/templates/kit/humanoid_ragdoll.json), the animated humanoid
it copies (assets/templates/kit/humanoid_animated.json) and the cut effect.

The ragdoll repeats the humanoid's bone names and hierarchy. Every bone has a
rigid body and a capsule or box around its part of the figure; every bone but
the hips hangs on its parent by a configurable joint with its own angular
limits (x: bending forward and back, y: twisting along the bone, z: swinging
sideways). The figure's skinned mesh is drawn over the ragdoll's own bones,
and the limbs and the head are fragments that the dismemberment can cut.
Edit the tables below and run this again (python3 tools/kit/build_kit_characters.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "levels"))
from scene_files import write, ref  # noqa: E402

# name, parent, local position (as the procedural humanoid builds it)
BONES = [
    ("Hips", None, (0, 0.95, 0)),
    ("Spine", "Hips", (0, 0.10, 0)),
    ("Chest", "Spine", (0, 0.20, 0)),
    ("Neck", "Chest", (0, 0.25, 0)),
    ("Head", "Neck", (0, 0.10, 0)),
    ("LeftUpperArm", "Chest", (-0.23, 0.20, 0)),
    ("LeftForearm", "LeftUpperArm", (0, -0.28, 0)),
    ("LeftHand", "LeftForearm", (0, -0.25, 0)),
    ("RightUpperArm", "Chest", (0.23, 0.20, 0)),
    ("RightForearm", "RightUpperArm", (0, -0.28, 0)),
    ("RightHand", "RightForearm", (0, -0.25, 0)),
    ("LeftThigh", "Hips", (-0.1, -0.05, 0)),
    ("LeftShin", "LeftThigh", (0, -0.42, 0)),
    ("LeftFoot", "LeftShin", (0, -0.40, 0)),
    ("RightThigh", "Hips", (0.1, -0.05, 0)),
    ("RightShin", "RightThigh", (0, -0.42, 0)),
    ("RightFoot", "RightShin", (0, -0.40, 0)),
]

def capsule(radius, height, center):
    return {"type": "CapsuleCollider", "fields": {"radius": radius, "height": height, "center": list(center)}}

def boxc(size, center):
    return {"type": "BoxCollider", "fields": {"size": list(size), "center": list(center)}}

# A bone's part of the body: mass and collider, in the bone's local space.
def arm_parts(side):
    return {
        side + "UpperArm": (2.0, capsule(0.055, 0.30, (0, -0.14, 0))),
        side + "Forearm": (1.5, capsule(0.05, 0.27, (0, -0.125, 0))),
        side + "Hand": (0.8, boxc((0.08, 0.12, 0.1), (0, -0.06, 0))),
    }
def leg_parts(side):
    return {
        side + "Thigh": (5.0, capsule(0.075, 0.44, (0, -0.21, 0))),
        side + "Shin": (3.0, capsule(0.06, 0.42, (0, -0.2, 0))),
        side + "Foot": (1.2, boxc((0.1, 0.08, 0.24), (0, -0.04, 0.06))),
    }
PARTS = {
    "Hips": (8.0, boxc((0.32, 0.16, 0.2), (0, 0.03, 0))),
    "Spine": (6.0, boxc((0.3, 0.2, 0.18), (0, 0.1, 0))),
    "Chest": (8.0, boxc((0.38, 0.25, 0.22), (0, 0.125, 0))),
    "Neck": (2.0, capsule(0.05, 0.12, (0, 0.05, 0))),
    "Head": (3.0, capsule(0.12, 0.26, (0, 0.12, 0))),
    **arm_parts("Left"), **arm_parts("Right"), **leg_parts("Left"), **leg_parts("Right"),
}

# Angular limits in degrees: x (low, high) about the side axis, then the
# twist (y) and side swing (z) ranges either way. A positive x turn swings
# the bone's far end backwards.
def limits(x, y, z): return {"x": x, "y": y, "z": z}
LIMITS = {
    "Spine": limits((-20, 30), 15, 15),
    "Chest": limits((-20, 30), 15, 15),
    "Neck": limits((-30, 40), 25, 20),
    "Head": limits((-30, 40), 40, 20),
    "LeftUpperArm": limits((-90, 60), 45, 80), "RightUpperArm": limits((-90, 60), 45, 80),
    "LeftForearm": limits((-140, 0), 45, 5), "RightForearm": limits((-140, 0), 45, 5),
    "LeftHand": limits((-60, 60), 10, 30), "RightHand": limits((-60, 60), 10, 30),
    "LeftThigh": limits((-100, 20), 30, 40), "RightThigh": limits((-100, 20), 30, 40),
    "LeftShin": limits((0, 140), 5, 5), "RightShin": limits((0, 140), 5, 5),
    "LeftFoot": limits((-30, 40), 10, 15), "RightFoot": limits((-30, 40), 10, 15),
}

# The parts that can be cut off, with the box (bone bind space) that picks
# their triangles; a hand or a foot goes with its forearm or shin.
FRAGMENTS = {
    "Head": ((0, 0.12, 0), (0.3, 0.3, 0.3)),
    "LeftUpperArm": ((0, -0.14, 0), (0.14, 0.3, 0.14)),
    "LeftForearm": ((0, -0.19, 0), (0.14, 0.4, 0.14)),
    "RightUpperArm": ((0, -0.14, 0), (0.14, 0.3, 0.14)),
    "RightForearm": ((0, -0.19, 0), (0.14, 0.4, 0.14)),
    "LeftThigh": ((0, -0.21, 0), (0.18, 0.44, 0.18)),
    "LeftShin": ((0, -0.245, 0.04), (0.16, 0.51, 0.34)),
    "RightThigh": ((0, -0.21, 0), (0.18, 0.44, 0.18)),
    "RightShin": ((0, -0.245, 0.04), (0.16, 0.51, 0.34)),
}
CUT_EFFECT = {"template": "templates/kit/cut_effect.json"}
# A limb's joint gives way under this load (newtons, newton metres): far
# above what a fall puts on it, so only a hard blow cuts.
BREAK_FORCE, BREAK_TORQUE = 6000, 3000

def bone_id(name): return "rd" + name
def skin_bones(prefix): return [ref(prefix + n) for n, _, _ in BONES]

def ragdoll_bone(name, parent, pos, children):
    mass, collider = PARTS[name]
    comps = [{"type": "Rigidbody", "id": bone_id(name) + "Body", "fields": {"mass": mass, "angularDrag": 0.5}},
             collider]
    if parent:
        lim = LIMITS[name]
        comps.append({"type": "ConfigurableJoint", "id": bone_id(name) + "Joint", "fields": {
            "connectedBody": ref(bone_id(parent) + "Body"),
            "axis": [1, 0, 0], "secondaryAxis": [0, 1, 0],
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
            "angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
            "lowAngularXLimit": {"limit": lim["x"][0]}, "highAngularXLimit": {"limit": lim["x"][1]},
            "angularYLimit": {"limit": lim["y"]}, "angularZLimit": {"limit": lim["z"]}}})
    if name in FRAGMENTS:
        comps.append({"type": "JointDismemberPhysics",
                      "fields": {"breakForce": BREAK_FORCE, "breakTorque": BREAK_TORQUE}})
    o = {"id": bone_id(name), "name": name, "position": list(pos), "components": comps}
    if children: o["children"] = children
    return o

def tree(make, parent=None):
    return [make(n, p, pos, tree(make, n)) for n, p, pos in BONES if p == parent]

def fragment(name):
    pos, size = FRAGMENTS[name]
    return {"Name": name, "bone": ref(bone_id(name)), "Position": list(pos), "Size": list(size),
            "BoneEffect": CUT_EFFECT, "BoneEffectSize": [1, 1, 1],
            "BoneParentEffect": CUT_EFFECT, "BoneParentEffectSize": [1, 1, 1],
            "color": [1, 0.2, 0.2, 1]}

RAGDOLL = {"object": {
    "id": "ragdoll", "name": "HumanoidRagdoll",
    "components": [
        {"type": "SkinnedMeshRenderer", "fields": {
            "sharedMesh": {"asset": "meshes/humanoid"},
            "materials": [{"asset": "materials/render/skin.json"}],
            "bones": skin_bones("rd"), "rootBone": ref("rdHips")}},
        {"type": "RagdollDismembermentVisual", "id": "dismemberment", "fields": {
            "Fragments": [{"Name": "ROOT", "bone": ref("ragdoll"), "color": [0, 0, 0, 1]}]
                         + [fragment(n) for n, _, _ in BONES if n in FRAGMENTS]}},
    ],
    "children": tree(ragdoll_bone)}}

def animated_bone(name, parent, pos, children):
    o = {"id": name, "name": name, "position": list(pos)}
    if children: o["children"] = children
    return o

# The animated figure the ragdoll copies: bones and their animator, nothing
# drawn (the ragdoll draws the body). The motion of its RootTransform (the
# character that carries it; the figure itself when unset) feeds the animator: the
# forward speed ("Speed", units a second) blends from the idle at rest to the
# walk at 1 and faster, and walking backwards plays the walk in reverse.
ANIMATED = {"object": {
    "id": "figure", "name": "HumanoidAnimated",
    "components": [
        {"type": "Animator", "id": "animator", "fields": {
            "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Sideways", "type": "Float"},
                           {"name": "Rise", "type": "Float"},
                           {"name": "MovementDamp", "type": "Float", "defaultFloat": 0.1}],
            "blendParameter": "Speed",
            "motions": [{"clip": {"asset": "clips/humanoid_walk.json"}, "threshold": -1, "speed": -1},
                        {"clip": {"asset": "clips/humanoid_idle.json"}, "threshold": 0},
                        {"clip": {"asset": "clips/humanoid_walk.json"}, "threshold": 1}]}},
        {"type": "ObjectMovementAnimator", "id": "movement", "fields": {
            "VelocityXName": "Sideways", "VelocityYName": "Rise", "VelocityZName": "Speed"}}],
    "children": tree(animated_bone)}}

# A red cap over the cut, on the limb and on the stump.
CUT = {"object": {
    "id": "cut", "name": "CutEffect",
    "children": [{"name": "Cap", "scale": [0.13, 0.06, 0.13], "components": [
        {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/sphere"},
                                            "materials": [{"asset": "materials/kit/cut.json"}]}}]}]}}

# ------------------------------------------------------------------ the demo scene
import build_kit_input as kit_input  # noqa: E402

def rmat(name): return [{"asset": "materials/render/%s.json" % name}]

# The character: a capsule body walking on its avatar's inputs, the animated
# figure inside it and the ragdoll that copies the figure until the toggle
# switches the copy off (then it falls at the character's speed).
CHARACTER = {"id": "hero", "name": "Hero", "position": [-2, 0, 0], "components": [
    {"type": "Rigidbody", "id": "heroBody", "fields": {"mass": 60, "freezeRotation": True}},
    {"type": "CapsuleCollider", "id": "heroCapsule", "fields": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}},
    {"type": "AvatarOverallInput", "id": "heroInput", "fields": {
        "AvatarLayoutTemplate": {"template": "templates/kit/input_layout.json"},
        "Inputs": [{"key": k, "value": {"Type": t}} for k, t in kit_input.ENTRIES]}},
    {"type": "CharacterBasicController", "id": "heroController", "fields": {"MoveSpeed": 3}}],
    "children": [
        {"template": "templates/kit/humanoid_animated.json", "id": "heroFigure", "name": "Figure",
         "overrides": {"movement": {"fields": {"RootTransform": ref("hero")}}}},
        {"id": "heroRagdollHolder", "name": "Ragdoll", "components": [
            {"type": "CharacterRagdollPhysics", "id": "heroRagdoll", "fields": {
                "RagdollTemplate": {"template": "templates/kit/humanoid_ragdoll.json"},
                "RagdollRootBonePath": "Hips", "AnimatorRootBone": ref("heroFigure/Hips")}}]},
        {"id": "rig", "name": "PlayerRig", "components": [
            {"type": "PlayerCameraController", "id": "binding", "fields": {"PlayerIndex": 0,
                                                                          "AvatarLayoutParent": ref("rig")}}]}]}

# A limp ragdoll dropped from above at the start: it tumbles onto the ground.
FALLING = {"template": "templates/kit/humanoid_ragdoll.json", "id": "faller", "name": "Falling ragdoll",
           "position": [1.5, 2.2, 1], "rotation": [25, 30, 70]}

# The training dummy: the ragdoll with its trunk held still, so the limbs and
# the head hang from it; whatever a ball or the saw touches comes off.
DX, DZ = 1.3, -2.0
DUMMY = {"template": "templates/kit/humanoid_ragdoll.json", "id": "dummy", "name": "Dummy",
         "position": [DX, 0.02, DZ], "rotation": [0, 180, 0],
         "overrides": {b + "Body": {"fields": {"isKinematic": True}} for b in ("rdHips", "rdSpine", "rdChest")}}

def cutter(cid, extra):
    """Contact sensor and the cut it requests on every bone it touches."""
    return [{"type": "ObjectColliderPhysics", "fields": {
                "OnCollisionEnterEvent": [{"target": ref(cid), "method": "Dismember"}]}},
            {"type": "CollisionDismembermentPhysics", "id": cid}] + extra

def ball(i, start, velocity):
    return {"name": "Ball %d" % i, "position": list(start), "scale": [0.24, 0.24, 0.24], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2, "velocity": list(velocity)}},
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/sphere"}, "materials": rmat("blue")}}]
        + cutter("ballCut%d" % i, [])}

# Thrown at the dummy's left upper arm and right forearm from behind the camera.
BALLS = [ball(0, (DX + 0.23, 1.45, DZ - 3), (0, 1.2, 9)), ball(1, (DX - 0.23, 1.0, DZ - 12), (0, 7.4, 8))]

# A saw on an arm that swings down from level, from behind the dummy, about
# a pivot above its right thigh.
SAW = {"name": "Saw", "position": [DX - 0.1, 1.6, DZ + 0.9], "components": [
    {"type": "Rigidbody", "fields": {"mass": 20, "angularDrag": 0.2}},
    {"type": "BoxCollider", "fields": {"size": [0.06, 0.5, 0.5]}},
    {"type": "HingeJoint", "fields": {"anchor": [0, 0, -0.9], "axis": [1, 0, 0]}}]
    + cutter("sawCut", []),
    "children": [
        {"name": "Blade", "rotation": [0, 0, 90], "scale": [0.5, 0.03, 0.5], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cylinder"}, "materials": rmat("red")}}]},
        {"name": "Arm", "position": [0, 0, -0.45], "scale": [0.05, 0.05, 0.9], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": rmat("blue")}}]}]}

def button(name, y, calls):
    return {"name": name, "components": [
        kit_input.rect((0.03, y), (0.33, y + 0.05)), kit_input.image([0.2, 0.3, 0.45, 0.9], True),
        {"type": "Button", "fields": {"onClick": calls}}],
        "children": [kit_input.label(name, 28)]}

def calls(ragdoll_on):
    # Going limp also takes the character's own body out of the way.
    return [{"target": ref("heroRagdoll"), "method": "SetEnabled", "argument": not ragdoll_on}] + [
        {"target": ref(c), "method": "SetEnabled", "argument": not ragdoll_on}
        for c in ("heroController", "heroCapsule", "heroBody")]

PANEL = {"name": "Panel", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1080, 1920]}}],
         "children": [button("Go limp", 0.9, calls(True)), button("Stand up", 0.84, calls(False))]}

SCENE = {"//": "The kit's character demo: a character walking and jumping on keyboard, gamepad or touch, a "
               "ragdoll toggle and a ragdoll falling. Written by tools/kit/build_kit_characters.py.",
         "objects": [
    {"name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
        "ambientLight": [0.42, 0.44, 0.5], "skyColor": [0.25, 0.5, 0.92], "horizonColor": [0.8, 0.88, 0.97],
        "groundColor": [0.4, 0.38, 0.34]}}]},
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 3.2, -6.5], "rotation": [18, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 55}}]},
    {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [16, 1, 16], "components": [
        {"type": "BoxCollider"},
        {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": rmat("ground")}}]},
    kit_input.MANAGER, CHARACTER, FALLING, DUMMY, SAW, PANEL] + BALLS}

if __name__ == "__main__":
    write("scenes/kit-characters.json", SCENE)
    write("templates/kit/humanoid_ragdoll.json", RAGDOLL)
    write("templates/kit/humanoid_animated.json", ANIMATED)
    write("templates/kit/cut_effect.json", CUT)
