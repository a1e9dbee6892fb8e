#!/usr/bin/env python3
"""The layer rule: arrows point down only, and the build says where they point.

The CMake files are the one table. Every library folder (a folder whose CMakeLists.txt declares a
library) is a unit; a program's own sources (add_executable) are a unit of their own. A unit may
include its own headers and those of the libraries it links, directly or through their public
links; its tests and fuzz targets may also use their test links and the test-support library.
Three checks, each printed with the file or the CMakeLists.txt to mend:

- an include of a unit the includer does not link (up, sideways, or a link that is missing);
- a library linked directly that no source of the unit includes (a link the code does not need);
- a circle of links between the project's libraries, or of includes between the sub-folders of one library
  (its topics stack as its libraries do).

    layer_rule.py [ROOT]    prints every break of the rule; exit status 1 if any
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
COMMAND = re.compile(r'\b(add_project_library|add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)',
                     re.S)
SKIPPED_DIRS = {".git", "bench", "scripts", "cmake", "corpora"}
KEYWORDS = {"DEPS", "PRIVATE_DEPS", "TEST_DEPS", "EXCLUDE", "PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED",
            "OBJECT"}
# Linked into every folder's tests and fuzz targets by the build's own rule.
TEST_SUPPORT = "platform_testing"


class Target:
    def __init__(self, name, folder, program=False):
        self.name = name
        self.folder = folder           # relative, "/"-separated
        self.program = program         # an executable: its unit is its listed files
        self.files = []                # an executable's sources, relative to the root
        self.public = []
        self.private = []
        self.test = []
        self.cmake = folder + "/CMakeLists.txt"


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def split_args(args):
    """Arguments by keyword: {"": [...], "DEPS": [...], ...}."""
    out, key = {"": []}, ""
    for word in args.split():
        if word in KEYWORDS:
            key = word
            out.setdefault(key, [])
        else:
            out[key].append(word)
    return out


def walk(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        yield rel, files


def read_targets(root):
    targets = {}
    links = []
    for rel, files in walk(root):
        if rel == "." or "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, rel, "CMakeLists.txt"), encoding="utf-8") as f:
            text = strip_comments(f.read())
        for command, args in COMMAND.findall(text):
            a = split_args(args)
            if command == "target_link_libraries":
                links.append((a[""][0] if a[""] else "", a, rel))
                continue
            names = a[""] + a.get("STATIC", []) + a.get("SHARED", []) + a.get("OBJECT", [])
            if not names:
                continue
            t = Target(names[0], rel, program=command == "add_executable")
            if command == "add_project_library":
                t.public = a.get("DEPS", [])
                t.private = a.get("PRIVATE_DEPS", [])
                t.test = a.get("TEST_DEPS", [])
            elif t.program:
                t.files = [rel + "/" + f for f in names[1:]]
            targets[t.name] = t
    for name, a, rel in links:
        t = targets.get(name)
        if t is None:
            continue
        items = a[""][1:]
        t.public += items + a.get("PUBLIC", []) + a.get("INTERFACE", [])
        t.private += a.get("PRIVATE", [])
    # Only the project's own libraries take part; system and package targets are left to CMake.
    for t in targets.values():
        t.public = [d for d in t.public if d in targets]
        t.private = [d for d in t.private if d in targets]
        t.test = [d for d in t.test if d in targets]
    return targets


def cycles(targets):
    """Every circle of links between the project's libraries, each once, as a list of names."""
    return circles_in({name: t.public + t.private for name, t in targets.items()})


def circles_in(edges):
    """Circles in {node: nodes it points at}, each once."""
    found, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


def public_closure(targets, name, seen=None):
    seen = set() if seen is None else seen
    for d in targets[name].public:
        if d not in seen:
            seen.add(d)
            public_closure(targets, d, seen)
    return seen


def usable(targets, name, tests=False):
    """The targets whose headers a unit may include."""
    t = targets[name]
    direct = t.public + t.private
    if tests:
        direct = direct + t.test + ([TEST_SUPPORT] if TEST_SUPPORT in targets else [])
    allowed = {name}
    for d in direct:
        allowed.add(d)
        allowed |= public_closure(targets, d)
    return allowed


def folder_owner(targets):
    """Folder -> library target (programs have no folder of their own)."""
    return {t.folder: t.name for t in targets.values() if not t.program}


def unit_of(path, owners):
    """The library target of the deepest library folder holding path, or None."""
    folder = path.rsplit("/", 1)[0] if "/" in path else ""
    while folder:
        if folder in owners:
            return owners[folder]
        folder = folder.rsplit("/", 1)[0] if "/" in folder else ""
    return None


def violations(root):
    targets = read_targets(root)
    found = []
    for circle in cycles(targets):
        first = targets[circle[0]]
        found.append(f"{first.cmake}: the links go round in a circle: {' -> '.join(circle)}")
    owners = folder_owner(targets)
    program_of = {f: t.name for t in targets.values() if t.program for f in t.files}
    used = {name: set() for name in targets}   # direct links that a unit's own sources include
    topics = {}   # library folder -> {sub-folder: {sub-folders of the same library it includes from}}
    for rel, files in walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = name if rel == "." else rel + "/" + name
            own = program_of.get(path) or unit_of(path, owners)
            if own is None:
                continue
            parts = path.split("/")
            tests = "tests" in parts or "fuzz" in parts
            allowed = usable(targets, own, tests)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    target = program_of.get(m.group(1)) or unit_of(m.group(1), owners)
                    if target == own and not tests and own in targets and not targets[own].program:
                        base = targets[own].folder + "/"
                        here = path[len(base):].split("/")
                        there = m.group(1)[len(base):].split("/")
                        if len(here) > 1 and len(there) > 1 and here[0] != there[0]:
                            topics.setdefault(targets[own].folder, {}).setdefault(here[0], set()).add(there[0])
                    if target is None or target == own:
                        continue
                    if target not in allowed:
                        found.append(f"{path}:{number}: {own} includes {m.group(1)} of {target}, which it does "
                                     f"not link ({targets[own].cmake})")
                    elif not tests:
                        used[own].add(target)
    for folder, edges in sorted(topics.items()):
        for circle in circles_in(edges):
            found.append(f"{folder}: its sub-folders include each other in a circle: {' -> '.join(circle)}")
    for name, t in sorted(targets.items()):
        for d in t.public + t.private:
            if d not in used[name]:
                found.append(f"{t.cmake}: {name} links {d}, which none of its sources includes")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} breaks of the layer rule")
        return 1
    print("the layer rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
