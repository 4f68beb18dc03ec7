#!/usr/bin/env python3
"""tools/check-layering.py against the real tree and against planted bad includes.

usage: CheckLayeringTest.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "check-layering.py")
BUILD = None


def run_checker(*planted):
    """Runs the checker with each (path, source text) planted in the tree."""
    with tempfile.TemporaryDirectory() as scratch:
        arguments = [sys.executable, CHECKER, "--build", BUILD]
        for number, (path, text) in enumerate(planted):
            real = os.path.join(scratch, f"planted{number}.cpp")
            with open(real, "w") as file:
                file.write(text)
            arguments += ["--as", f"{path}={real}"]
        return subprocess.run(arguments, capture_output=True, text=True)


class CheckLayering(unittest.TestCase):
    def test_tree_follows_the_layers(self):
        result = run_checker()
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)

    def test_include_against_the_table_fails(self):
        cases = [
            # a lower folder reaching up
            ("rt2/base/Planted.cpp", "rt2/core/NativeContext.h", "rt2/base may not include rt2/core"),
            ("platform/foundation/Planted.cpp", "rt2/bindings/ScriptValue.h", "may not include rt2/bindings"),
            ("rt2/resources/Planted.cpp", "rt2/graphics/GLContext.h", "rt2/resources may not include rt2/graphics"),
            # two folders on one line
            ("platform/eagl/Planted.cpp", "platform/foundation/RunLoop.h", "may not include platform/foundation"),
            # tests stand where their folder stands
            ("tests/rt2/base/Planted.cpp", "tests/rt2/bindings/ScriptTestContext.h", "may not include rt2/bindings"),
            # only tests and benchmarks use the test support
            ("rt2/core/Planted.cpp", "tests/support/TempDir.h", "may not include tests/support"),
        ]
        for path, include, message in cases:
            with self.subTest(path=path, include=include):
                result = run_checker((path, f'// planted\n#include "{include}"\n'))
                self.assertEqual(1, result.returncode, result.stdout)
                self.assertIn(f"{path}:2: includes {include}", result.stdout)
                self.assertIn(message, result.stdout)

    def test_include_up_the_groups_of_a_folder_fails(self):
        cases = [
            # a view reaching a control, a control a controller, a controller the host's input
            ("platform/uikit/UILabel.cpp", "platform/uikit/UIButton.h",
             "views may not include platform/uikit controls"),
            ("platform/uikit/UITableView.h", "platform/uikit/UIViewController.h", "controls may not include"),
            ("platform/uikit/UIViewController.cpp", "platform/uikit/SDLTextInput.h",
             "controllers may not include platform/uikit application"),
            # a controller reaching the window that shows it, a cell the loader of layout files
            ("platform/uikit/UIViewController.cpp", "platform/uikit/UIWindow.h",
             "controllers may not include platform/uikit windows"),
            ("platform/uikit/UITableViewCell.h", "platform/uikit/UILayout.h",
             "controls may not include platform/uikit layouts"),
            # a name's start stands for the files it begins
            ("platform/uikit/UILayoutPlanted.cpp", "platform/uikit/UITabBarController.h", "controls may not include"),
        ]
        for path, include, message in cases:
            with self.subTest(path=path, include=include):
                result = run_checker((path, f'// planted\n#include "{include}"\n'))
                self.assertEqual(1, result.returncode, result.stdout)
                self.assertIn(f"{path}:2: includes {include}: platform/uikit ", result.stdout)
                self.assertIn(message, result.stdout)

    def test_file_in_no_group_of_a_grouped_folder_fails(self):
        result = run_checker(("platform/uikit/Planted.cpp", '#include "platform/uikit/UIView.h"\n'))
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("platform/uikit/Planted.cpp: in no group of platform/uikit", result.stdout)

    def test_files_of_a_grouped_folder_including_each_other_in_a_loop_fail(self):
        # Both may include the other by their group; together they make a loop.
        result = run_checker(
            ("platform/uikit/UIColor.cpp", '#include "platform/uikit/UIFont.h"\n'),
            ("platform/uikit/UIFont.cpp", '#include "platform/uikit/UIColor.h"\n'),
        )
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("platform/uikit: UIColor, UIFont include each other in a loop", result.stdout)

    def test_include_down_or_within_a_group_passes(self):
        result = run_checker(
            ("platform/uikit/UIButton.cpp", '#include "platform/uikit/UIView.h"\n'
             '#include "platform/uikit/UIControl.h"\n'),
            ("platform/uikit/UILayoutPlanted.cpp", '#include "platform/uikit/UITableView.h"\n'),
            ("tests/platform/uikit/Planted.cpp", '#include "platform/uikit/SDLTextInput.h"\n'),
        )
        self.assertEqual(0, result.returncode, result.stdout)

    def test_include_of_an_unlinked_target_fails(self):
        # The table lets rt2/scripts include rt2/bindings, but vorel_scripts does not link it.
        result = run_checker(("rt2/scripts/Planted.cpp", '#include "rt2/bindings/ScriptValue.h"\n'))
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("vorel_scripts does not link vorel_bindings", result.stdout)

    def test_allowed_includes_pass(self):
        result = run_checker(
            ("rt2/core/Planted.cpp", '#include "rt2/bindings/ScriptValue.h"\n#include "rt2/base/Log.h"\n'),
            ("tests/rt2/core/Planted.cpp", '#include "tests/support/TempDir.h"\n#include "rt2/core/Timers.h"\n'),
        )
        self.assertEqual(0, result.returncode, result.stdout)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
