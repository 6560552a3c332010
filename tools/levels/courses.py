"""The shipped courses, as data: build_courses.py makes the level scenes from
these tables. Each level is a list of (z, kind, options) along the lane (the
scraper starts at z = 0 and drives along +z at 5 units a second)."""

# Physics layers: the scraper's body drives through the rubble of burst
# walls (which would otherwise wedge against the next wall and hold it up);
# every level's PhysicsLayerSettings ignores the pair.
SCRAPER_LAYER = 10
RUBBLE_LAYER = 9
SPIRAL_LAYER = 8
# The bones of ragdoll figures meet none of these (see ragdoll_template in
# build_courses.py).
FIGURE_LAYER = 7
FIGURE_IGNORES = (SPIRAL_LAYER, RUBBLE_LAYER, SCRAPER_LAYER)
# A figure's own trigger shares the spiral's layer: it meets all the spiral
# meets, and never the bones it encloses.
FIGURE_TRIGGER_LAYER = SPIRAL_LAYER

SKY = [
    {"sky": [0.36, 0.62, 0.98], "horizon": [0.98, 0.86, 0.78], "ambient": [0.42, 0.44, 0.5]},
    {"sky": [0.42, 0.55, 0.96], "horizon": [1.0, 0.80, 0.70], "ambient": [0.44, 0.42, 0.5]},
    {"sky": [0.30, 0.70, 0.92], "horizon": [0.90, 0.96, 0.86], "ambient": [0.42, 0.46, 0.5]},
]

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
