#!/usr/bin/env python3
"""Fails when a C++ file includes a header against the layer table
(tools/layers.txt), including the levels of file groups inside a folder, when
the files of such a folder include each other in a loop, or when a file
includes a header of a target its own target does not link.

usage: check-layering.py --build BUILD_DIR [--root ROOT] [--as PATH=FILE ...]

BUILD_DIR is a configured build tree (it holds layering/targets.txt, written by
cmake/VorelLayering.cmake). --as checks FILE's includes as if FILE were at PATH
in the tree (the layering test plants bad includes that way).
"""

import argparse
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# Folders outside the table: bench stands above everything, tests/support just
# above the base library.
TOP = "(top)"
TEST_SUPPORT = "tests/support"


def read_layers(path):
    """The level of each folder, the file groups inside folders, and the
    (file, header) includes the table allows."""
    levels = {}
    allowed = set()
    groups = {}
    with open(path) as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "allow":
                allowed.add((words[1], words[2]))
                continue
            if words[0] == "within":
                folder, group = words[1], words[2].rstrip(":")
                groups.setdefault(folder, FileGroups(folder)).add(group, words[3:])
                continue
            level = len(set(levels.values()))
            for folder in words:
                levels[folder] = level
    return levels, allowed, groups


class FileGroups:
    """The groups of one folder's files, each on its level (lowest first)."""

    def __init__(self, folder):
        self.folder = folder
        self.levels = {}
        self.names = {}
        self.prefixes = {}

    def add(self, group, names):
        self.levels.setdefault(group, len(self.levels))
        for name in names:
            if name.endswith("*"):
                self.prefixes[name[:-1]] = group
            else:
                self.names[name] = group

    def holds(self, path):
        return os.path.dirname(path) == self.folder

    def group(self, path):
        """The group of a file directly in the folder; None when it is in none."""
        stem = os.path.splitext(os.path.basename(path))[0]
        if stem in self.names:
            return self.names[stem]
        starts = [prefix for prefix in self.prefixes if stem.startswith(prefix)]
        return self.prefixes[max(starts, key=len)] if starts else None


def read_targets(path):
    targets = {}
    current = None
    with open(path) as listing:
        for line in listing:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "target":
                current = targets.setdefault(value, {})
            else:
                current[key] = [item for item in value.split(";") if item]
    return targets


def tracked_sources(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True, text=True).stdout
        paths = listed.splitlines()
    except (OSError, subprocess.CalledProcessError):
        paths = [os.path.relpath(os.path.join(d, f), root) for d, _, files in os.walk(root) for f in files]
    return [p for p in paths if p.endswith(SOURCE_SUFFIXES) and not p.startswith(("node_modules/", "build"))]


class Layers:
    def __init__(self, levels):
        self.levels = levels
        self.top = max(levels.values()) + 1

    def folder(self, path):
        """The table folder a path stands in, and its level; None when outside the table."""
        if path.startswith("bench/"):
            return TOP, self.top
        if path.startswith(TEST_SUPPORT + "/"):
            return TEST_SUPPORT, self.levels["rt2/base"] + 0.5
        subject = path[len("tests/") :] if path.startswith("tests/") else path
        best = None
        for folder, level in self.levels.items():
            if subject.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
                best = (folder, level)
        return best


class Targets:
    def __init__(self, targets, root):
        self.targets = targets
        self.owners_of_source = {}
        self.libraries_in_dir = {}
        for name, target in targets.items():
            directory = os.path.relpath(target["dir"][0], root)
            for source in target.get("sources", []):
                path = os.path.relpath(os.path.join(target["dir"][0], source), root)
                self.owners_of_source.setdefault(path, set()).add(name)
            if target["type"][0].endswith("_LIBRARY"):
                self.libraries_in_dir.setdefault(directory, []).append(name)

    def owners(self, path):
        """The targets a file belongs to: the ones that compile it or its .cpp,
        else the one library built in its folder; empty when that is unclear."""
        if path in self.owners_of_source:
            return self.owners_of_source[path]
        stem, _ = os.path.splitext(path)
        for suffix in (".cpp", ".cc", ".c"):
            if stem + suffix in self.owners_of_source:
                return self.owners_of_source[stem + suffix]
        libraries = self.libraries_in_dir.get(os.path.dirname(path), [])
        return {libraries[0]} if len(libraries) == 1 else set()

    def usable(self, name):
        """The targets whose headers `name` may include: the ones it links and,
        through them, what they link publicly."""
        seen = set()
        pending = list(self.targets[name].get("links", []))
        while pending:
            link = pending.pop()
            if link.startswith("$<LINK_ONLY:") or link in seen or link not in self.targets:
                continue
            seen.add(link)
            pending.extend(self.targets[link].get("public", []))
        return seen


