#!/usr/bin/env python3
"""Writes the game's templates (assets/templates/game/*.json), the shipped
courses (assets/scenes/boot.json, level1..N.json, assets/scenes.json) and,
through build_ui.py, the screens.

The files it writes are ordinary scene data: edit them by hand, or change the
templates below or the course tables (courses.py) and run this again
(python3 tools/levels/build_courses.py). The tables are data only and
scene_files.py writes the files, so nothing here imports in a circle.
"""
import json, os, sys

from courses import (LEVELS, SCENERY, SCRAPER_LAYER, RUBBLE_LAYER, SPIRAL_LAYER, FIGURE_LAYER, FIGURE_IGNORES,
                     FIGURE_TRIGGER_LAYER)
from scene_files import ASSETS, ROOT, T, ref, write
import build_ui
from scene_parts import box, mat, mesh, particles, renderer, visual

# ---------------------------------------------------------------- templates

# The spiral generator: one clone per stroke, peeled at the blade. The strip
# grows along local +y with its width on local x (0..1); the starting rotation
# lays local +y along the course (+z) with local -z pointing up, so the
# per-frame turn about -x rolls the strip up into a coil in front of the
# blade. The offset centres the 1-unit-wide strip on the blade. While it grows
# the capsule rides just ahead of the blade, so the coil bursts what it meets;
# at the release it is refitted to the coil and the coil jumps forward.
SPIRAL = {"//": "The spiral generator cloned at the blade for every stroke (tag spirel).",
  "object": {"id": "spiral", "name": "Spiral", "tag": "spirel", "layer": SPIRAL_LAYER,
  "components": [
    {"type": "MeshGenerator", "id": "generator", "fields": {
        "unitLength": 0.02, "thickness": 0.035,
        "startingEulerAngles": [90, 0, 0], "rotationEulerAngles": [-15, 0, 0],
        "spiralVelocity": [0, 7, 9], "spiralLifeSpan": 4,
        "frontColor": [0.42, 0.27, 0.16, 1], "backColor": [0.4, 0.7, 0.33, 1]}},
    {"type": "MeshFilter", "id": "filter"},
    {"type": "MeshRenderer", "id": "stripRenderer", "fields": {"materials": [mat("peel")]}},
    {"type": "CapsuleCollider", "id": "capsule", "fields": {
        "direction": 0, "height": 1.0, "radius": 0.45, "center": [0.5, 0.5, -1.6]}},
    {"type": "Rigidbody", "id": "body", "fields": {"mass": 1, "useGravity": False, "freezeRotation": True}},
    {"type": "FollowScraper", "id": "follow", "fields": {"offset": [-0.5, 0, 0]}},
    {"type": "Spirel_", "id": "impact", "fields": {"forwardforce_brick": 350}},
    {"type": "ScraperPaint", "id": "pattern", "fields": {"coil": ref("generator")}}
  ]}}

# An extra scraper added by a multiplier gate: looks only, no collider.
MINI = {"//": "An extra scraper that a multiplier gate adds to the rig (looks only).",
  "object": {"id": "mini", "name": "ExtraScraper",
  "components": [{"type": "ScraperPaint", "fields": {"renderers": [ref("miniBodyLook")]}}],
  "children": [
    visual("miniBody", "cube", "scraper_body", [0, 0.45, 0], [0.8, 0.55, 1.0], rid="miniBodyLook"),
    visual("miniCab", "cube", "scraper_dark", [0, 0.85, -0.15], [0.55, 0.3, 0.5]),
    visual("miniBlade", "cube", "blade", [0, 0.12, 0.7], [0.9, 0.06, 0.25]),
  ]}}

def part(pid, m, material, position, scale, size=(1, 1, 1)):
    o = visual(pid, m, material, position, scale)
    o["components"].append(box(list(size)))
    return o

# The scraper rig: the body that drives along +z (ScraperMovement), its
# blade (lowered by 2 units at a press: its rest height is 2 above the
def _scraper_layer(o):
    """Every collider of the scraper (its body and the parts that fall apart) on the scraper's layer."""
    if any(c["type"].endswith("Collider") for c in o.get("components", [])):
        o["layer"] = SCRAPER_LAYER
    for child in o.get("children", []):
        _scraper_layer(child)

