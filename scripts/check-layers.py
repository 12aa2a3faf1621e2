#!/usr/bin/env python3
"""Reads the #include "..." lines of every source folder and fails when a
folder includes one on a floor above its own, or when folders include each
other; each complaint names the file and line of the include.

Usage: scripts/check-layers.py [SOURCE_ROOT]   (default: this checkout)
"""
import os
import re
import sys

# Bottom floor first. A folder may include folders of its own floor and of
# the floors below, never one above, and never in a circle.
FLOORS = [
    ["platform"],  # the platform's interface headers
    ["platform/core"],
    ["platform/qt", "resources"],
    ["engine", "files/format"],
    ["analysis"],
    ["controls"],
    ["program"],
    ["dialogs", "files", "mainwin", "atlas"],
    ["app", "headless", "python", "desktop"],
]
OUTSIDE = {"tests", "bench", "fuzz"}  # may include anything
SOURCE = re.compile(r".*\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
FLOOR = {folder: n for n, folders in enumerate(FLOORS) for folder in folders}


def folder_of(path):
    """The deepest folder with a floor that holds `path`, or None."""
    parts = path.split("/")[:-1]
    while parts and "/".join(parts) not in FLOOR:
        parts.pop()
    return "/".join(parts) or None


def sources(root):
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root).replace(os.sep, "/")
        # Build trees, hidden folders and the folders outside the floors.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel == "." and d in OUTSIDE)
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if SOURCE.match(name):
                yield name if rel == "." else rel + "/" + name


def circle(edges, start, goal, seen):
    """Folders from `start` to `goal` along include edges, or None."""
    if start == goal:
        return [start]
    seen.add(start)
    for nxt in sorted(edges.get(start, {})):
        if nxt not in seen:
            rest = circle(edges, nxt, goal, seen)
            if rest:
                return [start] + rest
    return None


def check(root):
    errors, edges = [], {}
    for path in sources(root):
        folder = folder_of(path)
        if folder is None:
            errors.append(f"{path}: folder {path.rsplit('/', 1)[0] if '/' in path else '.'} stands on no floor; "
                          "give it one in scripts/check-layers.py")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = folder_of(m.group(1)) or folder_of(os.path.dirname(path) + "/" + m.group(1))
                if target is None or target == folder:
                    continue
                where = f'{path}:{number} includes "{m.group(1)}"'
                if FLOOR[target] > FLOOR[folder]:
                    errors.append(f"{where}: {folder} may not include {target}, which stands on a floor above it")
                elif FLOOR[target] == FLOOR[folder]:
                    edges.setdefault(folder, {}).setdefault(target, where)
    # Includes that go down never come back up, so a circle keeps to one floor.
    reported = set()
    for a in sorted(edges):
        for b in sorted(edges[a]):
            back = circle(edges, b, a, set())
            if back and frozenset(back) not in reported:
                reported.add(frozenset(back))
                ring = [a] + back
                names = ", ".join(ring[:-2]) + " and " + ring[-2]
                errors.append(f"{names} include each other: " +
                              "; ".join(edges[x][y] for x, y in zip(ring, ring[1:])))
    return errors


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    errors = check(root)
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"check-layers: failed, {len(errors)} complaint{'s' if len(errors) > 1 else ''}", file=sys.stderr)
        return 1
    print("check-layers: every include stays on its floor or goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
