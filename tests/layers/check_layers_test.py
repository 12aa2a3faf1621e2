#!/usr/bin/env python3
"""The layering check on small trees: each wrong include must fail the check
with its file and line named; a tree that keeps to the floors must pass."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")
found = importlib.util.spec_from_file_location("check_layers", CHECK)
check_layers = importlib.util.module_from_spec(found)
found.loader.exec_module(check_layers)

# Every tree holds these, which keep to the floors.
SOUND = {
    "platform/win16.h": "#pragma once\n",
    "platform/core/window.cpp": '#include "platform/win16.h"\n',
    "platform/qt/views.cpp": '#include "platform/core/window.h"\n',
    "engine/automaton.h": "#pragma once\n#include <cstdint>\n",
    "program/program.h": '#include "engine/automaton.h"\n#include "platform/win16.h"\n',
    "dialogs/dialogs.cpp": '#include "program/program.h"\n#include "local.h"\n',
    "dialogs/local.h": "#pragma once\n",
    "mainwin/mainproc.cpp": '#include "dialogs/dialogs.h"\n#include "files/rule_files.h"\n',
    "files/rule_files.h": '#include "files/format/rule_file.h"\n',
    "files/format/rule_file.h": '#include "engine/automaton.h"\n',
    "app/winmain.cpp": '#include "mainwin/mainproc.h"\n#include "platform/qt/views.h"\n',
    "tests/mainwin/test.cpp": '#include "app/winmain.h"\n',
    "build/CMakeCache.txt": "",
    "build/engine/generated.cpp": '#include "app/winmain.h"\n',
}


def write_tree(root, extra):
    for path, text in {**SOUND, **extra}.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)


class CheckLayers(unittest.TestCase):
    def run_check(self, extra):
        """The complaints about the sound tree with `extra` added, as one text."""
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, extra)
            return "\n".join(check_layers.check(root))

    def test_the_program_passes_a_tree_on_its_floors_and_fails_one_include_above(self):
        for extra, status in (({}, 0), ({"engine/step.cpp": '#include "app/winmain.h"\n'}, 1)):
            with tempfile.TemporaryDirectory() as root:
                write_tree(root, extra)
                done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual(done.returncode, status, done.stderr)
            if status:
                self.assertIn('engine/step.cpp:1 includes "app/winmain.h"', done.stderr)
            else:
                self.assertEqual(done.stderr, "")

    def test_each_wrong_include_fails_with_its_file_and_line(self):
        cases = [
            # (files added to the sound tree, what the complaint must name)
            ({"engine/step.cpp": '#include <cstring>\n\n#include "mainwin/mainproc.h"\n'},
             ["engine/step.cpp:3", "mainwin"]),
            ({"resources/menu.cpp": '#  include "mainwin/commands.h"\n'}, ["resources/menu.cpp:1"]),
            ({"platform/core/dialog.cpp": '#include "platform/win16.h"\n#include "platform/qt/views.h"\n'},
             ["platform/core/dialog.cpp:2", "platform/qt"]),
            ({"files/format/png.cpp": '#include "analysis/survey_stats.h"\n'}, ["files/format/png.cpp:1"]),
            ({"controls/gauge.cpp": '#include "program/program.h"\n'}, ["controls/gauge.cpp:1"]),
            ({"dialogs/rule_code.cpp": '\n#include "mainwin/titles.h"\n'},
             ["dialogs and mainwin include each other", "dialogs/rule_code.cpp:2", "mainwin/mainproc.cpp:1"]),
            ({"dialogs/state.cpp": '#include "mainwin/zoom.h"\n',
              "files/rule_files.h": '#include "files/format/rule_file.h"\n#include "dialogs/dialogs.h"\n',
              "mainwin/mainproc.cpp": '#include "files/rule_files.h"\n'},
             ["dialogs/state.cpp:1", "files/rule_files.h:2", "mainwin/mainproc.cpp:1"]),
            ({"gadgets/knob.cpp": '#include "engine/automaton.h"\n'}, ["gadgets"]),
        ]
        for extra, named in cases:
            with self.subTest(files=sorted(extra)):
                message = self.run_check(extra)
                for text in named:
                    self.assertIn(text, message)


if __name__ == "__main__":
    unittest.main()