# ground), the parts that fall apart on a crash, the boost, shock and grass
# effects, the following camera, the press handler and the finish view.
RIG = {"//": "The scraper rig: body, blade, parts that fall apart, effects, camera with FollowScraper, the ClickListener and the finish view. Place one per level at the start of the course; override finishView's position to sit beside the endpoint.",
  "object": {"id": "rig", "name": "Rig", "children": [
    {"id": "scraper", "name": "Scraper", "position": [0, 0.55, 0], "layer": SCRAPER_LAYER,
     "components": [
        {"type": "Rigidbody", "id": "scraperBody", "fields": {"mass": 5, "useGravity": False, "freezeRotation": True}},
        box([1.2, 0.9, 1.3], cid="scraperBox"),
        {"type": "ScraperMovement", "id": "movement", "fields": {
            "scraper": ref("scraperBody"), "velocity": [0, 0, 5],
            "rb": [ref("hull"), ref("cab"), ref("wheelFL"), ref("wheelFR"), ref("wheelBL"), ref("wheelBR"), ref("armL"),
                   ref("armR"), ref("bladePlate")],
            "crasheffect": ref("crashFx"), "throwSpeed": 2.6, "throwLift": 5.5,
            "effect": ref("boostFx"), "shockeffect": ref("shockFx"), "movepoint": ref("finishView"),
            "cam": ref("cameraCam"), "_camScript": ref("cameraFollow"), "grasseffect": ref("grassFx")}},
        {"type": "AudioSource", "id": "humSource", "fields": {
            "clip": {"asset": "sounds/engine.json"}, "loop": True, "playOnAwake": False, "volume": 0.4,
            "outputAudioMixerGroup": {"asset": "sounds/catalogue/sfx.json"}}},
        {"type": "ScraperPaint", "id": "paint", "fields": {
            "renderers": [ref("hullLook")], "blade": ref("bladePlateLook"), "trail": ref("lookTrail")}},
        {"type": "EngineHum", "id": "hum", "fields": {"source": ref("humSource"), "movement": ref("movement")}},
        {"type": "Link_Player", "id": "linker", "fields": {
            "scraper_spwan": {"template": T + "mini_scraper.json"}, "parent": ref("convoy"),
            "spwand_scraper": [ref("convoyLead")], "point1": ref("slotLeft"), "point2": ref("slotRight"),
            "spacing": [1.1, 0, 1.5]}}
     ],
     "children": [
        # The hull and the blade plate only collide once they come loose in a crash.
        dict(visual("hull", "cube", "scraper_body", [0, 0, 0], [1.2, 0.7, 1.3], rid="hullLook")) | {
            "components": [renderer("cube", "scraper_body", "hullLook"), box([1, 1, 1], enabled=False)]},
        part("cab", "cube", "scraper_dark", [0, 0.55, -0.2], [0.8, 0.4, 0.7]),
        part("wheelFL", "cylinder", "scraper_dark", [-0.68, -0.22, 0.4], [0.3, 0.12, 0.3], (1, 1, 1)) | {"rotation": [0, 0, 90]},
        part("wheelFR", "cylinder", "scraper_dark", [0.68, -0.22, 0.4], [0.3, 0.12, 0.3], (1, 1, 1)) | {"rotation": [0, 0, 90]},
        part("wheelBL", "cylinder", "scraper_dark", [-0.68, -0.22, -0.4], [0.3, 0.12, 0.3], (1, 1, 1)) | {"rotation": [0, 0, 90]},
        part("wheelBR", "cylinder", "scraper_dark", [0.68, -0.22, -0.4], [0.3, 0.12, 0.3], (1, 1, 1)) | {"rotation": [0, 0, 90]},
        part("armL", "cube", "blade", [-0.45, 0.05, 0.85], [0.1, 0.12, 0.7]),
        part("armR", "cube", "blade", [0.45, 0.05, 0.85], [0.1, 0.12, 0.7]),
        {"id": "blade", "name": "Blade", "position": [0, 1.47, 1.35],
         "components": [{"type": "TrailRenderer", "id": "bladeTrail", "fields": {
             "materials": [mat("trail")], "time": 6, "startWidth": 1.0, "endWidth": 1.0,
             "minVertexDistance": 0.2, "emitting": False,
             "startColor": [0.42, 0.27, 0.17, 1], "endColor": [0.45, 0.30, 0.20, 0.85]}}],
         "children": [{"id": "bladePlate", "name": "bladePlate", "position": [0, -1.72, 0], "scale": [1.1, 0.08, 0.3],
                       "components": [renderer("cube", "blade", "bladePlateLook"), box([1, 1, 1], enabled=False)]}]},
        # The ribbon bought in the shop, behind the scraper (none until one is chosen).
        {"id": "lookTrailAt", "name": "ShopTrail", "position": [0, -0.25, -0.8],
         "components": [{"type": "TrailRenderer", "id": "lookTrail", "fields": {
             "materials": [mat("trail")], "time": 1, "startWidth": 0, "endWidth": 0, "minVertexDistance": 0.15,
             "emitting": False}}]},
        particles("boost", [1, 0.85, 0.3, 1], [1, 0.4, 0.1, 0], rate=60, loop=True, speed=3, life=0.6,
                  size=0.25, gravity=0, angle=20, position=(0, 0, -0.8), rotation=(180, 0, 0)),
        particles("shock", [1, 1, 1, 1], [0.6, 0.9, 1, 0], burst=60, speed=7, life=0.6, size=0.22,
                  gravity=0.3, angle=80, position=(0, 0, 1.2)),
        particles("grass", [0.55, 0.85, 0.3, 1], [0.4, 0.3, 0.2, 0], rate=50, loop=True, play=True,
                  speed=3, life=0.7, size=0.12, gravity=1.2, angle=40, position=(0, -0.5, 1.3),
                  rotation=(-60, 0, 0), active=False),
        particles("crash", [1, 0.62, 0.2, 1], [0.3, 0.3, 0.32, 0], burst=140, speed=7, life=1.2, size=0.42,
                  gravity=1.1, angle=75, position=(0, 0.3, 0.9), rotation=(-60, 0, 0)),
        {"id": "convoy", "name": "Convoy", "position": [0, -0.55, -1.9],
         "children": [{"id": "convoyLead", "name": "ConvoyLead"}]},
        {"id": "slotLeft", "name": "SlotLeft", "position": [-1.7, -0.55, 5]},
        {"id": "slotRight", "name": "SlotRight", "position": [1.7, -0.55, 10]}
     ]},
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [3.0, 6.9, -7.8], "rotation": [27, -17, 0],
     "components": [
        {"type": "Camera", "id": "cameraCam", "fields": {"fieldOfView": 60, "farClipPlane": 300}},
        {"type": "FollowScraper", "id": "cameraFollow", "fields": {"scraper": ref("scraper"), "offset": [3.0, 6.35, -7.8]}}]},
    {"id": "control", "name": "ClickListener", "components": [
        {"type": "ClickListener", "id": "clickListener", "fields": {
            "scraper": ref("blade"), "spiralGeneratorTemplate": {"template": T + "spiral.json"},
            "trail": ref("bladeTrail"), "_scrapermovement": ref("movement"), "maincam": ref("cameraCam"),
            "_input": True}}]},
    {"id": "finishView", "name": "FinishView", "position": [6.2, 2.6, 60]}
  ]}}

# A brick wall across the lane: the box collider the scraper crashes into,
# and loose pieces (tag brick) that fly when the spiral bursts it.
# How long a coil must have been peeled to burst a stone wall: as long as a
# hold takes to boost (ClickListener::BoostHold), so the boost says "ready".
STONE_TOUGHNESS = 1.5

_scraper_layer(RIG["object"]["children"][0])

