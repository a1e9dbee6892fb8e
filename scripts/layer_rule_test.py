#!/usr/bin/env python3
"""The layer checker on small scratch trees: it must see an include that points up or sideways."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layer_rule  # noqa: E402

# Library folders of the scratch tree (each gets a CMakeLists.txt).
LIBRARIES = ["platform/core", "platform/ui", "platform/display", "platform/display/testing", "controls",
             "controls/shell", "gif", "support", "app"]


class LayerRuleTest(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for lib in LIBRARIES:
                os.makedirs(os.path.join(root, lib), exist_ok=True)
                open(os.path.join(root, lib, "CMakeLists.txt"), "w").close()
            for path, include in files:
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(f'#pragma once\n#include <vector>\n#include "{include}"\n')
            return layer_rule.violations(root)

    def test_each_include_by_where_it_points(self):
        cases = [
            # (file, include, reported)
            ("platform/ui/control.cpp", "platform/core/strings.h", False),
            ("controls/button.cpp", "platform/ui/forms.h", False),
            ("app/windows/main_window.cpp", "app/document/flash_movie.h", False),
            ("app/main.cpp", "app/windows/main_window.h", False),
            ("platform/core/strings.cpp", "platform/ui/forms.h", True),
            ("gif/picture.cpp", "controls/button.h", True),
            ("controls/button.cpp", "app/startup.h", True),
            ("app/document/output_files.cpp", "app/windows/preview_window.h", True),
            ("app/common/program_folders.cpp", "app/document/output_files.h", True),
            ("app/scan/site_scanner.cpp", "app/publish/crypto_fix.h", True),
        ]
        for path, include, reported in cases:
            with self.subTest(path=path, include=include):
                found = self.check([(path, include)])
                self.assertEqual(bool(found), reported, found)
                if reported:
                    self.assertIn(path + ":3:", found[0])

    def test_tests_may_drive_the_test_display_and_code_may_not(self):
        self.assertEqual(self.check([("support/tests/settings_test.cpp", "platform/display/testing/x_session.h")]),
                         [])
        self.assertTrue(self.check([("platform/core/files.cpp", "platform/display/headless_display.h")]))

    def test_a_library_folder_missing_from_the_table_follows_the_one_it_sits_in(self):
        self.assertEqual(self.check([("controls/shell/shell_tree.cpp", "platform/ui/forms.h"),
                                     ("app/windows/open_dialog.cpp", "controls/shell/shell_tree.h")]), [])
        self.assertTrue(self.check([("controls/shell/shell_tree.cpp", "gif/picture.h")]))
        self.assertTrue(self.check([("gif/picture.cpp", "controls/shell/shell_tree.h")]))

    def test_a_new_top_folder_must_be_placed(self):
        found = self.check([("sound/player.cpp", "platform/core/strings.h")])
        self.assertEqual(found, [])  # no library folder: not a unit, nothing to check
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "sound"))
            open(os.path.join(root, "sound", "CMakeLists.txt"), "w").close()
            with open(os.path.join(root, "sound", "player.cpp"), "w") as f:
                f.write('#include "sound/player.h"\n')
            found = layer_rule.violations(root)
        self.assertEqual(len(found), 1)
        self.assertIn("has no place in the layer table", found[0])

    def test_a_cycle_in_the_table_is_refused(self):
        with self.assertRaises(ValueError):
            layer_rule.closure({"a": ["b"], "b": ["a"]})


if __name__ == "__main__":
    unittest.main()
