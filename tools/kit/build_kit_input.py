#!/usr/bin/env python3
"""Writes the kit's input demo: assets/scenes/kit-input.json and the input
layout its avatar hands to a player (assets/templates/kit/input_layout.json).

A capsule avatar walks by "Movement", turns by "Steer" and jumps on "Jump",
from the keyboard, the mouse, a gamepad or the on-screen controls. The
prompts at the top follow the device in use, the panel shows every virtual
input live and rebinds controls (saved per player in bindings.json beside the
settings). The files are ordinary scene data: edit them by hand or change this
and run it again (python3 tools/kit/build_kit_input.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "levels"))
from scene_files import write, ref  # noqa: E402

def rect(amin, amax, size=(0, 0), pos=(0, 0), pivot=None):
    f = {"anchorMin": list(amin), "anchorMax": list(amax), "sizeDelta": list(size)}
    if pos != (0, 0): f["anchoredPosition"] = list(pos)
    if pivot: f["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": f}

def image(color, target=False, cid=None):
    c = {"type": "Image", "fields": {"color": color, "raycastTarget": target}}
    if cid: c["id"] = cid
    return c

def text(t, size=30, align="MiddleCenter", color=(1, 1, 1, 1), cid=None):
    c = {"type": "Text", "fields": {"text": t, "fontSize": size, "alignment": align, "color": list(color),
                                    "raycastTarget": False}}
    if cid: c["id"] = cid
    return c

def label(t, size=30, cid=None):
    return {"name": "Label", "components": [rect((0, 0), (1, 1)), text(t, size, cid=cid)]}

STRETCH = rect((0, 0), (1, 1))

# ------------------------------------------------------------------ the layout

# Each virtual input: its avatar entry and the device classes it has. The
# layout's devices carry no controls of their own: the scene's configuration
# (Player0 below the input manager) fills them in when the layout starts.
INPUTS = [
    ("Movement", {"Keyboard": "MechanicalDirection2DController", "Gamepad": "MechanicalDirection2DController"}),
    ("Jump", {"Keyboard": "MechanicalButtonController", "Mouse": "MechanicalButtonController",
              "Gamepad": "MechanicalButtonController"}),
    ("Steer", {"Keyboard": "MechanicalAxisController", "Gamepad": "MechanicalAxisController"}),
    ("ViewDelta", {"Mouse": "MechanicalDirection2DController", "Gamepad": "MechanicalDirection2DController"}),
    ("Interact", {"Keyboard": "MechanicalButtonController", "Gamepad": "MechanicalButtonController"}),
]

# The view input turns as far as the mouse (or a finger on the trackpad)
# moves: its direction reaches the avatar unshortened. Every other direction
# is kept within length 1, so a diagonal walks no faster than straight.
UNSHORTENED = {"ViewDelta"}

def postprocess(name):
    fields = {"AvatarInputName": name}
    if name in UNSHORTENED: fields["NormalizeMagnitude"] = False
    return {"type": "InputPostprocessController", "fields": fields}

def hub(name, devices):
    fields = {d: ref("%s%s" % (name, d)) for d in devices}
    fields["Touchscreen"] = ref("%sTouch" % name)
    return {"id": name, "name": name, "components": [
        {"type": "InputHubController", "id": name + "Hub", "fields": fields},
        postprocess(name)],
        "children": [{"name": d, "components": [{"type": cls, "id": "%s%s" % (name, d)}]}
                     for d, cls in devices.items()]}

# A region of the screen that a touch control claims, shown faintly.
def region(name, amin, amax, control, hint, extra=(), children=()):
    return {"name": name, "components": [STRETCH], "children": [
        {"name": "Touchscreen", "id": name + "Region",
         "components": [rect(amin, amax), image([1, 1, 1, 0.06]), control] + list(extra),
         "children": [{"name": "Hint", "components": [rect((0, 1), (1, 1), (0, 60), (0, -40)),
                                                       text(hint, 28, color=(1, 1, 1, 0.45))]}] + list(children)}]}

def movement_joystick():
    """The on-screen joystick in the lower left that feeds "Movement"."""
    return region("Movement", (0, 0), (0.5, 0.34),
                  {"type": "TouchscreenJoystickController", "id": "MovementTouch"}, "move",
                  extra=[{"type": "TouchscreenJoystickAnimator", "fields": {
                      "Base": ref("joystickBase"), "Button": ref("joystickKnob"), "Controller": ref("MovementTouch")}}],
                  children=[{"name": "Base", "components": [rect((0.5, 0.5), (0.5, 0.5), (240, 240)),
                                                            image([1, 1, 1, 0.35], cid="joystickBase")],
                             "children": [{"name": "Knob", "components": [
                                 rect((0.5, 0.5), (0.5, 0.5), (110, 110)), image([1, 1, 1, 0.8], cid="joystickKnob")]}]}])

def touch_button(name, amin, amax, caption):
    return {"name": name, "components": [STRETCH], "children": [
        {"name": "Touchscreen", "components": [
            rect(amin, amax), image([0.95, 0.55, 0.2, 0.85], True, cid=name + "Face"),
            {"type": "Button", "fields": {"targetGraphic": ref(name + "Face")}},
            {"type": "TouchscreenButtonController", "id": name + "Touch"}],
         "children": [label(caption, 40)]}]}

# The layout's two overlays: the on-screen controls and the prompts, each on
# a canvas of its own that the layout switch shows or hides.
def overlay(cid, name, children):
    return {"id": cid, "name": name, "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "sortingOrder": 1}}], "children": children}

def touch_controls(children): return overlay("touchControls", "TouchControls", children)

def prompts(amin, amax, size, align):
    return overlay("promptCanvas", "PromptCanvas", [{"id": "prompts", "name": "Prompts", "components": [
        rect(amin, amax), text("", size, align), {"type": "MechanicalPromptsUI"}]}])

def show(target, on): return {"target": ref(target), "method": "SetActive", "argument": on}

# The layout switch: the on-screen controls while the touchscreen is in use, the prompts otherwise.
def layout_switch():
    return {"type": "LayoutSwitchUI", "fields": {
        "OnTouchscreenInput": [show("touchControls", True), show("promptCanvas", False)],
        "OnKeyboardMouseInput": [show("touchControls", False), show("promptCanvas", True)],
        "OnGamepadInput": [show("touchControls", False), show("promptCanvas", True)]}}

TOUCH = touch_controls([
        movement_joystick(),
        region("Steer", (0.5, 0.12), (1, 0.34),
               {"type": "TouchscreenSteerController", "id": "SteerTouch"}, "steer",
               extra=[{"type": "TouchscreenSteerAnimator", "fields": {
                   "Steer": ref("steerWheel"), "SteerAngle": -60, "Controller": ref("SteerTouch")}}],
               children=[{"name": "Wheel", "components": [rect((0.5, 0.5), (0.5, 0.5), (330, 44)),
                                                          image([0.55, 0.85, 1, 0.85], cid="steerWheel")]}]),
        region("ViewDelta", (0.5, 0.36), (1, 0.6),
               {"type": "TouchscreenTrackpadController", "id": "ViewDeltaTouch",
                "fields": {"HorizontalSensitivity": 0.1, "VerticalSensitivity": 0.1}}, "look"),
        touch_button("Jump", (0.80, 0.015), (0.97, 0.105), "Jump"),
        touch_button("Interact", (0.61, 0.015), (0.78, 0.105), "Use"),
    ])

PROMPTS = prompts((0.03, 0.905), (0.97, 0.99), 30, "UpperCenter")

LAYOUT = {"//": "A player's input layout: one hub per virtual input with its device components, the on-screen controls "
                "(each in a child named Touchscreen below an object named after its input) and the prompts. The "
                "configuration below the scene's ManagerInputController supplies the controls.",
          "object": {"id": "layout", "name": "InputLayout", "components": [
              {"type": "InputConfigurationController"},
              layout_switch()],
              "children": [hub(n, d) for n, d in INPUTS] + [TOUCH, PROMPTS]}}

# ------------------------------------------------------------------ the scene

def direction(hn, hp, vn, vp):
    return {"HorizontalNegativeName": hn, "HorizontalPositiveName": hp,
            "VerticalNegativeName": vn, "VerticalPositiveName": vp}

# Player0's controls: what a first start plays with, and what "Reset" restores.
CONTROLS = {
    "Movement": {"Keyboard": ("MechanicalDirection2DController", direction("A", "D", "S", "W")),
                 "Gamepad": ("MechanicalDirection2DController",
                             direction("LeftStickX", "LeftStickX", "LeftStickY", "LeftStickY"))},
    "Jump": {"Keyboard": ("MechanicalButtonController", {"Name": "Space"}),
             "Mouse": ("MechanicalButtonController", {"Name": "MouseRight"}),
             "Gamepad": ("MechanicalButtonController", {"Name": "JoystickButton0"})},
    "Steer": {"Keyboard": ("MechanicalAxisController", {"NegativeName": "Q", "PositiveName": "E"}),
              "Gamepad": ("MechanicalAxisController", {"NegativeName": "LeftTrigger", "PositiveName": "RightTrigger"})},
    "ViewDelta": {"Mouse": ("MechanicalDirection2DController", direction("Mouse X", "Mouse X", "Mouse Y", "Mouse Y")),
                  "Gamepad": ("MechanicalDirection2DController",
                              direction("RightStickX", "RightStickX", "RightStickY", "RightStickY"))},
    "Interact": {"Keyboard": ("MechanicalButtonController", {"Name": "F"}),
                 "Gamepad": ("MechanicalButtonController", {"Name": "JoystickButton2"})},
}

MANAGER = {"id": "inputManager", "name": "InputManager", "components": [{"type": "ManagerInputController"}],
           "children": [{"name": "Player0", "children": [
               {"name": inp, "children": [{"name": dev, "components": [{"type": cls, "fields": f}]}
                                         for dev, (cls, f) in devices.items()]}
               for inp, devices in CONTROLS.items()]}]}

ENTRIES = [("Movement", "Direction"), ("Jump", "Button"), ("Steer", "Axis"), ("ViewDelta", "Direction"),
           ("Interact", "Button"), ("Exit", "Button"), ("CameraHorizontal", "Direction"),
           ("CameraRise", "Button"), ("CameraDescend", "Button")]

def mat(name): return [{"asset": "materials/render/%s.json" % name}]

AVATAR = {"id": "avatar", "name": "Avatar", "position": [0, 1, 0], "rotation": [0, 180, 0], "components": [
    {"type": "Rigidbody", "id": "avatarBody", "fields": {"mass": 1, "freezeRotation": True}},
    {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}},
    {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/capsule"}, "materials": mat("yellow")}},
    {"type": "AvatarOverallInput", "id": "avatarInput", "fields": {
        "AvatarLayoutTemplate": {"template": "templates/kit/input_layout.json"},
        "Inputs": [{"key": k, "value": {"Type": t}} for k, t in ENTRIES]}},
    {"type": "SimpleAvatarMovement", "id": "avatarMovement"}],
    "children": [
        {"name": "Nose", "position": [0, 0.5, 0.5], "scale": [0.45, 0.25, 0.3], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": mat("red")}}]},
        {"id": "rig", "name": "PlayerRig", "components": [
            {"type": "PlayerCameraController", "id": "binding", "fields": {"PlayerIndex": 0, "AvatarLayoutParent": ref("rig")}}]}]}

def rebind_button(i, caption_id, inp, dev, fields):
    y = 0.857 - i * 0.04
    return {"id": caption_id, "name": "Rebind " + inp + " " + dev, "components": [
        rect((0.56, y), (0.97, y + 0.035)), image([0.2, 0.3, 0.45, 0.9], True),
        {"type": "InputRebindButtonUI", "id": caption_id + "Ui", "fields": {
            "InputName": inp, "DeviceName": dev, "FieldNames": fields, "Label": ref(caption_id + "Label")}},
        {"type": "Button", "fields": {"onClick": [{"target": ref(caption_id + "Ui"), "method": "StartRebind"}]}}],
        "children": [label("", 26, cid=caption_id + "Label")]}

REBINDS = [("Jump", "Keyboard", ["Name"]), ("Jump", "Gamepad", ["Name"]),
           ("Movement", "Keyboard", ["HorizontalPositiveName"]), ("Steer", "Keyboard", ["PositiveName"]),
           ("Steer", "Gamepad", ["NegativeName", "PositiveName"])]

PANEL = {"id": "panel", "name": "Panel", "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920]}}],
    "children": [
        {"name": "Values", "components": [rect((0.03, 0.655), (0.54, 0.895)), image([0, 0, 0, 0.45])],
         "children": [{"name": "Text", "components": [rect((0, 0), (1, 1), (-30, -24)), text("", 23, "UpperLeft"),
                                                      {"type": "VirtualInputMonitorUI", "fields": {"Player": ref("binding")}}]}]},
    ] + [rebind_button(i, "rebind%d" % i, *r) for i, r in enumerate(REBINDS)] + [
        {"name": "Reset bindings", "components": [
            rect((0.56, 0.657), (0.97, 0.692)), image([0.45, 0.2, 0.2, 0.9], True),
            {"type": "Button", "fields": {"onClick": [
                {"target": ref("inputManager"), "method": "ResetBindings", "argument": 0}]}}],
         "children": [label("Reset bindings", 26)]}]}

SCENE = {"//": "The kit's input demo: an avatar driven from keyboard, mouse, gamepad or the on-screen controls. "
               "Written by tools/kit/build_kit_input.py.",
         "objects": [
    {"name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
        "ambientLight": [0.42, 0.44, 0.5], "skyColor": [0.25, 0.5, 0.92], "horizonColor": [0.8, 0.88, 0.97],
        "groundColor": [0.4, 0.38, 0.34]}}]},
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 13, -10], "rotation": [50, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 55}}]},
    {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [16, 1, 16], "components": [
        {"type": "BoxCollider"},
        {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": mat("ground")}}]},
] + [{"name": "Post %d" % i, "position": [x, 0.5, z], "components": [
        {"type": "BoxCollider"},
        {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "materials": mat("blue")}}]}
     for i, (x, z) in enumerate([(-5, 5), (5, 5), (-5, -5), (5, -5)])] + [MANAGER, AVATAR, PANEL]}

if __name__ == "__main__":
    write("templates/kit/input_layout.json", LAYOUT)
    write("scenes/kit-input.json", SCENE)