def wall_template(cols=4, rows=3, w=0.75, h=0.6, materials=("brick", "brick_light"), toughness=0,
                  name="BrickWall", note="A brick wall across the lane (tag bricks): the spiral bursts it, the scraper crashes into it."):
    pieces, refs = [], []
    width, height = cols * w, rows * h
    for r in range(rows):
        for c in range(cols):
            pid = "piece%d%d" % (r, c)
            x = -width / 2 + w / 2 + c * w + (w / 4 if r % 2 else 0) - (w / 8)
            y = h / 2 + r * h
            o = visual(pid, "cube", materials[(r + c) % 2], [round(x, 3), round(y, 3), 0],
                       [round(w * 0.96, 3), round(h * 0.94, 3), 0.5], tag="brick", layer=RUBBLE_LAYER)
            o["components"].append(box([0.9, 0.9, 0.9]))
            pieces.append(o); refs.append(ref(pid))
    fields = {"childern": refs, "dust": ref("dustFx")}
    extra = []
    if toughness:
        fields["toughness"] = toughness
        fields["refusal"] = ref("refusal")
        extra.append(refusal_sign(height))
    return {"//": note,
      "object": {"id": "wall", "name": name, "tag": "bricks",
      "components": [box([round(width + 0.2, 3), round(height, 3), 0.5], center=[0, round(height / 2, 3), 0], cid="wallBox"),
                     {"type": "bricks", "id": "wallPieces", "fields": fields}],
      "children": pieces + [particles("dust", [0.62, 0.42, 0.3, 1], [0.78, 0.68, 0.56, 0], burst=150, speed=3.5,
                                      life=1.5, size=0.7, gravity=0.1, angle=85, position=(0, 0.9, -0.3),
                                      rotation=(180, 0, 0))] + extra}}

def refusal_sign(wall_height):
    """What a tough wall shows while it refuses a coil too young for it: a red
    cross above the wall and a note on screen, saying why the scraper crashes."""
    y = round(wall_height + 0.9, 3)
    note = ("<b>TOO SMALL FOR STONE!</b>\n<size=52>Hold longer: a <b>BOOST</b> coil bursts it</size>")
    return {"id": "refusal", "name": "Refusal", "active": False, "children": [
        visual("refusalBarA", "cube", "hazard", [0, y, -0.3], [1.5, 0.3, 0.1], rotation=[0, 0, 45]),
        visual("refusalBarB", "cube", "hazard", [0, y, -0.3], [1.5, 0.3, 0.1], rotation=[0, 0, -45]),
        {"id": "refusalCanvas", "name": "RefusalCanvas", "components": [
            {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "sortingOrder": -1}}],
         "children": [{"id": "refusalNote", "name": "RefusalNote", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.7], "anchorMax": [0.5, 0.7],
                                                  "sizeDelta": [980, 230]}},
             {"type": "Image", "fields": {"color": [0.62, 0.08, 0.07, 0.88]}}],
             "children": [{"id": "refusalText", "name": "Text", "components": [
                 {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                 {"type": "RichTextLabel", "fields": {"text": note, "fontSize": 66, "alignment": "MiddleCenter",
                                                      "color": [1, 1, 1, 1]}}]}]}]}]}

# A bonus board behind the finish: the coil launched at the finish shoves it,
# confetti pops and its coin reward (second child) appears.
BOARD = {"//": "A board (tag board): the spiral shoves it, confetti pops and the coin reward (its second child) shows. Place it past the endpoint, where only a coil launched at the finish reaches it.",
  "object": {"id": "board", "name": "Board", "tag": "board",
  "components": [box([2.6, 2.2, 0.2], center=[0, 1.3, 0], cid="boardBox"),
                 {"type": "board", "id": "boardReact", "fields": {"popers": ref("boardPopFx"), "coins": ref("boardCoins")}}],
  "children": [
    visual("boardFace", "cube", "board", [0, 1.3, 0], [2.6, 2.2, 0.15]),
    {"id": "boardCoins", "name": "Reward", "active": False, "children": [
        visual("reward%d" % i, "cylinder", "coin", [x, 2.9, 0], [0.5, 0.06, 0.5], rotation=[90, 0, 0])
        for i, x in enumerate([-0.8, 0, 0.8])]},
    particles("boardPop", [1, 0.3, 0.6, 1], [0.3, 0.8, 1, 0], burst=120, speed=7, life=1.6, size=0.2,
              gravity=0.9, angle=45, position=(0, 2.4, 0)),
    visual("boardStripe", "cube", "hazard", [0, 1.3, -0.09], [2.0, 0.3, 0.02]),
  ]}}

# How much larger than the kit's humanoid the figures are drawn, so that one
# is seen coming apart over the coil on a phone; what the spiral and the
# scraper touch (the figure's trigger) keeps its size in the world.
FIGURE_SCALE = 1.5

def _unscaled(v):
    return [round(c / FIGURE_SCALE, 4) for c in v]

# A stick figure with an animator: the spiral tips it over; the scraper
# touching an upright one loses the run.
def stickman_template():
    src = json.load(open(os.path.join(ASSETS, "templates/render/humanoid.json")))["object"]
    comps = []
    for c in src["components"]:
        if c["type"] == "ObjectStateAnimator": continue
        c = json.loads(json.dumps(c))
        if c["type"] == "SkinnedMeshRenderer": c["fields"]["materials"] = [mat("figure")]
        comps.append(c)
    # The figure is drawn FIGURE_SCALE times the humanoid's size (seen at
    # phone scale over the coil); its trigger keeps the size it has in play.
    k = FIGURE_SCALE
    comps += [box(_unscaled([1.1, 1.9, 0.9]), center=_unscaled([0, 0.95, 0]), trigger=True, cid="figureTrigger"),
              {"type": "stickman", "id": "figureReact", "fields": {"moveup": ref("figure"), "partypopers": ref("figurePopFx")}}]
    children = json.loads(json.dumps(src["children"]))
    children.append(particles("figurePop", [1, 0.9, 0.2, 1], [1, 0.3, 0.6, 0], burst=80, speed=6, life=1.2,
                              size=0.16, gravity=0.9, angle=40, position=(0, 1.2, 0)))
    return {"//": "A stick figure (tag stickman) with an animator: the spiral knocks it over; the scraper must not touch it standing.",
            "object": {"id": "figure", "name": "Stickman", "tag": "stickman", "scale": [k, k, k],
                       "components": comps, "children": children}}

