#!/usr/bin/env python3
"""Fails on an include that breaks the layers of docs/architecture.md.

Every quoted include of a file under src/ must name it from src/ ("core/model/book.h"), so an
include line says its layer. Layers, lowest first: core, pdf, ui, then the programs (app, cli);
a file may include its own layer or a lower one. Folders (core/model, ui/grid, ...) must not
include each other in a circle. With --graph the folder graph is printed; --root DIR checks
another copy of src/.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
if "--root" in sys.argv:
    ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1])
LAYERS = {"core": 0, "pdf": 1, "ui": 2, "app": 3, "cli": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(rel):
    parts = rel.split("/")
    return "/".join(parts[:2]) if parts[0] in ("core", "ui") and len(parts) > 2 else parts[0]


def sources():
    for base, _, files in os.walk(ROOT):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(base, name), ROOT)


def main():
    problems = []
    edges = defaultdict(lambda: defaultdict(list))
    for rel in sorted(sources()):
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = folder_of(rel)
        for m in INCLUDE.finditer(text):
            name = m.group(1)
            line = text.count("\n", 0, m.start()) + 1
            where = f"src/{rel}:{line}"
            if os.path.isfile(os.path.join(ROOT, name)):
                target = os.path.normpath(name)
            elif os.path.isfile(os.path.join(ROOT, os.path.dirname(rel), name)):
                # Only generated headers (moc, ui_) may be named without their folder.
                problems.append(f'{where}: "{name}" must be named from src/ '
                                f'("{os.path.normpath(os.path.join(os.path.dirname(rel), name))}")')
                continue
            else:
                continue  # a generated or outside header
            there = folder_of(target)
            if LAYERS[there.split("/")[0]] > LAYERS[here.split("/")[0]]:
                problems.append(f'{where}: {here} may not include "{name}" from the layer above')
            if there != here:
                edges[here][there].append(where)

    # Folder cycles: Tarjan's strongly connected components.
    index, low, stack, on, comps = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                comps.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    for comp in comps:
        inside = set(comp)
        lines = [f"  {a} -> {b} ({edges[a][b][0]})" for a in comp for b in sorted(edges[a])
                 if b in inside]
        problems.append("folders include each other in a circle: " + ", ".join(comp) + "\n"
                        + "\n".join(lines))

    if "--graph" in sys.argv:
        for a in sorted(edges):
            print(f"{a} -> {', '.join(sorted(edges[a]))}")
    for p in problems:
        print(f"check-layers: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
