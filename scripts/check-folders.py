#!/usr/bin/env python3
"""Fails when source folders include each other in a circle, and names the includes that close it.

The window's folders (app/ and those under it) count as one: its windows share its seams."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sources = ["app", "cli", "features", "files", "modbus", "net", "port", "serial", "sim", "text"]
include = re.compile(r'\s*#\s*include\s+"([^"]+/[^"]+)"')


def unit(path):
    folder = os.path.dirname(path)
    return "app" if folder.split("/")[0] == "app" else folder


edges = {}
for top in sources:
    for folder, _, names in os.walk(os.path.join(root, top)):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            with open(os.path.join(root, path), errors="replace") as f:
                for line in f:
                    m = include.match(line)
                    if not m or not os.path.exists(os.path.join(root, m.group(1))):
                        continue
                    a, b = unit(path), unit(m.group(1))
                    if a != b:
                        edges.setdefault(a, {}).setdefault(b, []).append(f"{path} -> {m.group(1)}")


def reaches(start, goal):
    seen, todo = set(), [start]
    while todo:
        v = todo.pop()
        if v == goal:
            return True
        if v not in seen:
            seen.add(v)
            todo.extend(edges.get(v, {}))
    return False


bad = sorted((a, b) for a in edges for b in edges[a] if reaches(b, a))
for a, b in bad:
    print(f"{a} and {b} include each other:")
    for why in edges[a][b]:
        print("   ", why)
sys.exit(1 if bad else 0)