CRATE = {"//": "A figure box (tag stickmanbox): the spiral clears it, the scraper crashes into it.",
  "object": {"id": "crate", "name": "FigureBox", "tag": "stickmanbox",
  "components": [box([1.4, 1.4, 1.4], center=[0, 0.7, 0], cid="crateBox")],
  "children": [visual("crateBody", "cube", "crate", [0, 0.7, 0], [1.4, 1.4, 1.4]),
               visual("crateBandA", "cube", "wood", [0, 0.7, -0.71], [1.45, 0.25, 0.02]),
               visual("crateBandB", "cube", "wood", [0, 1.2, -0.71], [1.45, 0.12, 0.02]),
               visual("crateFace", "sphere", "figure_blue", [0, 0.75, -0.72], [0.5, 0.5, 0.05])]}}

IRON = {"//": "An iron block (tag iron): nothing removes it; the scraper crashes into it. Line the lane with them.",
  "object": {"id": "iron", "name": "IronBlock", "tag": "iron",
  "components": [box([1, 1, 1], center=[0, 0.5, 0], cid="ironBox")],
  "children": [visual("ironBody", "cube", "iron", [0, 0.5, 0], [1, 1, 1]),
               visual("ironStripe", "cube", "hazard", [0, 0.8, 0], [1.02, 0.12, 1.02])]}}

# The ragdoll figure: the kit's 17-bone humanoid (its bones, colliders,
# joint limits and cut fragments, tools/kit/build_kit_characters.py) standing
# on kinematic bodies until the spiral shoves it. The shove (5000 forward,
# 2000 up, 3000 left for one step on every body) lets each body go; the
# bodies are heavy enough that it throws them in a low arc that lands beside
# the lane, in view, and their masses differ, so the shove loads the limbs'
# joints past their limits: those limbs come off and the figure comes apart
# as it goes. The neck gives way at the first load and takes the head off.
# The bones lie on FIGURE_LAYER, which neither the spiral, the
# scraper nor the rubble of burst walls meets, so a flying limb never
# changes the run; the figure's trigger (tag stickman) is what the spiral
# and the scraper touch. The trigger lies on FIGURE_TRIGGER_LAYER, kept from
# FIGURE_LAYER like the spiral: it never tests its own bones (17 full
# shape tests a step for nothing while the figure stands).
FIGURE_MASS_SCALE = 4
FIGURE_LIMB_BREAK_FORCE, FIGURE_LIMB_BREAK_TORQUE = 3500, 1800

def ragdoll_template():
    sys.path.insert(0, os.path.join(ROOT, "tools", "kit"))
    import build_kit_characters as kc
    def bone(name, parent, pos, children):
        mass, collider = kc.PARTS[name]
        bid = kc.bone_id(name)
        comps = [{"type": "Rigidbody", "id": bid + "Body",
                  "fields": {"mass": mass * FIGURE_MASS_SCALE, "angularDrag": 0.5, "isKinematic": True}},
                 collider]
        if name == "Head":
            # The neck: a character joint that DisembleRagdoll sets to break at once.
            comps += [{"type": "CharacterJoint", "id": bid + "Joint", "fields": {
                          "connectedBody": ref(kc.bone_id(parent) + "Body"), "axis": [0, 1, 0],
                          "swingAxis": [1, 0, 0], "lowTwistLimit": {"limit": -40}, "highTwistLimit": {"limit": 40},
                          "swing1Limit": {"limit": 35}, "swing2Limit": {"limit": 20}}},
                      {"type": "DisembleRagdoll", "id": "headOff"}]
        elif parent:
            lim = kc.LIMITS[name]
            comps.append({"type": "ConfigurableJoint", "id": bid + "Joint", "fields": {
                "connectedBody": ref(kc.bone_id(parent) + "Body"),
                "axis": [1, 0, 0], "secondaryAxis": [0, 1, 0],
                "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
                "angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
                "lowAngularXLimit": {"limit": lim["x"][0]}, "highAngularXLimit": {"limit": lim["x"][1]},
                "angularYLimit": {"limit": lim["y"]}, "angularZLimit": {"limit": lim["z"]}}})
            if name in kc.FRAGMENTS:
                comps.append({"type": "JointDismemberPhysics", "fields": {
                    "breakForce": FIGURE_LIMB_BREAK_FORCE, "breakTorque": FIGURE_LIMB_BREAK_TORQUE}})
        o = {"id": bid, "name": name, "layer": FIGURE_LAYER, "position": list(pos), "components": comps}
        if parent is None: o["rotation"] = [0, 180, 0]  # facing the scraper
        if children: o["children"] = children
        return o
    return {"//": "A ragdoll figure (tag stickman): a skinned humanoid on held bodies; the spiral sends them flying and "
                  "cuts off its head and the limbs it overloads. The scraper must not touch it.",
      "object": {"id": "ragdoll", "name": "Ragdoll", "tag": "stickman", "layer": FIGURE_TRIGGER_LAYER,
      "scale": [FIGURE_SCALE] * 3,
      "components": [box(_unscaled([1.3, 2.1, 1.2]), center=_unscaled([0, 1.05, -0.2]), trigger=True,
                         cid="ragdollTrigger"),
                     {"type": "Animator", "id": "ragdollAnimator"},
                     {"type": "ragdoll", "id": "ragdollReact",
                      "fields": {"rb": [ref(kc.bone_id(n) + "Body") for n, _, _ in kc.BONES]}},
                     {"type": "SkinnedMeshRenderer", "id": "ragdollSkin", "fields": {
                         "sharedMesh": mesh("humanoid"), "materials": [mat("figure_blue")],
                         "bones": kc.skin_bones("rd"), "rootBone": ref("rdHips")}},
                     {"type": "RagdollDismembermentVisual", "id": "dismemberment", "fields": {
                         "Fragments": [{"Name": "ROOT", "bone": ref("ragdoll"), "color": [0, 0, 0, 1]}]
                                      + [kc.fragment(n) for n, _, _ in kc.BONES if n in kc.FRAGMENTS]}}],
      "children": kc.tree(bone)}}

