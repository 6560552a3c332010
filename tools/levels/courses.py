"""The shipped courses. Each level is a list of (z, kind, options) along the
lane (the scraper starts at z = 0 and drives along +z at 5 units a second)."""
import json, os
from build_courses import write, T, ref, RUBBLE_LAYER, SCRAPER_LAYER, FIGURE_LAYER, FIGURE_IGNORES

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

# Kinds: wall, stone, figure, crate, ragdoll, iron (x), saw (x), coin (x, y), coins (n, x),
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
 3: {"//": "Stone: only a coil peeled into the boost bursts it; brick walls close together need two strokes.",
     "hint": "<b>STONE</b> needs a big coil:\nhold until the <b>BOOST</b>",
     "length": 90, "items": [
        (16, "stone", {}), (22, "coins", {"n": 3}), (32, "wall", {}), (37.5, "wall", {}), (46, "figure", {}),
        (58, "stone", {}), (63, "coins", {"n": 2}), (70, "wall", {}), (75, "wall", {}), (79, "crate", {}),
        (84, "hoop", {})]},
 4: {"//": "Figures and boxes between the walls, iron along the lane, a gate.",
     "length": 96, "items": [
        (12, "figure", {}), (18, "wall", {}), (23, "crate", {}), (28, "wall", {}), (40, "stone", {}),
        (46, "iron_row", {"n": 4}), (48, "coins", {"n": 3}), (53, "wall", {}), (58, "wall", {}), (64, "gate", {}),
        (70, "ragdoll", {}), (82, "stone", {}), (88, "coins", {"n": 2})]},
 5: {"//": "A bridge wastes the press held over it: stone after it needs room to grow a coil.",
     "length": 100, "items": [
        (14, "wall", {}), (19, "wall", {}), (26, "bridge", {"length": 8}), (38, "wall", {}), (42, "coins", {"n": 3}),
        (50, "stone", {}), (56, "figure", {}), (61, "wall", {}), (65.5, "wall", {}), (72, "saw", {"x": 4.6}),
        (80, "stone", {}), (88, "hoop", {})]},
 6: {"//": "A long bridge with walls waiting right after it.",
     "length": 106, "items": [
        (15, "stone", {}), (26, "wall", {}), (30, "crate", {}), (34, "wall", {}), (40, "bridge", {"length": 12}),
        (57, "wall", {}), (62, "wall", {}), (74, "stone", {}), (78, "coins", {"n": 3}), (86, "wall", {}),
        (90.5, "wall", {}), (95, "gate", {}), (100, "figure", {})]},
 7: {"//": "Short strokes between close walls, long ones for stone.",
     "length": 112, "items": [
        (12, "wall", {}), (16.5, "wall", {}), (21, "figure", {}), (26, "wall", {}), (38, "stone", {}), (42, "crate", {}),
        (46, "ragdoll", {}), (50, "wall", {}), (54.5, "wall", {}), (60, "bridge", {"length": 6}), (71, "wall", {}),
        (84, "stone", {}), (88, "coins", {"n": 3}), (96, "wall", {}), (100.5, "wall", {}), (106, "hoop", {})]},
 8: {"//": "A close pair and a box, stone after a bridge.",
     "length": 118, "items": [
        (14, "stone", {}), (24, "wall", {}), (29, "wall", {}), (35, "bridge", {"length": 10}), (57, "stone", {}),
        (62, "figure", {}), (67, "wall", {}), (71.5, "wall", {}), (76, "crate", {}), (82, "gate", {}), (94, "stone", {}),
        (105, "wall", {}), (109.5, "wall", {}), (113, "coins", {"n": 2})]},
 9: {"//": "The longest bridge yet.",
     "length": 120, "items": [
        (12, "wall", {}), (17, "crate", {}), (21, "wall", {}), (25.5, "wall", {}), (38, "stone", {}), (44, "figure", {}),
        (50, "bridge", {"length": 14}), (69, "wall", {}), (82, "stone", {}), (86, "coins", {"n": 3}), (92, "wall", {}),
        (96, "crate", {}), (100, "wall", {}), (104.5, "wall", {}), (110, "ragdoll", {})]},
 10: {"//": "Stone first, then walls in pairs and a saw.",
     "length": 124, "items": [
        (16, "stone", {}), (22, "figure", {}), (27, "wall", {}), (31.5, "wall", {}), (36, "saw", {"x": 4.6}),
        (44, "stone", {}), (55, "wall", {}), (60, "bridge", {"length": 8}), (73, "wall", {}), (77.5, "wall", {}),
        (90, "stone", {}), (96, "gate", {}), (101, "wall", {}), (105, "figure", {}), (110, "wall", {}),
        (115, "coins", {"n": 3})]},
 11: {"//": "A close pair and a figure, then stone on both sides of a bridge.",
     "length": 126, "items": [
        (12, "wall", {}), (16.5, "wall", {}), (21, "figure", {}), (33, "stone", {}), (38, "crate", {}), (44, "wall", {}),
        (50, "bridge", {"length": 10}), (72, "stone", {}), (82, "wall", {}), (86.5, "wall", {}), (92, "ragdoll", {}),
        (104, "stone", {}), (115, "wall", {}), (119, "coins", {"n": 3})]},
 12: {"//": "Figures between close walls; a hoop at the end.",
     "length": 128, "items": [
        (15, "stone", {}), (25, "wall", {}), (29, "figure", {}), (33.5, "wall", {}), (40, "bridge", {"length": 12}),
        (57, "wall", {}), (61.5, "wall", {}), (73, "stone", {}), (78, "crate", {}), (84, "wall", {}), (96, "stone", {}),
        (106, "wall", {}), (110.5, "wall", {}), (118, "hoop", {})]},
 13: {"//": "Two bridges, stone behind the first.",
     "length": 132, "items": [
        (12, "wall", {}), (16.5, "wall", {}), (28, "stone", {}), (34, "bridge", {"length": 8}), (54, "stone", {}),
        (64, "wall", {}), (68.5, "wall", {}), (73, "crate", {}), (78, "figure", {}), (88, "stone", {}), (94, "gate", {}),
        (99, "wall", {}), (103.5, "wall", {}), (110, "bridge", {"length": 8}), (123, "wall", {})]},
 14: {"//": "Four stone walls.",
     "length": 134, "items": [
        (15, "stone", {}), (25, "wall", {}), (29.5, "wall", {}), (34, "crate", {}), (38, "wall", {}), (50, "stone", {}),
        (56, "ragdoll", {}), (61, "bridge", {"length": 10}), (76, "wall", {}), (80.5, "wall", {}), (92, "stone", {}),
        (102, "wall", {}), (106, "figure", {}), (110.5, "wall", {}), (122, "stone", {}), (127, "coins", {"n": 3})]},
 15: {"//": "A saw beside close walls, a long bridge.",
     "length": 138, "items": [
        (12, "wall", {}), (24, "stone", {}), (34, "wall", {}), (38.5, "wall", {}), (45, "bridge", {"length": 12}),
        (69, "stone", {}), (79, "wall", {}), (83, "crate", {}), (87.5, "wall", {}), (92, "wall", {}),
        (96, "saw", {"x": 4.6}), (104, "stone", {}), (114, "wall", {}), (118.5, "wall", {}), (126, "hoop", {})]},
 16: {"//": "Two bridges and close pairs.",
     "length": 140, "items": [
        (15, "stone", {}), (20, "figure", {}), (26, "wall", {}), (31, "wall", {}), (36, "coins", {"n": 3}), (47, "stone", {}),
        (53, "bridge", {"length": 8}), (66, "wall", {}), (70.5, "wall", {}), (82, "stone", {}), (87, "ragdoll", {}),
        (93, "wall", {}), (99, "bridge", {"length": 8}), (119, "stone", {}), (129, "wall", {}), (133, "coins", {"n": 3})]},
 17: {"//": "Close pairs around the longest bridge.",
     "length": 142, "items": [
        (12, "wall", {}), (16.5, "wall", {}), (28, "stone", {}), (33, "crate", {}), (38, "wall", {}), (42.5, "wall", {}),
        (48, "bridge", {"length": 14}), (74, "stone", {}), (84, "wall", {}), (88.5, "wall", {}), (93, "figure", {}),
        (105, "stone", {}), (110, "figure", {}), (115, "wall", {}), (119.5, "wall", {}), (131, "stone", {})]},
 18: {"//": "Bridges between stone and brick, figures in the way.",
     "length": 144, "items": [
        (15, "stone", {}), (25, "wall", {}), (31, "bridge", {"length": 10}), (46, "wall", {}), (50.5, "wall", {}),
        (62, "stone", {}), (67, "crate", {}), (71, "ragdoll", {}), (75, "wall", {}), (79.5, "wall", {}), (91, "stone", {}),
        (97, "bridge", {"length": 8}), (110, "wall", {}), (114.5, "wall", {}), (126, "stone", {}),
        (131, "coins", {"n": 3})]},
 19: {"//": "The long run: everything, tight.",
     "length": 148, "items": [
        (12, "wall", {}), (24, "stone", {}), (34, "wall", {}), (38.5, "wall", {}), (43, "crate", {}),
        (49, "bridge", {"length": 10}), (71, "stone", {}), (76, "figure", {}), (81, "wall", {}), (85.5, "wall", {}),
        (97, "stone", {}), (102, "gate", {}), (107, "wall", {}), (112, "bridge", {"length": 8}), (125, "wall", {}),
        (129.5, "wall", {}), (141, "stone", {})]},
 20: {"//": "The last course: stone, close pairs and two bridges.",
     "length": 152, "items": [
        (15, "stone", {}), (25, "wall", {}), (29.5, "wall", {}), (34, "crate", {}), (46, "stone", {}),
        (52, "bridge", {"length": 12}), (69, "wall", {}), (73, "crate", {}), (77.5, "wall", {}), (89, "stone", {}),
        (94, "ragdoll", {}), (99, "wall", {}), (103.5, "wall", {}), (110, "bridge", {"length": 8}), (130, "stone", {}),
        (140, "wall", {}), (144.5, "wall", {})]},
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
        {"id": "physicsLayers", "name": "PhysicsLayers", "components": [{"type": "PhysicsLayerSettings", "fields": {
            "ignoredPairs": [[RUBBLE_LAYER, SCRAPER_LAYER]] + [[FIGURE_LAYER, other] for other in FIGURE_IGNORES]}}]},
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
