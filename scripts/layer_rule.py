#!/usr/bin/env python3
"""The layer rule: arrows point down only.

Every source file belongs to a unit: the library folder it sits in (a folder with a CMakeLists.txt
of its own) or, inside app/, the role sub-folder. A unit may include its own headers and those of
the units LAYERS lets it use, directly or through them. Tests and fuzz targets of a unit follow the
same rule, and may also use the test displays. A library folder not named below takes the place of
the unit it sits in.

    layer_rule.py [ROOT]    prints every include that points up or sideways; exit status 1 if any
"""
import os
import re
import sys

PLATFORM = ["platform/core", "platform/system", "platform/xml", "platform/graphics", "platform/ui",
            "platform/ui/stdctrls", "platform/display", "platform/net", "platform/web"]

# What each unit may use besides itself; the closure is taken below.
LAYERS = {
    "platform/core": [],
    "platform/system": ["platform/core"],
    "platform/xml": ["platform/core"],
    "platform/graphics": ["platform/core"],
    "platform/ui": ["platform/graphics", "platform/system"],
    "platform/ui/stdctrls": ["platform/ui"],
    "platform/display": ["platform/ui/stdctrls"],
    "platform/display/testing": ["platform/display"],
    "platform/testing": ["platform/core"],
    "platform/net": ["platform/system"],
    "platform/web": ["platform/ui", "platform/system"],
    "webread/unicode": ["platform/core"],
    "webread/containers": ["webread/unicode"],
    "webread/uri": ["webread/unicode"],
    "webread/html": ["webread/containers", "webread/uri"],
    "webread/http": ["platform/net", "webread/uri"],
    "support": PLATFORM,
    "controls": PLATFORM,
    "gif": PLATFORM,
    "image/core": PLATFORM,
    "image/formats": ["image/core", "gif"] + PLATFORM,
    "image/views": ["image/formats", "controls"],
    "editor": PLATFORM,
    "editor/control": ["editor"],
    # The program: basics, then the models, then the windows, then the start.
    "app/common": PLATFORM + ["webread/http", "webread/html", "support", "controls", "image/views", "editor/control",
                              "gif"],
    "app/publish": ["app/common"],
    "app/document": ["app/common"],
    "app/scan": ["app/document"],
    "app/windows": ["app/scan", "app/publish"],
    "app": ["app/windows"],
}

# Test code of any unit may drive the test displays (and the window layer under them) and use the
# test-support library.
TEST_EXTRAS = ["platform/display", "platform/display/testing", "platform/testing"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIPPED_DIRS = {".git", "bench", "scripts", "cmake"}


def closure(layers):
    full = {}

    def visit(unit, trail):
        if unit in full:
            return full[unit]
        if unit in trail:
            raise ValueError("the layer table has a cycle through " + unit)
        used = set()
        for below in layers.get(unit, []):
            used.add(below)
            used |= visit(below, trail | {unit})
        full[unit] = used
        return used

    for unit in layers:
        visit(unit, frozenset())
    return full


def find_units(root, layers):
    """Every unit folder of the tree: the table's own and any library folder found."""
    units = set(layers)
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel != "." and "CMakeLists.txt" in files:
            units.add(rel)
    return units


def unit_of(path, units):
    """The deepest unit folder holding path, or None."""
    best = None
    for unit in units:
        if path == unit or path.startswith(unit + "/"):
            if best is None or len(unit) > len(best):
                best = unit
    return best


def rule_unit(unit, layers):
    """The table entry a unit follows: its own, else that of the unit it sits in."""
    while unit not in layers and "/" in unit:
        unit = unit.rsplit("/", 1)[0]
    return unit if unit in layers else None


def violations(root, layers=LAYERS):
    full = closure(layers)
    units = find_units(root, layers)
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            own = unit_of(path, units)
            if own is None:
                continue
            rule = rule_unit(own, layers)
            if rule is None:
                found.append(f"{path}: the folder {own} has no place in the layer table (scripts/layer_rule.py)")
                continue
            allowed = {own, rule} | full[rule]
            parts = path.split("/")
            if "tests" in parts or "fuzz" in parts:
                for extra in TEST_EXTRAS:
                    allowed |= {extra} | full[extra]
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    target = unit_of(m.group(1), units)
                    if target is None:
                        continue
                    target_rule = rule_unit(target, layers)
                    if target in allowed or target_rule in allowed:
                        continue
                    found.append(f"{path}:{number}: {own} includes {m.group(1)} of {target}, which it may not use")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes break the layer rule")
        return 1
    print("the layer rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