# Whatever limb of a ragdoll figure touches the saw comes off.
SAW = {"//": "A saw (tag iron) that swings 2.5 units towards -x and back, twice a second; it cuts off the limbs of "
             "ragdoll figures it touches. Place it beside the lane.",
  "object": {"id": "saw", "name": "Saw", "tag": "iron",
  "components": [{"type": "saw", "id": "sawSwing"}, box([0.3, 1.6, 1.6], center=[0, 0.8, 0], cid="sawBox"),
                 {"type": "ObjectColliderPhysics", "id": "sawTouch", "fields": {
                     "OnCollisionEnterEvent": [{"target": ref("sawCut"), "method": "Dismember"}]}},
                 {"type": "CollisionDismembermentPhysics", "id": "sawCut"}],
  "children": [visual("sawDisc", "cylinder", "saw", [0, 0.8, 0], [1.6, 0.12, 1.6], rotation=[0, 0, 90]),
               visual("sawHub", "cylinder", "hazard", [0, 0.8, 0], [0.5, 0.16, 0.5], rotation=[0, 0, 90]),
               visual("sawRail", "cube", "iron", [-1.25, 0.05, 0], [3.4, 0.1, 0.4])]}}

COIN = {"//": "A coin: the spiral (or a flying brick) collects it. Set coinPickup's movepoint and cointext ({\"ref\": \"ui/cointext\"}).",
  "object": {"id": "coin", "name": "Coin",
  "components": [{"type": "SphereCollider", "id": "coinTrigger", "fields": {"radius": 0.45, "isTrigger": True}},
                 {"type": "coins", "id": "coinPickup", "fields": {"look": ref("coinLook")}}],
  "children": [visual("coinLook", "cylinder", "coin", [0, 0, 0], [0.6, 0.07, 0.6], rotation=[90, 0, 0])]}}

HOOP = {"//": "The goal hoop across the lane: the spiral passing through it pays out (basketball).",
  "object": {"id": "hoop", "name": "Hoop",
  "components": [box([2.2, 1.8, 0.6], center=[0, 1.5, 0], trigger=True, cid="hoopTrigger"),
                 {"type": "basketball", "id": "hoopReact", "fields": {"basket": ref("basket"), "board": ref("backboard"),
                      "coins": ref("hoopCoinsFx"), "partypopers": ref("hoopPopFx")}}],
  # Kept low (nothing above 3.1) so that the following camera passes over it
  # instead of through it.
  "children": [visual("postL", "cube", "finish_white", [-1.3, 1.25, 0], [0.2, 2.5, 0.2]),
               visual("postR", "cube", "finish_white", [1.3, 1.25, 0], [0.2, 2.5, 0.2]),
               visual("bar", "cube", "hoop", [0, 2.5, 0], [2.8, 0.2, 0.25]),
               {"id": "backboard", "name": "Backboard", "position": [0, 2.8, 0.1],
                "children": [visual("backboardFace", "cube", "board", [0, 0, 0], [1.0, 0.6, 0.08]),
                             visual("backboardMark", "cube", "hoop", [0, 0, -0.05], [0.36, 0.26, 0.02])]},
               {"id": "basket", "name": "Basket", "position": [0, 2.65, -0.3], "scale": [2.5, 2.5, 2.5],
                "children": [visual("basketRing", "cylinder", "hoop", [0, 0, 0], [0.18, 0.02, 0.18])]},
               particles("hoopCoins", [1, 0.85, 0.1, 1], [1, 0.7, 0, 0], burst=50, speed=6, life=1.2, size=0.25,
                         gravity=1.0, angle=40, position=(0, 2.7, 0)),
               particles("hoopPop", [0.3, 0.9, 1, 1], [1, 0.4, 0.8, 0], burst=100, speed=8, life=1.5, size=0.18,
                         gravity=0.8, angle=60, position=(0, 2.5, 0))]}}

# Each digit as strokes through points of a box 1 wide and 1 tall centred on
# the digit (x right as the scraper sees it, y up). A seven-segment 3 reads as
# a mirrored E from the lane, so the digits are drawn with slanted corners,
# a flat-topped 3 and a 7 with a slanted stem, the way one writes them.
GLYPHS = {
    0: [[(-0.25, 0.5), (0.25, 0.5), (0.5, 0.3), (0.5, -0.3), (0.25, -0.5), (-0.25, -0.5), (-0.5, -0.3),
         (-0.5, 0.3), (-0.25, 0.5)]],
    1: [[(-0.3, 0.3), (0.05, 0.5), (0.05, -0.5)], [(-0.3, -0.5), (0.4, -0.5)]],
    2: [[(-0.5, 0.3), (-0.25, 0.5), (0.25, 0.5), (0.5, 0.3), (0.5, 0.1), (-0.5, -0.5), (0.5, -0.5)]],
    3: [[(-0.5, 0.5), (0.5, 0.5), (-0.1, 0.03)], [(-0.1, 0.03), (0.28, 0.03), (0.5, -0.15), (0.5, -0.32),
                                                  (0.28, -0.5), (-0.28, -0.5), (-0.5, -0.32)]],
    4: [[(0.25, -0.5), (0.25, 0.5), (-0.5, -0.15), (0.5, -0.15)]],
    5: [[(0.5, 0.5), (-0.45, 0.5), (-0.5, 0.05), (0.28, 0.05), (0.5, -0.13), (0.5, -0.32), (0.28, -0.5),
         (-0.28, -0.5), (-0.5, -0.32)]],
    6: [[(0.35, 0.5), (-0.05, 0.5), (-0.5, 0.0), (-0.5, -0.3), (-0.28, -0.5), (0.28, -0.5), (0.5, -0.3),
         (0.5, -0.13), (0.28, 0.05), (-0.45, 0.05)]],
    7: [[(-0.5, 0.5), (0.5, 0.5), (-0.1, -0.5)]],
    8: [[(-0.25, 0.03), (-0.45, 0.2), (-0.45, 0.33), (-0.25, 0.5), (0.25, 0.5), (0.45, 0.33), (0.45, 0.2),
         (0.25, 0.03), (-0.25, 0.03), (-0.5, -0.17), (-0.5, -0.33), (-0.28, -0.5), (0.28, -0.5), (0.5, -0.33),
         (0.5, -0.17), (0.25, 0.03)]],
    9: [[(-0.35, -0.5), (0.05, -0.5), (0.5, 0.0), (0.5, 0.3), (0.28, 0.5), (-0.28, 0.5), (-0.5, 0.3),
         (-0.5, 0.13), (-0.28, -0.05), (0.45, -0.05)]],
}

