#!/usr/bin/env python3
"""Checks that every include between folders points down the layers, and that no
files include each other in a circle (a header and its .cpp count as one file).

    scripts/check_layout.py [--verbose]

Layers, lowest first (a folder may include its own layer and the ones below):
engine folders in the order below, then the tools, then the tests (those beside
the code too) and the fuzz targets.
Prints the folder arrows with --verbose, then one summary line; exits 1 when an
arrow runs up or a circle is found.
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINE = ["position", "files", "movegen", "eval", "search", "mate", "standard_search", "records", "game", "bench", "usi"]
TOOLS = ["tools/common", "tools/learn", "tools/mate_batch", "tools/cli", "tools/datagen", "tools/mate_oracle"]
TOP = ["tests", "fuzz"]
LAYERS = [f"engine/{name}" for name in ENGINE] + TOOLS + TOP
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources():
    for top in ("engine", "tools", "tests", "fuzz"):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), ROOT)


def resolve(include):
    """The repository path an include names: engine includes are written from engine/."""
    for candidate in (os.path.join("engine", include), include):
        if os.path.exists(os.path.join(ROOT, candidate)):
            return candidate
    return None  # a system or third-party header


def layer_of(path):
    if path.endswith("_test.cpp"):
        return LAYERS.index("tests")  # tests beside the code sit above everything
    folder = os.path.dirname(path)
    for i, layer in enumerate(LAYERS):
        if folder == layer or folder.startswith(layer + "/"):
            return i
    return None


def circles(graph):
    """Strongly connected components of more than one node (Tarjan, iterative)."""
    index, low, on_stack, stack, found, counter = {}, {}, set(), [], [], [0]
    for start in list(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    if len(component) > 1:
                        found.append(sorted(component))
    return found


def main():
    verbose = "--verbose" in sys.argv[1:]
    folder_arrows = collections.Counter()
    upward, unplaced = [], []
    units = collections.defaultdict(set)  # file without extension -> files it includes
    for path in sorted(sources()):
        layer = layer_of(path)
        if layer is None:
            unplaced.append(path)
            continue
        unit = os.path.splitext(path)[0]
        units[unit]
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for include in INCLUDE.findall(text):
            target = resolve(include)
            if target is None:
                continue
            target_unit = os.path.splitext(target)[0]
            if target_unit != unit and not path.endswith("_test.cpp"):
                units[unit].add(target_unit)
            target_layer = layer_of(target)
            if target_layer is None or target_layer == layer:
                continue
            folder_arrows[(LAYERS[layer], LAYERS[target_layer])] += 1
            if target_layer > layer:
                upward.append(f"{path} -> {target}")
    found = circles(units)
    if verbose:
        for (source, target), count in sorted(folder_arrows.items()):
            print(f"{source} -> {target} ({count})")
    for arrow in upward:
        print(f"runs up: {arrow}")
    for component in found:
        print("circle: " + " -> ".join(component))
    for path in unplaced:
        print(f"in no layer: {path}")
    print(f"folders {len(LAYERS)}, arrows between folders {len(folder_arrows)}, "
          f"running up {len(upward)}, circles {len(found)}, files in no layer {len(unplaced)}")
    return 1 if upward or found or unplaced else 0


if __name__ == "__main__":
    sys.exit(main())