def check_groups(groups, path, included, where):
    """The failure of an include between file groups of one folder; None when it is allowed."""
    folder = next((g for g in groups.values() if g.holds(path) and g.holds(included)), None)
    if not folder:
        return None
    source, target = folder.group(path), folder.group(included)
    if source is None or target is None or folder.levels[target] <= folder.levels[source]:
        return None
    return f"{where}: {folder.folder} {source} may not include {folder.folder} {target} (tools/layers.txt)"


def class_of(path):
    """A file's class: its path without the extension (a header and its source are one)."""
    return os.path.splitext(path)[0]


def include_loops(includes):
    """The loops of the graph `includes` (a class to the classes it includes),
    each as its classes in order, found by Tarjan's strongly connected components."""
    index, low, stack, on_stack, loops = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for reached in sorted(includes.get(node, ())):
            if reached not in index:
                visit(reached)
                low[node] = min(low[node], low[reached])
            elif reached in on_stack:
                low[node] = min(low[node], index[reached])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                loops.append(sorted(component))

    for node in sorted(includes):
        if node not in index:
            visit(node)
    return loops


def check(root, layers, exceptions, targets, files, groups=None):
    groups = groups or {}
    failures = []
    # Per grouped folder: each class to the classes of that folder it includes.
    grouped_includes = {}
    for path, real in files:
        place = layers.folder(path)
        owners = targets.owners(path)
        for folder in groups.values():
            if folder.holds(path) and folder.group(path) is None:
                failures.append(f"{path}: in no group of {folder.folder} (tools/layers.txt)")
        with open(real, errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if not os.path.exists(os.path.join(root, included)):
                    relative = os.path.normpath(os.path.join(os.path.dirname(path), included))
                    if os.path.exists(os.path.join(root, relative)):
                        included = relative
                where = f"{path}:{number}: includes {included}"
                folder = next((g for g in groups.values() if g.holds(path) and g.holds(included)), None)
                if folder and class_of(included) != class_of(path):
                    classes = grouped_includes.setdefault(folder.folder, {})
                    classes.setdefault(class_of(path), set()).add(class_of(included))
                if (path, included) in exceptions:
                    continue
                target = layers.folder(included)
                if place and target and target[0] != place[0]:
                    permitted = target[1] < place[1]
                    if target[0] == TEST_SUPPORT:
                        permitted = path.startswith(("tests/", "bench/"))
                    if not permitted:
                        failures.append(f"{where}: {place[0]} may not include {target[0]} (tools/layers.txt)")
                        continue
                upward = check_groups(groups, path, included, where)
                if upward:
                    failures.append(upward)
                    continue
                included_owners = targets.owners(included)
                if not included_owners:
                    continue
                for owner in sorted(owners):
                    if not included_owners & ({owner} | targets.usable(owner)):
                        failures.append(f"{where}: {owner} does not link {' or '.join(sorted(included_owners))}")
    for folder, classes in sorted(grouped_includes.items()):
        for loop in include_loops(classes):
            names = ", ".join(os.path.basename(member) for member in loop)
            failures.append(f"{folder}: {names} include each other in a loop (tools/layers.txt)")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--as", dest="planted", action="append", default=[], metavar="PATH=FILE")
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    levels, exceptions, groups = read_layers(os.path.join(root, "tools", "layers.txt"))
    layers = Layers(levels)
    target_map = os.path.join(args.build, "layering", "targets.txt")
    if not os.path.exists(target_map):
        sys.exit(f"check-layering: {target_map} is missing: configure the build first")
    targets = Targets(read_targets(target_map), root)
    files = [(path, os.path.join(root, path)) for path in tracked_sources(root)]
    for planted in args.planted:
        path, _, real = planted.partition("=")
        files.append((path, real))

    failures = check(root, layers, exceptions, targets, files, groups)
    for failure in failures:
        print(failure)
    if failures:
        print(f"check-layering: {len(failures)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