def digit(prefix, n, x, y, z, height=1.0, bar=0.15, material="finish_white"):
    """A digit drawn with bars, height units tall, centred at (x, y, z), read from -z (the lane)."""
    import math
    w = height * 0.6
    out, i = [], 0
    for stroke in GLYPHS[n]:
        for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]):
            ax, ay, bx, by = x0 * w, y0 * height, x1 * w, y1 * height
            length = math.hypot(bx - ax, by - ay)
            angle = math.degrees(math.atan2(by - ay, bx - ax))
            # Each bar runs a half bar past both ends, so the corners close.
            out.append(visual("%s%d" % (prefix, i), "cube", material,
                              [round(x + (ax + bx) / 2, 3), round(y + (ay + by) / 2, 3), z],
                              [round(length + bar, 3), bar, 0.02], rotation=[0, 0, round(angle, 2)]))
            i += 1
    return out

# How many scrapers a gate adds (Link_Player.ScrapersPerGate): the gate says so.
SCRAPERS_PER_GATE = 3

GATE = {"//": "A multiplier gate (tag multiply): driving through it adds three scrapers to the rig; its face reads x3.",
  "object": {"id": "gate", "name": "MultiplyGate", "tag": "multiply",
  "components": [box([2.4, 2.4, 0.4], center=[0, 1.2, 0], trigger=True, cid="gateTrigger")],
  "children": [visual("gatePane", "cube", "gate", [0, 1.2, 0], [2.4, 2.4, 0.05]),
               visual("gatePostL", "cube", "figure_blue", [-1.3, 1.2, 0], [0.2, 2.6, 0.2]),
               visual("gatePostR", "cube", "figure_blue", [1.3, 1.2, 0], [0.2, 2.6, 0.2]),
               visual("gateX1", "cube", "finish_white", [-0.42, 1.2, -0.05], [0.6, 0.15, 0.02], rotation=[0, 0, 45]),
               visual("gateX2", "cube", "finish_white", [-0.42, 1.2, -0.05], [0.6, 0.15, 0.02], rotation=[0, 0, -45])] +
              digit("gateDigit", SCRAPERS_PER_GATE, 0.42, 1.25, -0.05)}}

DIAMOND = {"//": "A spinning diamond (decoration).",
  "object": {"id": "diamond", "name": "Diamond",
  "components": [{"type": "DiamondRotate", "id": "spin", "fields": {"speed": 90}}],
  "children": [visual("gem", "cube", "diamond", [0, 0, 0], [0.6, 0.6, 0.6], rotation=[45, 0, 45])]}}

def marker(tag, material, note):
    return {"//": note, "object": {"id": tag + "Marker", "name": tag, "tag": tag,
      "components": [box([8, 4, 0.4], center=[0, 2, 0], trigger=True, cid="markerTrigger")],
      "children": [visual(tag + "Line", "cube", material, [0, 0.012, 0], [7.8, 0.02, 0.35])]}}

ENDPOINT = {"//": "The finish (tag endpoint): the run stops, the camera turns to the finish view and the win panel shows 5 s later.",
  "object": {"id": "endpoint", "name": "endpoint", "tag": "endpoint",
  "components": [box([8, 4, 0.4], center=[0, 2, 0], trigger=True, cid="endpointTrigger")],
  "children": [visual("flag%d" % i, "cube", "finish_white" if i % 2 == 0 else "finish_black",
                      [-3.5 + i * 1.0, 0.012, 0], [1.0, 0.02, 0.9]) for i in range(8)] +
              [visual("archL", "cube", "pink", [-3.2, 2.0, 0], [0.3, 4.0, 0.3]),
               visual("archR", "cube", "pink", [3.2, 2.0, 0], [0.3, 4.0, 0.3]),
               visual("archTop", "cube", "pink", [0, 4.0, 0], [6.7, 0.5, 0.3])]}}

GRASS = {"//": "A grass patch beside the lane; what touches it bends the grass (GrassMapPainter).",
  "object": {"id": "grassPatch", "name": "GrassPatch",
  "components": [{"type": "MeshRenderer", "id": "grassRenderer", "fields": {"mesh": mesh("grass"), "materials": [{"asset": "materials/render/grass.json"}]}},
                 box([4, 0.1, 4], center=[0, -0.05, 0]),
                 {"type": "GrassMapPainter", "fields": {"MeshScale": [4, 4],
                     "MapMaterial": {"asset": "materials/render/grass_relax.json"},
                     "BendMaterial": {"asset": "materials/render/grass_bend.json"},
                     "GrassRenderer": ref("grassRenderer")}}]}}

def ground_template(top="turf", stripes="turf_dark", sides="dirt_side", what="peelable ground"):
    return {"//": "A stretch of %s: 8 wide, 10 long, top at y = 0. Scale z to lengthen." % what,
      "object": {"id": "ground", "name": "Ground",
       "components": [box([8, 1, 10], center=[0, -0.5, 0], cid="groundBox")],
       "children": [visual("turf", "cube", top, [0, -0.5, 0], [8, 1, 10]),
                    visual("stripeL", "cube", stripes, [-2.2, 0.003, 0], [1.2, 0.01, 10]),
                    visual("stripeR", "cube", stripes, [2.2, 0.003, 0], [1.2, 0.01, 10]),
                    visual("dirtL", "cube", sides, [-4.05, -1.0, 0], [0.1, 2.0, 10]),
                    visual("dirtR", "cube", sides, [4.05, -1.0, 0], [0.1, 2.0, 10])]}}

BRIDGE = {"//": "A wooden bridge over water, 10 long: no scraping here (put an end marker before it and a start marker after it).",
  "object": {"id": "bridge", "name": "Bridge",
  "components": [box([4, 0.3, 10], center=[0, -0.15, 0], cid="bridgeBox")],
  "children": [visual("water", "cube", "water", [0, -1.6, 0], [30, 0.2, 10])] +
              [visual("plank%d" % i, "cube", "wood" if i % 2 == 0 else "crate", [0, -0.15, -4.5 + i], [4, 0.3, 0.95]) for i in range(10)] +
              [visual("railL", "cube", "trunk", [-2.1, 0.35, 0], [0.15, 0.15, 10]),
               visual("railR", "cube", "trunk", [2.1, 0.35, 0], [0.15, 0.15, 10])]}}

