#!/usr/bin/env python3
"""Writes the kit's stock input layout: assets/templates/kit/default_input_layout.json.

A layout a new scene can hand to its avatars as it is: one hub for each of the
eight default virtual inputs, each with its keyboard, mouse, gamepad and
on-screen controls set in the layout itself (no configuration tree needed),
the on-screen controls shown while the touchscreen is in use and the prompts
while keys or a gamepad are. An avatar that takes it declares the eight inputs
(see ENTRIES; docs/kit-input.md lists them). The file is ordinary scene data:
edit it by hand or change this and run it again
(python3 tools/kit/build_kit_default_layout.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "levels"))
sys.path.insert(0, os.path.dirname(__file__))
from scene_files import write, ref  # noqa: E402
from build_kit_input import region, touch_button, movement_joystick, direction, postprocess, touch_controls, prompts, layout_switch  # noqa: E402

BUTTON, DIR = "MechanicalButtonController", "MechanicalDirection2DController"

def key(name): return (BUTTON, {"Name": name})

LEFT_STICK = direction("LeftStickX", "LeftStickX", "LeftStickY", "LeftStickY")
WASD = direction("A", "D", "S", "W")

# The default virtual inputs, in the order the prompts list them: the avatar
# entry's type, the controls of each device, and the on-screen control that
# feeds it (an id of TOUCH below; the free camera's horizontal motion shares
# the walking joystick).
ENTRIES = [
    ("Movement", "Direction", {"Keyboard": (DIR, WASD), "Gamepad": (DIR, LEFT_STICK)}, "MovementTouch"),
    ("Jump", "Button", {"Keyboard": key("Space"), "Gamepad": key("JoystickButton0")}, "JumpTouch"),
    # Down looks down (a positive pitch).
    ("ViewDelta", "Direction", {"Keyboard": (DIR, direction("LeftArrow", "RightArrow", "UpArrow", "DownArrow")),
                                "Mouse": (DIR, direction("Mouse X", "Mouse X", "Mouse Y", "Mouse Y")),
                                "Gamepad": (DIR, direction("RightStickX", "RightStickX", "RightStickY", "RightStickY"))},
     "ViewDeltaTouch"),
    ("CameraHorizontal", "Direction", {"Keyboard": (DIR, WASD), "Gamepad": (DIR, LEFT_STICK)}, "MovementTouch"),
    ("CameraRise", "Button", {"Keyboard": key("E"), "Gamepad": key("RightTrigger")}, "CameraRiseTouch"),
    ("CameraDescend", "Button", {"Keyboard": key("Q"), "Gamepad": key("LeftTrigger")}, "CameraDescendTouch"),
    ("Interact", "Button", {"Keyboard": key("F"), "Mouse": key("MouseLeft"), "Gamepad": key("JoystickButton2")},
     "InteractTouch"),
    ("Exit", "Button", {"Keyboard": key("X"), "Gamepad": key("JoystickButton1")}, "ExitTouch"),
]

def hub(name, devices, touch):
    fields = {d: ref("%s%s" % (name, d)) for d in devices}
    fields["Touchscreen"] = ref(touch)
    return {"id": name, "name": name, "components": [
        {"type": "InputHubController", "id": name + "Hub", "fields": fields}, postprocess(name)],
        "children": [{"name": d, "components": [{"type": cls, "id": "%s%s" % (name, d), "fields": f}]}
                     for d, (cls, f) in devices.items()]}

TOUCH = touch_controls([
        movement_joystick(),
        region("ViewDelta", (0.5, 0.12), (1, 0.5),
               {"type": "TouchscreenTrackpadController", "id": "ViewDeltaTouch",
                "fields": {"HorizontalSensitivity": 0.2, "VerticalSensitivity": 0.2}}, "look"),
        touch_button("Jump", (0.80, 0.015), (0.97, 0.105), "Jump"),
        touch_button("Interact", (0.61, 0.015), (0.78, 0.105), "Use"),
        touch_button("Exit", (0.80, 0.90), (0.97, 0.985), "Exit"),
        touch_button("CameraRise", (0.03, 0.36), (0.20, 0.44), "Up"),
        touch_button("CameraDescend", (0.22, 0.36), (0.39, 0.44), "Down"),
    ])

PROMPTS = prompts((0.03, 0.80), (0.97, 0.99), 26, "UpperLeft")

LAYOUT = {"//": "The kit's stock input layout: every default virtual input (" +
                ", ".join("%s %s" % (n, t) for n, t, _, _ in ENTRIES) +
                ") with its keyboard, mouse, gamepad and on-screen controls. An avatar that takes it declares those "
                "inputs. Written by tools/kit/build_kit_default_layout.py.",
          "object": {"id": "layout", "name": "InputLayout", "components": [
              layout_switch()],
              "children": [hub(n, d, t) for n, _, d, t in ENTRIES] + [TOUCH, PROMPTS]}}

if __name__ == "__main__":
    write("templates/kit/default_input_layout.json", LAYOUT)
