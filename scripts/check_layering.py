#!/usr/bin/env python3
"""Checks that the includes of the program's folders point one way.

    scripts/check_layering.py [ROOT]
    scripts/check_layering.py --expect REPORT ROOT

Reads every .h and .cpp under ROOT/engine, ROOT/records, ROOT/platform and
ROOT/app (ROOT defaults to the project) and checks:
  - engine/ includes no Qt, nothing of app/ or records/, and of platform/
    only the clock and the locks (platform/clock.h, platform/sync.h);
  - records/ includes no Qt and nothing of platform/ or app/, and of the
    engine only the opening-book key table;
  - platform/ includes nothing of app/, records/ or the engine;
  - a folder includes only from folders below it
    (engine/board <- engine/tsume <- engine/search; app on top of all),
    so there is no include cycle between the folders.
Prints one line per offending include (file:line: the include, and the rule)
and, for each cycle between folders, the chain of includes that closes it.
Exits 1 when anything was found, else 0.  tools/ and tests/ are not checked.
With --expect, the check of ROOT must fail with exactly the lines of the file
REPORT (how the check itself is tested, on a small tree with faults).
"""

import difflib
import os
import re
import sys

# The folders in layer order, most specific first (engine/board before
# engine/), each file belonging to the first folder its path starts with.
Folders = ["engine/board", "engine/tsume", "engine/search", "records", "platform", "app"]

# What each folder may include of the others: a folder name allows the whole
# folder, a file name that file alone.
Allowed = {
    "engine/board": ["platform/clock.h", "platform/sync.h"],
    "engine/tsume": ["engine/board", "platform/clock.h", "platform/sync.h"],
    "engine/search": ["engine/board", "engine/tsume", "platform/clock.h", "platform/sync.h"],
    "records": ["engine/search/joseki_key_table.h"],
    "platform": [],
    "app": ["engine/board", "engine/tsume", "engine/search", "records", "platform"],
}

# The folders that may not include Qt.
NoQt = ["engine/board", "engine/tsume", "engine/search", "records"]

IncludeLine = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QtHeader = re.compile(r"^Q[A-Za-z]")


def FolderOf(path):
    """The checked folder a project-relative path lies in, or None."""
    for f in Folders:
        if path == f or path.startswith(f + "/"):
            return f
    return None


def Resolve(root, including, name):
    """The project-relative path a quoted include names: beside the including
    file first, then from the project root (the include path the build sets)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name)


def Rule(folder, path):
    """Why a folder may not include a project file, or None when it may."""
    target = FolderOf(path)
    if target is None or target == folder:
        return None
    if any(path == a or path.startswith(a + "/") for a in Allowed[folder]):
        return None
    only = [a for a in Allowed[folder] if a.startswith(target + "/")]
    if only:
        return f"{folder}/ may include of {target}/ only {', '.join(only)}"
    return f"{folder}/ may not include {target}/"


def Sources(root):
    for folder in Folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith((".h", ".cpp")):
                    full = os.path.join(dirpath, name)
                    rel = os.path.relpath(full, root).replace(os.sep, "/")
                    if FolderOf(rel) == folder:
                        yield folder, rel


def FindCycles(edges):
    """For each folder that reaches itself, the shortest include cycle through
    it (breadth first, in layer order), each cycle once, starting from its
    lowest folder."""
    cycles = []
    for start in Folders:
        paths, seen = [[start]], {start}
        while paths:
            path = paths.pop(0)
            nexts = sorted(edges.get(path[-1], {}), key=Folders.index)
            if start in nexts:
                low = min(range(len(path)), key=lambda i: Folders.index(path[i]))
                cycle = path[low:] + path[:low]
                if cycle not in cycles:
                    cycles.append(cycle)
                break
            for nxt in nexts:
                if nxt not in seen:
                    seen.add(nxt)
                    paths.append(path + [nxt])
    return cycles


def Check(root):
    """The report lines of the check of one tree, and whether it passed."""
    problems = []
    edges = {}  # folder -> included folder -> first (file, line, include)
    sources = list(Sources(root))
    if not sources:
        return [f"layering: no sources under {root}/{{{','.join(Folders)}}}"], False
    for folder, rel in sources:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                m = IncludeLine.match(text)
                if not m:
                    continue
                quote, name = m.groups()
                shown = f"{quote}{name}{'>' if quote == '<' else quote}"
                where = f"{rel}:{number}: #include {shown}"
                if quote == "<":
                    if folder in NoQt and QtHeader.match(name):
                        problems.append(f"{where}: {folder}/ may not include Qt")
                    continue
                path = Resolve(root, rel, name)
                target = FolderOf(path)
                if target and target != folder:
                    edges.setdefault(folder, {}).setdefault(target, (rel, number, shown))
                why = Rule(folder, path)
                if why:
                    problems.append(f"{where}: {why}")
    lines = list(problems)
    cycles = FindCycles(edges)
    for cycle in cycles:
        lines.append("include cycle: " + " -> ".join(cycle + [cycle[0]]))
        for a, b in zip(cycle, cycle[1:] + [cycle[0]]):
            rel, number, shown = edges[a][b]
            lines.append(f"  {rel}:{number}: #include {shown}")
    if problems or cycles:
        lines.append(f"layering: {len(problems)} forbidden include(s), {len(cycles)} include cycle(s)")
        return lines, False
    lines.append(f"layering: the includes of {len(sources)} files point down")
    return lines, True


def main(argv):
    # --expect FILE ROOT: the check of ROOT must fail with exactly the report
    # in FILE (the test of the check itself on a tree with faults).
    if len(argv) == 4 and argv[1] == "--expect":
        lines, passed = Check(os.path.abspath(argv[3]))
        with open(argv[2], encoding="utf-8") as f:
            want = f.read().splitlines()
        if passed or lines != want:
            print("the check of " + argv[3] + (" passed" if passed else " gave another report") + ":")
            print("\n".join(difflib.unified_diff(want, lines, "expected", "reported", lineterm="")))
            return 1
        print(f"layering check of {argv[3]}: the {len(want) - 1} expected lines reported")
        return 0
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    lines, passed = Check(root)
    print("\n".join(lines))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