def tree_template(crown="tree", note="A tree (decoration)."):
    return {"//": note,
      "object": {"id": "tree", "name": "Tree", "children": [
          visual("trunkLook", "cylinder", "trunk", [0, 0.8, 0], [0.35, 0.8, 0.35]),
          visual("crown", "sphere", crown, [0, 2.1, 0], [1.8, 1.8, 1.8]),
          visual("crownTop", "sphere", crown, [0.2, 2.9, 0.1], [1.1, 1.1, 1.1])]}}

# The props of the sceneries beside the lane (decoration only, no colliders).
PROPS = {
  "pumpkin.json": {"//": "A pumpkin (decoration, autumn).",
    "object": {"id": "pumpkin", "name": "Pumpkin", "children": [
        visual("pumpkinBody", "sphere", "pumpkin", [0, 0.42, 0], [1.1, 0.8, 1.1]),
        visual("pumpkinStem", "cylinder", "trunk", [0, 0.9, 0], [0.12, 0.14, 0.12])]}},
  "cactus.json": {"//": "A cactus (decoration, desert).",
    "object": {"id": "cactus", "name": "Cactus", "children": [
        visual("cactusStem", "capsule", "cactus", [0, 1.3, 0], [0.55, 1.3, 0.55]),
        visual("cactusArmL", "capsule", "cactus", [-0.5, 1.5, 0], [0.3, 0.45, 0.3]),
        visual("cactusArmR", "capsule", "cactus", [0.5, 1.9, 0], [0.3, 0.4, 0.3])]}},
  "rock.json": {"//": "A sandstone rock (decoration, desert).",
    "object": {"id": "rock", "name": "Rock", "children": [
        visual("rockBig", "sphere", "rock", [0, 0.35, 0], [1.6, 0.9, 1.2], rotation=[0, 30, 0]),
        visual("rockSmall", "sphere", "sandstone", [0.8, 0.2, 0.4], [0.7, 0.45, 0.6])]}},
  "pine.json": {"//": "A snowy pine (decoration, snow).",
    "object": {"id": "pine", "name": "Pine", "children": [
        visual("pineTrunk", "cylinder", "trunk", [0, 0.5, 0], [0.3, 0.5, 0.3])] +
        [visual("pineTier%d" % i, "cube", "pine", [0, 1.2 + i * 0.75, 0], [1.9 - i * 0.5, 0.7, 1.9 - i * 0.5],
                rotation=[0, 45, 0]) for i in range(3)] +
        [visual("pineSnow", "cube", "snow", [0, 2.95, 0], [0.5, 0.25, 0.5], rotation=[0, 45, 0])]}},
  "snowman.json": {"//": "A snowman (decoration, snow).",
    "object": {"id": "snowman", "name": "Snowman", "children": [
        visual("snowmanBase", "sphere", "snow", [0, 0.55, 0], [1.1, 1.1, 1.1]),
        visual("snowmanHead", "sphere", "snow", [0, 1.35, 0], [0.7, 0.7, 0.7]),
        visual("snowmanNose", "cylinder", "carrot", [0, 1.35, -0.4], [0.08, 0.2, 0.08], rotation=[90, 0, 0])]}},
}

def write_templates():
    write(T + "spiral.json", SPIRAL)
    write(T + "mini_scraper.json", MINI)
    write(T + "scraper_rig.json", RIG)
    write(T + "brick_wall.json", wall_template())
    write(T + "stone_wall.json", wall_template(
        rows=4, materials=("stone", "stone_light"), toughness=STONE_TOUGHNESS, name="StoneWall",
        note="A stone wall across the lane (tag bricks): only a coil peeled for %g s or more (held into the boost) "
             "bursts it; a younger coil is spent on it and the scraper crashes." % STONE_TOUGHNESS))
    write(T + "board.json", BOARD)
    write(T + "stickman.json", stickman_template())
    write(T + "stickman_box.json", CRATE)
    write(T + "iron_block.json", IRON)
    write(T + "ragdoll.json", ragdoll_template())
    write(T + "saw.json", SAW)
    write(T + "coin.json", COIN)
    write(T + "hoop.json", HOOP)
    write(T + "multiply_gate.json", GATE)
    write(T + "diamond.json", DIAMOND)
    write(T + "marker_end.json", marker("end", "marker_end", "Start of a no-scraping zone (tag end): a held stroke stops, presses start nothing until the start marker."))
    write(T + "marker_start.json", marker("start", "marker_start", "End of a no-scraping zone (tag start): scraping is possible again."))
    write(T + "marker_endpoint.json", ENDPOINT)
    write(T + "grass_patch.json", GRASS)
    write(T + "ground.json", ground_template())
    write(T + "ground_autumn.json", ground_template("turf_autumn", "turf_autumn_dark", "soil_autumn", "autumn turf"))
    write(T + "ground_sand.json", ground_template("sand", "sand_dark", "sandstone", "desert sand"))
    write(T + "ground_snow.json", ground_template("snow", "snow_dark", "ice_side", "snow"))
    write(T + "bridge.json", BRIDGE)
    write(T + "tree.json", tree_template())
    write(T + "tree_autumn.json", tree_template("tree_autumn", "A tree in autumn leaves (decoration)."))
    for name, prop in PROPS.items():
        write(T + name, prop)

# ---------------------------------------------------------------- courses

def inst(template, iid, position, rotation=None, overrides=None, **kw):
    o = {"template": T + template, "id": iid, "position": [round(v, 3) for v in position]}
    if rotation: o["rotation"] = rotation
    if overrides: o["overrides"] = overrides
    o.update(kw)
    return o

def ground(objects, z0, z1, n, template="ground.json"):
    length = z1 - z0
    if length <= 0: return
    objects.append(inst(template, "ground%d" % n, [0, 0, (z0 + z1) / 2], scale=[1, 1, length / 10]))

def coin(objects, iid, x, y, z):
    objects.append(inst("coin.json", iid, [x, y, z], overrides={"coinPickup": {"fields": {
        "movepoint": ref("coinSink"), "cointext": ref("ui/cointext")}}}))

