"""The shipped courses. Each level is a list of (z, kind, options) along the
lane (the scraper starts at z = 0 and drives along +z at 5 units a second)."""
import json, os
from build_courses import write, T, ref

SKY = [
    {"sky": [0.36, 0.62, 0.98], "horizon": [0.98, 0.86, 0.78], "ambient": [0.42, 0.44, 0.5]},
    {"sky": [0.42, 0.55, 0.96], "horizon": [1.0, 0.80, 0.70], "ambient": [0.44, 0.42, 0.5]},
    {"sky": [0.30, 0.70, 0.92], "horizon": [0.90, 0.96, 0.86], "ambient": [0.42, 0.46, 0.5]},
]

def inst(template, iid, position, rotation=None, overrides=None, **kw):
    o = {"template": T + template, "id": iid, "position": [round(v, 3) for v in position]}
    if rotation: o["rotation"] = rotation
    if overrides: o["overrides"] = overrides
    o.update(kw)
    return o

# Kinds: wall, figure, crate, ragdoll, iron (x), saw (x), coin (x, y), coins (n, x),
# gate, hoop, diamond (x), bridge (length), tree (x), grass (x)
LEVELS = {
 1: {"//": "Hold to peel: the coil bursts the wall. Let go between walls, a coil bursts only one.",
     "hint": "<b>HOLD</b> to peel the ground\n<b>RELEASE</b> to launch the coil",
     "length": 70, "items": [
        (9, "coins", {"n": 3}), (20, "wall", {}), (27, "coins", {"n": 3}), (38, "wall", {}),
        (45, "coins", {"n": 3}), (56, "wall", {}), (63, "coins", {"n": 2})]},
 2: {"//": "Walls and a bridge: nothing peels on wood; press again after it.",
     "length": 82, "items": [
        (16, "wall", {}), (22, "coins", {"n": 3}), (30, "wall", {}), (40, "bridge", {"length": 10}),
        (60, "wall", {}), (66, "coins", {"n": 3}), (74, "wall", {})]},
 3: {"//": "Stick figures: knock them over with the coil before the scraper reaches them.",
     "length": 90, "items": [
        (15, "figure", {}), (24, "coins", {"n": 2}), (30, "wall", {}), (42, "figure", {"x": -0.3}),
        (50, "crate", {}), (58, "coins", {"n": 3}), (64, "wall", {}), (74, "hoop", {}), (82, "figure", {})]},
 4: {"//": "Figure boxes, a multiplier gate and iron along the lane.",
     "length": 96, "items": [
        (12, "gate", {}), (20, "crate", {}), (28, "wall", {}), (34, "iron_row", {"n": 4}), (40, "coins", {"n": 3}),
        (46, "figure", {}), (54, "bridge", {"length": 10}), (72, "wall", {}), (80, "crate", {}), (88, "coins", {"n": 2})]},
 5: {"//": "Ragdolls and saws: walls come faster.",
     "length": 100, "items": [
        (14, "ragdoll", {}), (22, "wall", {}), (30, "saw", {"x": 4.6}), (31, "wall", {}), (37, "coins", {"n": 3}),
        (44, "ragdoll", {}), (52, "wall", {}), (60, "wall", {}), (64, "saw", {"x": 4.6}), (68, "wall", {}),
        (78, "hoop", {}), (88, "figure", {})]},
 6: {"//": "Two bridges with walls waiting right after them.",
     "length": 110, "items": [
        (14, "wall", {}), (24, "bridge", {"length": 10}), (40, "wall", {}), (47, "figure", {}), (55, "crate", {}),
        (62, "wall", {}), (68, "bridge", {"length": 10}), (84, "wall", {}), (90, "coins", {"n": 3}), (97, "gate", {}),
        (103, "wall", {})]},
 7: {"//": "Everything at once, close together.",
     "length": 112, "items": [
        (12, "wall", {}), (19, "figure", {}), (24, "wall", {}), (30, "crate", {}), (36, "ragdoll", {}), (42, "wall", {}),
        (50, "wall", {}), (55, "coins", {"n": 3}), (62, "gate", {}), (68, "wall", {}), (72, "iron_row", {"n": 4}),
        (78, "hoop", {}), (86, "wall", {}), (92, "figure", {}), (98, "wall", {}), (104, "coins", {"n": 2})]},
 8: {"//": "The long run: bridges, saws, figures and walls in quick turns.",
     "length": 135, "items": [
        (12, "wall", {}), (18, "ragdoll", {}), (24, "wall", {}), (32, "bridge", {"length": 8}), (45, "wall", {}),
        (51, "figure", {}), (57, "wall", {}), (62, "saw", {"x": 4.6}), (66, "crate", {}), (72, "wall", {}),
        (80, "bridge", {"length": 8}), (93, "wall", {}), (99, "gate", {}), (105, "ragdoll", {}), (111, "wall", {}),
        (119, "wall", {}), (124, "hoop", {})]},
}

