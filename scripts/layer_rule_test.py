#!/usr/bin/env python3
"""The layer checker on small scratch trees: includes against links, links nobody uses, circles of links."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layer_rule  # noqa: E402

# The scratch tree's libraries: folder -> its CMakeLists.txt.
CMAKE = {
    "platform/core": "add_project_library(platform_core DEPS Threads::Threads)",
    "platform/ui": "add_project_library(platform_ui DEPS platform_core PRIVATE_DEPS platform_secret)",
    "platform/secret": "add_project_library(platform_secret DEPS platform_core)",
    "platform/display": "add_project_library(platform_display DEPS platform_ui PRIVATE_DEPS PkgConfig::SDL2)",
    "platform/testing": "add_project_library(platform_testing DEPS platform_core GTest::gtest)",
    "controls": "add_project_library(controls DEPS platform_ui TEST_DEPS platform_display)",
    "controls/shell": "add_project_library(controls_shell DEPS controls)",
    "gif": "add_project_library(gif DEPS platform_core)",
    "app": "# The program.\nadd_project_library(app_lib EXCLUDE main.cpp DEPS controls_shell)\n"
           "add_executable(prog main.cpp)\ntarget_link_libraries(prog PRIVATE app_lib platform_display)",
}

# What each library's code includes when nothing is wrong: every direct link used once.
BASE = [
    ("platform/ui/control.cpp", "platform/core/strings.h"),
    ("platform/ui/control.cpp", "platform/secret/key.h"),
    ("platform/secret/key.cpp", "platform/core/strings.h"),
    ("platform/display/sdl.cpp", "platform/ui/control.h"),
    ("platform/testing/scratch.cpp", "platform/core/strings.h"),
    ("controls/button.cpp", "platform/ui/control.h"),
    ("controls/shell/tree.cpp", "controls/button.h"),
    ("gif/picture.cpp", "platform/core/strings.h"),
    ("app/windows/main_window.cpp", "controls/shell/tree.h"),
    ("app/main.cpp", "app/windows/main_window.h"),
    ("app/main.cpp", "platform/display/sdl.h"),
]


def check(files=(), cmake=None):
    cmake = dict(CMAKE, **(cmake or {}))
    with tempfile.TemporaryDirectory() as root:
        for folder, text in cmake.items():
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                f.write(text + "\n")
        for path, include in list(BASE) + list(files):
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "a") as f:
                f.write(f'#include <vector>\n#include "{include}"\n')
        return layer_rule.violations(root)


class LayerRuleTest(unittest.TestCase):
    def test_the_scratch_tree_holds(self):
        self.assertEqual(check(), [])

    def test_each_include_by_where_it_points(self):
        cases = [
            # (file, include, reported)
            ("controls/shell/list.cpp", "platform/core/strings.h", False),   # through public links
            ("controls/shell/list.cpp", "platform/secret/key.h", True),      # a private link of a link
            ("platform/core/strings.cpp", "platform/ui/control.h", True),    # up
            ("gif/picture.cpp", "controls/button.h", True),                  # sideways
            ("controls/button.cpp", "app/windows/main_window.h", True),
            ("app/windows/scan_window.cpp", "platform/display/sdl.h", True),  # only the program's start may
            ("controls/tests/button_test.cpp", "platform/display/sdl.h", False),  # a test link
            ("controls/tests/button_test.cpp", "platform/testing/scratch.h", False),
            ("controls/button.cpp", "platform/testing/scratch.h", True),
        ]
        for path, include, reported in cases:
            with self.subTest(path=path, include=include):
                found = check([(path, include)])
                self.assertEqual(bool(found), reported, found)
                if reported:
                    self.assertTrue(found[0].startswith(path + ":"), found)

    def test_a_link_that_no_include_needs(self):
        found = check(cmake={"gif": "add_project_library(gif DEPS platform_core platform_ui)"})
        self.assertEqual(found, ["gif/CMakeLists.txt: gif links platform_ui, which none of its sources includes"])
        # A link that only the tests use is a test link.
        found = check([("gif/tests/picture_test.cpp", "platform/ui/control.h")],
                      cmake={"gif": "add_project_library(gif DEPS platform_core platform_ui)"})
        self.assertEqual(len(found), 1)

    def test_a_circle_of_links(self):
        # controls reaching back into the shell layer that sits on it.
        found = check([("controls/button.cpp", "controls/shell/tree.h")],
                      cmake={"controls": "add_project_library(controls DEPS platform_ui controls_shell)"})
        circles = [f for f in found if "circle" in f]
        self.assertEqual(len(circles), 1, found)
        self.assertRegex(circles[0], r"circle: (controls -> controls_shell -> controls|"
                                     r"controls_shell -> controls -> controls_shell)$")
        # Without the link the include itself is the break.
        found = check([("controls/button.cpp", "controls/shell/tree.h")])
        self.assertEqual(len(found), 1)
        self.assertIn("which it does not link", found[0])

    def test_sub_folders_of_a_library_stack_without_circles(self):
        up = [("gif/codec/lzw.cpp", "gif/common/bits.h")]
        self.assertEqual(check(up), [])
        found = check(up + [("gif/common/bits.cpp", "gif/codec/lzw.h")])
        self.assertEqual(len(found), 1, found)
        self.assertRegex(found[0], r"^gif: its sub-folders include each other in a circle: "
                                   r"(codec -> common -> codec|common -> codec -> common)$")
        # Tests may look at every topic.
        self.assertEqual(check(up + [("gif/tests/bits_test.cpp", "gif/codec/lzw.h")]), [])

    def test_a_folder_without_a_library_belongs_to_the_one_it_sits_in(self):
        self.assertEqual(check([("app/document/output.cpp", "controls/shell/tree.h")]), [])
        self.assertTrue(check([("app/document/output.cpp", "gif/picture.h")]))


if __name__ == "__main__":
    unittest.main()