def scenery_of(n):
    """The scenery of level n: it changes every ten levels."""
    return SCENERY[min((n - 1) // 10, len(SCENERY) - 1)]

def level(n, course):
    sky = scenery_of(n)
    L = course["length"]
    objects = [
        {"id": "renderSettings", "name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
            "ambientLight": sky["ambient"], "skyColor": sky["sky"], "horizonColor": sky["horizon"],
            "groundColor": sky["ground"]}}]},
        {"id": "sun", "name": "Sun", "rotation": [55, -30, 0], "components": [{"type": "Light", "fields": {
            "intensity": sky["sun"]}}]},
        {"template": "templates/game/managers.json", "id": "managers"},
        {"id": "physicsLayers", "name": "PhysicsLayers", "components": [{"type": "PhysicsLayerSettings", "fields": {
            "ignoredPairs": [[RUBBLE_LAYER, SCRAPER_LAYER]] + [[FIGURE_LAYER, other] for other in FIGURE_IGNORES]}}]},
        {"template": "templates/game/level_ui.json", "id": "ui"},
        inst("scraper_rig.json", "rig", [0, 0, 0], overrides={"finishView": {"position": [6.2, 2.6, L - 3.3]}}),
        {"id": "coinSink", "name": "CoinSink", "position": [0, 220, L]},
        {"id": "field", "name": "Field", "position": [0, -2.3, L / 2], "scale": [160, 0.2, L + 260],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"},
                                                              "materials": [mat(sky["field"])]}}]},
    ]
    if "hint" in course:
        # The lesson of the first level, on its own canvas under the level UI.
        objects.append({"id": "hintCanvas", "name": "HintCanvas", "components": [
            {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "sortingOrder": -1, "minimumHeight": 1440}}],
            "children": [{"id": "pressHint", "name": "PressHint", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.14], "anchorMax": [0.5, 0.14],
                                                     "sizeDelta": [1020, 250]}},
                {"type": "Image", "fields": {"color": [0.08, 0.1, 0.18, 0.55]}},
                {"type": "PressHint"}],
                "children": [{"id": "pressHintText", "name": "Text", "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                    {"type": "RichTextLabel", "fields": {"text": course["hint"], "fontSize": 62,
                                                         "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}}]}]}]})
    # Ground with holes where the bridges are.
    gaps = sorted((z, z + o["length"]) for z, k, o in course["items"] if k == "bridge")
    z = -20; g = 0
    for a, b in gaps:
        ground(objects, z, a, g, sky["groundTemplate"]); g += 1; z = b
    ground(objects, z, L + 40, g, sky["groundTemplate"])
    count = {}
    def nid(kind):
        count[kind] = count.get(kind, 0) + 1
        return "%s%d" % (kind, count[kind])
    for z, kind, o in course["items"]:
        x = o.get("x", 0)
        if kind == "wall": objects.append(inst("brick_wall.json", nid("wall"), [x, 0, z]))
        elif kind == "stone": objects.append(inst("stone_wall.json", nid("stone"), [x, 0, z]))
        elif kind == "figure": objects.append(inst("stickman.json", nid("figure"), [x, 0, z], rotation=[0, 180, 0]))
        elif kind == "crate": objects.append(inst("stickman_box.json", nid("crate"), [x, 0, z]))
        elif kind == "ragdoll": objects.append(inst("ragdoll.json", nid("ragdoll"), [x, 0, z]))
        elif kind == "saw": objects.append(inst("saw.json", nid("saw"), [x, 0, z]))
        elif kind == "gate": objects.append(inst("multiply_gate.json", nid("gate"), [x, 0, z]))
        elif kind == "hoop": objects.append(inst("hoop.json", nid("hoop"), [x, 0, z]))
        elif kind == "iron_row":
            for i in range(o["n"]):
                for side in (-1, 1):
                    objects.append(inst("iron_block.json", nid("iron"), [side * 2.2, 0, z + i * 1.2]))
        elif kind == "coins":
            for i in range(o["n"]):
                coin(objects, nid("coin"), x, 1.5, z + i * 1.5)
        elif kind == "bridge":
            length = o["length"]
            objects.append(inst("bridge.json", nid("bridge"), [0, 0, z + length / 2], scale=[1, 1, length / 10]))
            objects.append(inst("marker_end.json", nid("end"), [0, 0, z - 0.5]))
            objects.append(inst("marker_start.json", nid("start"), [0, 0, z + length + 0.5]))
    objects.append(inst("marker_endpoint.json", "endpoint", [0, 0, L]))
    objects.append(inst("board.json", "board", [0, 0, L + 3.5]))
    # Scenery beside the lane, none of it between the finish view (on the +x
    # side, a few units before the endpoint) and the finish.
    def in_finish_view(x, z):
        return x > 0 and L - 12 < z < L + 4
    for i, zz in enumerate(range(-6, L + 30, 9)):
        side = -1 if i % 2 == 0 else 1
        big, small = sky["props"]
        if not in_finish_view(side * 5.6, zz):
            objects.append(inst(big[0], nid(big[1]), [side * 5.6, 0, zz], scale=[1, 1, 1]))
        if not in_finish_view(-side * 3.4, zz + 4):
            objects.append(inst(small[0], nid(small[1]), [-side * 3.4, small[2], zz + 4]))
    if sky["grass"]:
        objects.append(inst("grass_patch.json", "grassL", [-2.6, 0.01, 4]))
        objects.append(inst("grass_patch.json", "grassR", [2.6, 0.01, 6]))
    return {"//": course["//"], "objects": objects}

def boot():
    return {"//": "Build index 0: the persistent managers and the LevelLoader, which loads the stored level.",
      "objects": [
        {"template": "templates/game/managers.json", "id": "managers"},
        {"id": "loader", "name": "LevelLoader", "components": [{"type": "LevelLoader"}]},
        {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": [0.36, 0.62, 0.98, 1]}}]}]}

def write_courses():
    write("scenes/boot.json", boot())
    for n, course in LEVELS.items():
        write("scenes/level%d.json" % n, level(n, course))
    write("scenes.json", {"scenes": ["scenes/boot.json"] + ["scenes/level%d.json" % n for n in sorted(LEVELS)]})

if __name__ == "__main__":
    write_templates()
    write_courses()
    build_ui.write_all()
