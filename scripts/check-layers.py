#!/usr/bin/env python3
"""Checks the include graph of the tree against the layer order.

A file may include only its own top folder and the folders below it in LAYERS; sub-folders of one
top folder form no cycle. Tests, benchmarks and fuzz targets may also include testsupport/ and the
test support of the folders they may include. Prints each offending include and exits 1.
"""
import os
import re
import sys
from collections import defaultdict

# Lowest first; folders on one rank may not include each other.
LAYERS = [
    ["foundation"],
    ["platform"],
    ["sql"],
    ["datacache"],
    ["security"],
    ["records"],
    ["mail", "documents", "calendar", "quickbooks"],
    ["service"],
    ["gui"],
    ["app"],
    ["screens"],
    ["printer", "ocr", "shellext"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
# Folders outside the order: they may include any layer but nothing includes them except tests.
TOP_USERS = {"bench", "fuzz"}
TEST_SUPPORT = "testsupport"
# The programs' own mains: above every library of their folder, so outside its cycle graph.
PROGRAMS = {"app/Brindlecove.cpp", "app/tools/bcv-dev-connection.cpp", "service/BrindlecoveMaintenanceService.cpp"}
# Includes allowed against the rules, as "file -> included"; keep it to the program's main.
ALLOWED = {
    "app/Brindlecove.cpp -> screens/ScreensRegistration.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")


def unit_of(path):
    """The folder unit of a path: top/sub for files in a sub-folder, top for files at the top."""
    parts = path.split("/")
    if parts[-2:-1] == ["tests"] or "tests" in parts[:-1]:
        parts = parts[: parts.index("tests")] + [parts[-1]]
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def is_test(path):
    return "/tests/" in "/" + path or path.split("/")[0] in TOP_USERS | {TEST_SUPPORT}


def main(root):
    problems = []
    edges = defaultdict(set)
    where = {}
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top == "build" or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in ("build", "corpus")]
            for name in filenames:
                if not SOURCE.search(name):
                    continue
                full = os.path.join(dirpath, name)
                path = os.path.relpath(full, root)
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target_top = included.split("/")[0]
                    if target_top not in RANK and target_top not in TOP_USERS | {TEST_SUPPORT}:
                        continue
                    if f"{path} -> {included}" in ALLOWED:
                        continue
                    problem = check(path, included)
                    if problem:
                        problems.append(f"{path}: includes {included}: {problem}")
                    if not is_test(path) and not is_test(included) and path not in PROGRAMS:
                        a, b = unit_of(path), unit_of(included)
                        if a != b and a.split("/")[0] == b.split("/")[0]:
                            edges[a].add(b)
                            where.setdefault((a, b), f"{path} -> {included}")
    for members, cycle in cycles(edges):
        steps = [where[(cycle[i], cycle[(i + 1) % len(cycle)])] for i in range(len(cycle))]
        problems.append(f"cycle among {', '.join(members)}: " + " -> ".join(cycle + [cycle[0]])
                        + " (" + "; ".join(steps) + ")")
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} problem(s); the order is in scripts/check-layers.py", file=sys.stderr)
        return 1
    return 0


def check(path, included):
    top, target = path.split("/")[0], included.split("/")[0]
    test = is_test(path)
    if target in TOP_USERS:
        return "benchmarks and fuzz targets are not included" if top != target else None
    if target == TEST_SUPPORT or "/tests/" in "/" + included:
        if not test:
            return "test support in product code"
        if target == TEST_SUPPORT or top in TOP_USERS | {TEST_SUPPORT}:
            return None
        return None if RANK[target] <= RANK[top] else "test support of a higher layer"
    if top in TOP_USERS | {TEST_SUPPORT}:
        return None
    if top not in RANK:
        return None
    if RANK[target] > RANK[top]:
        return f"{target}/ is above {top}/"
    if RANK[target] == RANK[top] and target != top:
        return f"{target}/ and {top}/ stand side by side"
    return None


def cycles(edges):
    """Strongly connected components of more than one unit, each as one cycle through them."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def strong(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                strong(w)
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
                out.append((sorted(comp), path_through(set(comp), edges)))

    for v in sorted(edges):
        if v not in index:
            strong(v)
    return out


def path_through(comp, edges):
    """One cycle inside a strongly connected component."""
    start = min(comp)
    prev = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(edges.get(v, ())):
            if w == start:
                cycle = [v]
                while prev[cycle[-1]] is not None:
                    cycle.append(prev[cycle[-1]])
                return list(reversed(cycle))
            if w in comp and w not in prev:
                prev[w] = v
                queue.append(w)
    return sorted(comp)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