def ground(objects, z0, z1, n):
    length = z1 - z0
    if length <= 0: return
    objects.append(inst("ground.json", "ground%d" % n, [0, 0, (z0 + z1) / 2], scale=[1, 1, length / 10]))

def coin(objects, iid, x, y, z):
    objects.append(inst("coin.json", iid, [x, y, z], overrides={"coinPickup": {"fields": {
        "movepoint": ref("coinSink"), "cointext": ref("ui/cointext")}}}))

def level(n, course):
    sky = SKY[(n - 1) % len(SKY)]
    L = course["length"]
    objects = [
        {"id": "renderSettings", "name": "RenderSettings", "components": [{"type": "RenderSettings", "fields": {
            "ambientLight": sky["ambient"], "skyColor": sky["sky"], "horizonColor": sky["horizon"],
            "groundColor": [0.45, 0.5, 0.4]}}]},
        {"id": "sun", "name": "Sun", "rotation": [55, -30, 0], "components": [{"type": "Light", "fields": {"intensity": 1.05}}]},
        {"template": "templates/game/managers.json", "id": "managers"},
        {"template": "templates/game/level_ui.json", "id": "ui"},
        inst("scraper_rig.json", "rig", [0, 0, 0], overrides={"finishView": {"position": [6.2, 2.6, L - 3.3]}}),
        {"id": "coinSink", "name": "CoinSink", "position": [0, 220, L]},
        {"id": "field", "name": "Field", "position": [0, -2.3, L / 2], "scale": [160, 0.2, L + 260],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"},
                                                              "materials": [{"asset": "materials/game/field.json"}]}}]},
    ]
    if "hint" in course:
        # The lesson of the first level, on its own canvas under the level UI.
        objects.append({"id": "hintCanvas", "name": "HintCanvas", "components": [
            {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "sortingOrder": -1}}],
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
        ground(objects, z, a, g); g += 1; z = b
    ground(objects, z, L + 40, g)
    count = {}
    def nid(kind):
        count[kind] = count.get(kind, 0) + 1
        return "%s%d" % (kind, count[kind])
    for z, kind, o in course["items"]:
        x = o.get("x", 0)
        if kind == "wall": objects.append(inst("brick_wall.json", nid("wall"), [x, 0, z]))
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
        if not in_finish_view(side * 5.6, zz):
            objects.append(inst("tree.json", nid("tree"), [side * 5.6, 0, zz], scale=[1, 1, 1]))
        if not in_finish_view(-side * 3.4, zz + 4):
            objects.append(inst("diamond.json", nid("diamond"), [-side * 3.4, 1.2, zz + 4]))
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

def write_all():
    write("scenes/boot.json", boot())
    for n, course in LEVELS.items():
        write("scenes/level%d.json" % n, level(n, course))
    write("scenes.json", {"scenes": ["scenes/boot.json"] + ["scenes/level%d.json" % n for n in sorted(LEVELS)]})
