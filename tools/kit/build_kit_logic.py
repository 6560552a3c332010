#!/usr/bin/env python3
"""Writes the kit's logic demo: assets/scenes/kit-logic.json.

A timer whose sections colour a lamp (and whose reset starts it again), a
signal whose state a button steps, a ball that teleports home, to the pad it
fell through or to a random point, a spawner with spawn and clear buttons, and
a linker that drives an animator float from the ball's speed and shows it and
a health value in labels. The file is ordinary scene data: edit it by hand or
change this and run it again (python3 tools/kit/build_kit_logic.py).
"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "levels"))
from scene_files import write  # noqa: E402

def cube(name, id, pos, mat, extra=None, scale=None, mesh="meshes/cube", **kw):
    o = {"id": id, "name": name, "position": pos,
         "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": mesh}, "materials": [{"asset": "materials/render/%s.json" % mat}]}}] + (extra or [])}
    if scale: o["scale"] = scale
    o.update(kw)
    return o
def call(ref, method, arg=None):
    c = {"target": {"ref": ref}, "method": method}
    if arg is not None: c["argument"] = arg
    return c
def colour(ref, rgb): return call(ref, "AlbedoColor", rgb)
RED, GREEN, BLUE, YELLOW = [1, 0.2, 0.2], [0.2, 0.9, 0.3], [0.25, 0.4, 1], [1, 0.85, 0.2]

def rect(amin, amax):
    return {"type": "RectTransform", "fields": {"anchorMin": amin, "anchorMax": amax, "sizeDelta": [0, 0]}}
def label(id, text, size=34):
    return {"id": id, "name": "Label", "components": [rect([0, 0], [1, 1]),
            {"type": "Text", "fields": {"text": text, "fontSize": size, "alignment": "MiddleCenter", "raycastTarget": False}}]}
buttons = []
def button(id, text, calls):
    i = len(buttons)
    col, row = i % 4, i // 4
    x0 = 0.02 + col * 0.245
    y1 = 0.2 - row * 0.095
    buttons.append({"id": id, "name": text, "components": [rect([x0, y1 - 0.085], [x0 + 0.225, y1]),
        {"type": "Image", "fields": {"color": [0.2, 0.3, 0.5, 0.9]}},
        {"type": "Button", "fields": {"onClick": calls}}], "children": [label(id + "Label", text)]})

button("nextState", "Next state", [call("signalState", "SelectNext")])
button("home", "Home", [call("ballTeleport", "Mode", "InitialPosition"), call("ballTeleport", "Teleport")])
button("lastPad", "Last pad", [call("ballTeleport", "Mode", "ActiveTeleport"), call("ballTeleport", "Teleport")])
button("random", "Random", [call("ballTeleport", "Mode", "Random"), call("ballTeleport", "Teleport")])
button("spawn", "Spawn", [call("spawnerSpawn", "Instantiate", {"ref": "crate"})])
button("clear", "Clear", [call("spawnerDestroy", "DestroyChildren")])
button("hurt", "Hurt", [call("healthController", "Health", 25)])
button("heal", "Heal", [call("healthController", "SetFullHealth")])

def readout(id, amin, amax, text):
    return {"id": id, "name": id, "components": [rect(amin, amax),
            {"type": "Text", "fields": {"text": text, "fontSize": 40, "alignment": "MiddleLeft", "raycastTarget": False}}]}

link = lambda name, sp, st, sn, tp, tt, tn: {"name": name, "SourceObjectPath": sp, "SourceComponentType": st,
    "SourceParameterName": sn, "TargetObjectPath": tp, "TargetComponentType": tt, "TargetParameterName": tn}

scene = {"//": "The kit's logic pieces wired together: a timer whose sections colour a lamp, a state "
               "controller stepped by a button, a ball that teleports home, to the pad it fell through or "
               "to a random point, a spawner with spawn and clear buttons, and a linker that drives an "
               "animator float from the ball's speed and shows it and a health value in labels.",
 "objects": [
  {"id": "settings", "name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
      "ambientLight": [0.42, 0.44, 0.5], "skyColor": [0.25, 0.5, 0.92], "horizonColor": [0.8, 0.88, 0.97], "groundColor": [0.4, 0.38, 0.34]}}]},
  {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 5.5, -9], "rotation": [22, 0, 0],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
  {"id": "sun", "name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
  cube("Ground", "ground", [0, -0.5, 0], "ground", [{"type": "BoxCollider"}], scale=[24, 1, 16]),

  # The timer: each section's end colours the lamp for the next; the reset starts it again.
  cube("Lamp", "lamp", [-3.2, 1, 3], "white", [{"type": "ObjectColorVisual", "id": "lampColour", "fields": {"AlbedoColor": RED}}],
       scale=[1.5, 2, 1.5]),
  {"id": "sequence", "name": "Sequence", "components": [{"type": "ObjectTimerController", "id": "timer", "fields": {
      "PlayOnAwake": True,
      "OnReset": [colour("lampColour", RED), call("timer", "StartTimer")],
      "Sequence": [
          {"name": "red", "Time": 1.5, "OnTimeElapsed": [colour("lampColour", GREEN)]},
          {"name": "green", "Time": 1.5, "OnTimeElapsed": [colour("lampColour", BLUE)]},
          {"name": "blue", "Time": 1.5, "OnTimeElapsed": []}]}}]},

  # The state controller: a signal stepped by the "Next state" button.
  cube("Signal", "signal", [-1, 1, 3], "white", [
      {"type": "ObjectColorVisual", "id": "signalColour", "fields": {"AlbedoColor": RED}},
      {"type": "ObjectStateController", "id": "signalState", "fields": {"States": [
          {"name": "stop", "OnSelect": [colour("signalColour", RED)]},
          {"name": "wait", "OnSelect": [colour("signalColour", YELLOW)]},
          {"name": "go", "OnSelect": [colour("signalColour", GREEN)]}]}}]),

  # Teleports: the ball falls through pad A (a teleport point) at the start.
  cube("Pad A", "padA", [1.6, 0.1, 0], "green", [{"type": "BoxCollider", "fields": {"isTrigger": True}},
       {"type": "ObjectTeleportController"}], scale=[1.6, 0.2, 1.6]),
  {"id": "pointB", "name": "Point B", "position": [3, 3, 2.5]},
  {"id": "pointC", "name": "Point C", "position": [0, 3, -1.5]},
  cube("Ball", "ball", [1.6, 3, 0], "red", [
      {"type": "Rigidbody", "fields": {"mass": 1}},
      {"type": "SphereCollider", "fields": {"radius": 0.5}},
      {"type": "ObjectTeleportableController", "id": "ballTeleport", "fields": {
          "Mode": "ActiveTeleport", "Teleports": [{"ref": "pointB"}, {"ref": "pointC"}]}}], mesh="meshes/sphere"),

  # Spawn and destroy: clones of the crate below the spawner.
  {"id": "prototypes", "name": "Prototypes", "active": False, "children": [
      cube("Crate", "crate", [0, 0, 0], "blue", [{"type": "Rigidbody", "fields": {"mass": 1}}, {"type": "BoxCollider"}],
           scale=[0.8, 0.8, 0.8])]},
  {"id": "spawner", "name": "Spawner", "position": [-2.5, 4, -1], "components": [
      {"type": "ObjectSpawnController", "id": "spawnerSpawn"}, {"type": "ObjectDestroyController", "id": "spawnerDestroy"}]},

  # The linker: the ball's speed into the gauge's animator float, that float and a health value into labels.
  {"id": "gauge", "name": "Gauge", "components": [{"type": "Animator", "id": "gaugeAnimator", "fields": {
      "parameters": [{"name": "Speed", "type": "Float"}]}}]},
  {"id": "health", "name": "Health", "components": [{"type": "ObjectHealthController", "id": "healthController"}]},
  {"id": "meter", "name": "Meter", "components": [{"type": "ParameterLinkerController", "id": "linker", "fields": {"Links": [
      link("ball speed to gauge", "/Ball", "Rigidbody", "speed", "/Gauge", "Animator", "Speed"),
      link("gauge to label", "/Gauge", "Animator", "Speed", "/Canvas/SpeedLabel", "Text", "text"),
      link("health to label", "/Health", "ObjectHealthController", "Health", "/Canvas/HealthLabel", "Text", "text")]}}]},

  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}}],
   "children": [readout("SpeedCaption", [0.05, 0.94], [0.5, 0.98], "Ball speed"),
                readout("SpeedLabel", [0.05, 0.89], [0.5, 0.94], "0.00"),
                readout("HealthCaption", [0.55, 0.94], [0.95, 0.98], "Health"),
                readout("HealthLabel", [0.55, 0.89], [0.95, 0.94], "100.00")] + buttons},
 ]}

if __name__ == "__main__":
    write("scenes/kit-logic.json", scene)
