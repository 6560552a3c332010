#!/usr/bin/env python3
"""The layer check (scripts/check-layers.py) run on a scratch copy of the tree
with one include planted in it: each wrong include fails the check, named by
file and line; the untouched copy passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")
FOLDERS = ("engine", "kit", "game", "app", "tests", "bench")


def copy_tree(to):
    """Our C++ files and cmake/layers.txt, nothing else."""
    for top in FOLDERS:
        for directory, subdirs, names in os.walk(os.path.join(ROOT, top)):
            subdirs[:] = [d for d in subdirs if d != "node_modules" and not d.startswith(".")]
            for name in names:
                if name.endswith((".h", ".cpp")):
                    source = os.path.join(directory, name)
                    target = os.path.join(to, os.path.relpath(source, ROOT))
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copyfile(source, target)
    os.makedirs(os.path.join(to, "cmake"))
    shutil.copyfile(os.path.join(ROOT, "cmake", "layers.txt"), os.path.join(to, "cmake", "layers.txt"))


def run_check(root):
    return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="check-layers-")
        cls.clean = os.path.join(cls.scratch, "clean")
        copy_tree(cls.clean)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def planted(self, file, line):
        """A copy of the tree with `line` added at the end of `file`; the
        copy and the planted line's number."""
        root = tempfile.mkdtemp(dir=self.scratch)
        shutil.rmtree(root)
        shutil.copytree(self.clean, root)
        path = os.path.join(root, file)
        with open(path, encoding="utf-8") as f:
            count = sum(1 for _ in f)
        with open(path, "a", encoding="utf-8") as f:
            f.write(line + "\n")
        return root, count + 1

    def test_the_untouched_tree_passes(self):
        result = run_check(self.clean)
        self.assertEqual(result.returncode, 0, result.stderr)

    def some(self, folder, suffix):
        """The first file of `folder` (its own, not its subfolders') ending in `suffix`."""
        names = sorted(n for n in os.listdir(os.path.join(self.clean, folder)) if n.endswith(suffix))
        self.assertTrue(names, f"no {suffix} file in {folder}")
        return f"{folder}/{names[0]}"

    def test_an_include_crossing_a_layer_upward_fails_naming_file_line_and_layers(self):
        game_header = self.some("game/scraper", ".h")
        cases = [
            # file, planted line, what the finding says besides FILE:LINE
            ("engine/core/transform.h", '#include "engine/ui/canvas.h"',
             "layer engine/ui is above layer engine/core"),
            ("engine/render/particle_system.cpp", '#include "engine/physics/physics_world.h"',
             "layer engine/physics is above layer engine/render"),
            ("engine/scene/scene_list.cpp", f'#include "{self.some("kit/foundations", ".h")}"',
             "layer kit is above layer engine/scene"),
            (self.some("kit/camera", ".h"), f'#include "{game_header}"', "layer game is above layer kit"),
            ("engine/ui/canvas.cpp", "#include <SDL2/SDL.h>", "a sdl2 header"),
            ("engine/ui/text.cpp", '#include "engine/render/gl_api.h"', "brings in epoxy's headers"),
            (self.some("kit/camera", ".cpp"), "#include <btBulletDynamicsCommon.h>", "a bullet header"),
        ]
        for file, line, says in cases:
            with self.subTest(file=file, line=line):
                root, number = self.planted(file, line)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"{file}:{number}: ", result.stderr)
                self.assertIn(says, result.stderr)

    def test_a_folder_in_no_layer_is_named(self):
        root, _ = self.planted("engine/core/log.h", "")
        os.makedirs(os.path.join(root, "engine", "gadgets"))
        with open(os.path.join(root, "engine", "gadgets", "gadget.h"), "w", encoding="utf-8") as f:
            f.write('#pragma once\n#include "engine/core/log.h"\n')
        result = run_check(root)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("engine/gadgets/ is in no layer", result.stderr)


if __name__ == "__main__":
    unittest.main()
