#!/usr/bin/env python3
"""Writes the kit's playground: assets/scenes/kit-playground.json and the input
layout its avatars hand to a player (assets/templates/kit/playground_layout.json).

A capsule walker with a third-person camera: V steps through the camera modes
near, far and shoulder; T holds the top view, a mode reachable only by name.
Walls, a corner and a low ceiling keep the camera honest. F uses what the walker
looks at: crates to pick up (F again drops them), a bench to sit on and a cart
to drive (W A S D), left again with X. C flies a free camera that turns with
the view (W A S D along the view, E up, Q down; X comes back).
The files are ordinary scene data: edit them by hand or change this and run it
again (python3 tools/kit/build_kit_playground.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "levels"))
sys.path.insert(0, os.path.dirname(__file__))
from scene_files import write, ref  # noqa: E402
from build_kit_input import rect, image, text, region, touch_button, movement_joystick, STRETCH, direction, show, postprocess, touch_controls, prompts, layout_switch  # noqa: E402

# ------------------------------------------------------------------ the layout

# Each virtual input: its avatar entry type, its device classes and whether an on-screen control feeds it.
BUTTON, DIR = "MechanicalButtonController", "MechanicalDirection2DController"
INPUTS = [
    ("Movement", "Direction", {"Keyboard": DIR, "Gamepad": DIR}, True),
    ("Jump", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, False),
    ("ViewDelta", "Direction", {"Keyboard": DIR, "Mouse": DIR, "Gamepad": DIR}, True),
    ("Interact", "Button", {"Keyboard": BUTTON, "Mouse": BUTTON, "Gamepad": BUTTON}, True),
    ("Exit", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, True),
    ("CycleCamera", "Button", {"Keyboard": BUTTON, "Mouse": BUTTON, "Gamepad": BUTTON}, True),
    ("TopView", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, False),
    ("FreeCamera", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, True),
    # Flying, the on-screen joystick steers the free camera.
    ("CameraHorizontal", "Direction", {"Keyboard": DIR, "Gamepad": DIR}, "MovementTouch"),
    ("CameraRise", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, True),
    ("CameraDescend", "Button", {"Keyboard": BUTTON, "Gamepad": BUTTON}, True),
]

def hub(name, devices, touch):
    fields = {d: ref("%s%s" % (name, d)) for d in devices}
    if touch: fields["Touchscreen"] = ref(touch if isinstance(touch, str) else "%sTouch" % name)
    return {"id": name, "name": name, "components": [
        {"type": "InputHubController", "id": name + "Hub", "fields": fields},
        postprocess(name)],
        "children": [{"name": d, "components": [{"type": cls, "id": "%s%s" % (name, d)}]}
                     for d, cls in devices.items()]}

TOUCH = touch_controls([
        movement_joystick(),
        region("ViewDelta", (0.5, 0.12), (1, 0.5),
               {"type": "TouchscreenTrackpadController", "id": "ViewDeltaTouch",
                "fields": {"HorizontalSensitivity": 0.2, "VerticalSensitivity": 0.2}}, "look"),
        touch_button("Interact", (0.80, 0.015), (0.97, 0.105), "Use"),
        touch_button("Exit", (0.61, 0.015), (0.78, 0.105), "Exit"),
        touch_button("CycleCamera", (0.80, 0.90), (0.97, 0.985), "View"),
        touch_button("FreeCamera", (0.61, 0.90), (0.78, 0.985), "Fly"),
        touch_button("CameraRise", (0.03, 0.36), (0.20, 0.44), "Up"),
        touch_button("CameraDescend", (0.22, 0.36), (0.39, 0.44), "Down"),
    ])

PROMPTS = prompts((0.03, 0.80), (0.97, 0.99), 26, "UpperLeft")

LAYOUT = {"//": "A player's input layout in the playground: one hub per virtual input, the on-screen controls and the "
                "prompts. The configuration below the scene's ManagerInputController supplies the controls.",
          "object": {"id": "layout", "name": "InputLayout", "components": [
              {"type": "InputConfigurationController"},
              layout_switch()],
              "children": [hub(n, d, t) for n, _, d, t in INPUTS] + [TOUCH, PROMPTS]}}

# ------------------------------------------------------------------ the controls

def key(name): return (BUTTON, {"Name": name})

CONTROLS = {
    "Movement": {"Keyboard": (DIR, direction("A", "D", "S", "W")),
                 "Gamepad": (DIR, direction("LeftStickX", "LeftStickX", "LeftStickY", "LeftStickY"))},
    "Jump": {"Keyboard": key("Space"), "Gamepad": key("JoystickButton0")},
    # Down looks down (a positive pitch).
    "ViewDelta": {"Keyboard": (DIR, direction("LeftArrow", "RightArrow", "UpArrow", "DownArrow")),
                  "Mouse": (DIR, direction("Mouse X", "Mouse X", "Mouse Y", "Mouse Y")),
                  "Gamepad": (DIR, direction("RightStickX", "RightStickX", "RightStickY", "RightStickY"))},
    "Interact": {"Keyboard": key("F"), "Mouse": key("MouseLeft"), "Gamepad": key("JoystickButton2")},
    "Exit": {"Keyboard": key("X"), "Gamepad": key("JoystickButton1")},
    "CycleCamera": {"Keyboard": key("V"), "Mouse": key("MouseRight"), "Gamepad": key("JoystickButton3")},
    "TopView": {"Keyboard": key("T"), "Gamepad": key("JoystickButton4")},
    "FreeCamera": {"Keyboard": key("C"), "Gamepad": key("JoystickButton5")},
    "CameraHorizontal": {"Keyboard": (DIR, direction("A", "D", "S", "W")),
                         "Gamepad": (DIR, direction("LeftStickX", "LeftStickX", "LeftStickY", "LeftStickY"))},
    "CameraRise": {"Keyboard": key("E"), "Gamepad": key("RightTrigger")},
    "CameraDescend": {"Keyboard": key("Q"), "Gamepad": key("LeftTrigger")},
}

MANAGER = {"id": "inputManager", "name": "InputManager", "components": [{"type": "ManagerInputController"}],
           "children": [{"name": "Player0", "children": [
               {"name": inp, "children": [{"name": dev, "components": [{"type": cls, "fields": f}]}
                                         for dev, (cls, f) in devices.items()]}
               for inp, devices in CONTROLS.items()]}]}

# ------------------------------------------------------------------ the scene

def mat(name): return [{"asset": "materials/render/%s.json" % name}]
def cube(material): return {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": mat(material)}}

def inputs(wired=None):
    wired = wired or {}
    out = []
    for name, kind, _, _ in INPUTS:
        value = {"Type": kind}
        value.update(wired.get(name, {}))
        out.append({"key": name, "value": value})
    return out

def avatar_input(cid, wired=None):
    return {"type": "AvatarOverallInput", "id": cid, "fields": {
        "AvatarLayoutTemplate": {"template": "templates/kit/playground_layout.json"}, "Inputs": inputs(wired)}}

def mode(origin, distance, cycle=False, **extra):
    m = {"IsInSelectionCycle": cycle, "Origin": ref(origin), "Distance": distance, "DistanceLerp": 0.15,
         "FocusDistance": 30, "FOV": 60, "FOVLerp": 0.15}
    m.update(extra)
    return m

def modes(cid, entries):
    return {"type": "CameraViewConfiguration", "id": cid,
            "fields": {"Configurations": [{"key": k, "value": v} for k, v in entries]}}

def highlight(hid, size):
    """A glowing shell around an object, shown while something focuses it."""
    return {"id": hid, "name": "Highlight", "active": False, "scale": size, "components": [cube("marker")]}

def receiver(hid, extra=None):
    fields = {"OnInteractionActive": [show(hid, True)], "OnInteractionInactive": [show(hid, False)]}
    return {"type": "InteractionReceiverController", "id": extra, "fields": fields} if extra else \
        {"type": "InteractionReceiverController", "fields": fields}

def box(name, pos, size, material, extra=(), children=(), rot=None):
    o = {"name": name, "position": list(pos), "scale": list(size), "components": [{"type": "BoxCollider"}, cube(material)] + list(extra)}
    if rot: o["rotation"] = list(rot)
    if children: o["children"] = list(children)
    return o

WALKER = {"id": "walker", "name": "Walker", "position": [0, 1, 0], "components": [
    {"type": "Rigidbody", "fields": {"mass": 1, "freezeRotation": True}},
    {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}},
    {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/capsule"}, "materials": mat("yellow")}},
    {"type": "CameraCollisionController"},
    avatar_input("walkerInput", {
        "CycleCamera": {"OnPress": [{"target": ref("walkerModes"), "method": "SelectInCycle", "argument": True}]},
        "TopView": {"OnPress": [{"target": ref("walkerModes"), "method": "activeMode", "argument": "Top"}],
                    "OnRelease": [{"target": ref("walkerModes"), "method": "ReturnToCycle"}]},
        "FreeCamera": {"OnPress": [{"target": ref("rig"), "method": "parent", "argument": ref("freeCamera")}]}}),
    modes("walkerModes", [
        ("Near", mode("walkerHead", 3.5, True, Autofollow="AvatarVelocity", AutofollowLerp=0.04, AutofollowTimeout=2)),
        ("Far", mode("walkerHead", 8, True, FOV=55)),
        ("Shoulder", mode("walkerShoulder", 1.6, True, FOV=50, YLimit=[-50, 50])),
        ("Top", mode("walkerHead", 12, False, YLimit=[50, 89], FOV=45))]),
    {"type": "ConfigurationEventController", "fields": {"Configuration": ref("walkerModes")}},
    {"type": "SimpleAvatarMovement", "fields": {"SteerAxis": "", "MoveInView": True, "Speed": 4}},
    {"type": "InteractionSenderController", "fields": {"RayOrigin": ref("walkerHead"), "RayLength": 3, "RayThickness": 0.15}}],
    "children": [
        {"id": "walkerHead", "name": "Head", "position": [0, 0.6, 0]},
        {"id": "walkerShoulder", "name": "Shoulder", "position": [0.6, 0.75, 0]},
        {"name": "Nose", "position": [0, 0.5, 0.45], "scale": [0.4, 0.2, 0.2], "components": [cube("red")]},
        {"id": "rig", "name": "PlayerRig", "tag": "MainCamera", "components": [
            {"type": "PlayerCameraController", "fields": {"PlayerIndex": 0, "AvatarLayoutParent": ref("rig")}},
            {"type": "CameraViewController"},
            {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05}}]}]}

# A cart the walker sits in and drives; its door is the seat's receiver.
CART = {"id": "cart", "name": "Cart", "position": [0, 0.55, 4.6], "components": [
    {"type": "Rigidbody", "fields": {"mass": 4, "freezeRotation": True}},
    {"type": "BoxCollider", "fields": {"size": [1.6, 0.9, 2.4]}},
    {"type": "CameraCollisionController"},
    avatar_input("cartInput"),
    modes("cartModes", [("Drive", mode("cartPivot", 6, True, YLimit=[-10, 60]))]),
    {"type": "SimpleAvatarMovement", "fields": {"SteerAxis": "", "MoveInView": True, "Speed": 4, "JumpSpeed": 0}}],
    "children": [
        {"name": "Body", "scale": [1.6, 0.9, 2.4], "components": [cube("blue")]},
        {"id": "cartPivot", "name": "Pivot", "position": [0, 1.8, 0]},
        {"name": "Seat", "position": [0, 0.9, -0.4], "components": [
            {"type": "AvatarSeatController", "fields": {"InteractionReceiver": ref("cartDoor")}}]},
        {"name": "Door", "position": [0, 1.0, -1.25], "scale": [1.2, 0.9, 0.1], "components": [
            {"type": "BoxCollider"}, cube("white"), receiver("cartGlow", "cartDoor")],
         "children": [highlight("cartGlow", [1.1, 1.15, 1.8])]}]}

BENCH = {"id": "bench", "name": "Bench", "position": [-5, 0.3, 3], "components": [
    {"type": "BoxCollider", "fields": {"size": [2.4, 0.6, 0.8]}},
    {"type": "CameraCollisionController"},
    avatar_input("benchInput"),
    modes("benchModes", [("Sit", mode("benchPivot", 4, True))])],
    "children": [
        {"name": "Plank", "scale": [2.4, 0.6, 0.8], "components": [cube("dark")]},
        {"id": "benchPivot", "name": "Pivot", "position": [0, 1.6, 0]},
        {"name": "Seat", "position": [0, 1.2, 0], "components": [
            {"type": "AvatarSeatController", "fields": {"InteractionReceiver": ref("benchBack")}}]},
        {"name": "Back", "position": [0, 1.1, 0.45], "scale": [2.4, 1.0, 0.12], "components": [
            {"type": "BoxCollider"}, cube("dark"), receiver("benchGlow", "benchBack")],
         "children": [highlight("benchGlow", [1.03, 1.1, 1.8])]}]}

def crate(i, pos):
    return {"name": "Crate %d" % i, "position": list(pos), "scale": [0.5, 0.5, 0.5], "components": [
        {"type": "Rigidbody", "fields": {"mass": 0.5}},
        {"type": "BoxCollider"}, cube("red"), receiver("crateGlow%d" % i),
        # Carried, a crate rests on the walker; F again drops it.
        {"type": "ObjectPickupController", "fields": {"DropOnNextPress": True, "HoldBodyStill": True}}],
        "children": [highlight("crateGlow%d" % i, [1.25, 1.25, 1.25])]}

def post(pos): return box("Post", pos, [0.5, 1.2, 0.5], "dark")

FREE = {"id": "freeCamera", "name": "Free camera", "position": [0, 6, -7], "components": [
    {"type": "CameraCollisionController"},
    avatar_input("freeInput", {
        "Exit": {"OnPress": [{"target": ref("rig"), "method": "parent", "argument": ref("walker")}]}}),
    modes("freeModes", [("Free", mode("freeCamera", 0, True, YLimit=[-85, 85], FOVLerp=0.1))]),
    {"type": "CameraMovementController", "fields": {"Motion": "Local", "Speed": 0.12, "TurnWithView": True}}]}

SCENE = {"//": "The kit's playground: a walker with a third-person camera, seats, pickups and a free camera. "
               "Written by tools/kit/build_kit_playground.py.",
         "objects": [
    {"name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
        "ambientLight": [0.42, 0.44, 0.5], "skyColor": [0.25, 0.5, 0.92], "horizonColor": [0.8, 0.88, 0.97],
        "groundColor": [0.4, 0.38, 0.34]}}]},
    {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
    box("Ground", (0, -0.5, 4), (30, 1, 30), "ground"),
    # A corner to back into and a low ceiling to walk under.
    box("Back wall", (-3, 1.5, -3), (8, 3, 0.3), "green"),
    box("Side wall", (-7, 1.5, 1), (0.3, 3, 8), "green"),
    box("Long wall", (5, 1.5, 5), (0.3, 3, 16), "green"),
    box("Low ceiling", (3, 2.45, -0.5), (3.4, 0.2, 3.5), "white"),
    post((1.4, 0.6, -2.1)), post((4.6, 0.6, -2.1)), post((1.4, 0.6, 1.1)),
    box("Pedestal", (-2, 0.6, 8.2), (0.7, 1.2, 0.7), "dark"),
    crate(1, (-2, 1.45, 8.2)),
    crate(2, (2.2, 0.25, 8)),
    crate(3, (-3.2, 0.25, -1.5)),
    MANAGER, WALKER, CART, BENCH, FREE]}

if __name__ == "__main__":
    write("templates/kit/playground_layout.json", LAYOUT)
    write("scenes/kit-playground.json", SCENE)
