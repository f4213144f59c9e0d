#!/usr/bin/env python3
"""Checks how the subject folders of control/ include each other.

- A subject folder's files include from the top of control/ only its entrance headers:
  ParvexCtrl.h (the member files of the control class) and ScribbleDoc.h (the view's
  document); no header of a subject folder includes them.
- The subject folders form no cycle: a folder never includes from a folder that
  includes it back, directly or through others.
- The bridge program (bridge/) includes no header of control/, and the room both build
  on (handoff/) includes none of either.
Prints every breach and exits 1 when there is one."""
import os
import re
import sys

ENTRANCES = {"ParvexCtrl.h", "ScribbleDoc.h"}


def main(control):
    folder_of = {}
    for root, _, files in os.walk(control):
        for name in files:
            if name.endswith((".h", ".cpp")):
                folder_of[name] = os.path.relpath(root, control)
    breaches = []
    edges = {}
    for name, folder in folder_of.items():
        with open(os.path.join(control, folder, name), encoding="utf-8") as source:
            included = re.findall(r'^\s*#include "([^"]+)"', source.read(), re.M)
        for header in included:
            target = folder_of.get(os.path.basename(header))
            if target is None or target == folder:
                continue
            if folder != "." and target == ".":
                if header not in ENTRANCES or name.endswith(".h"):
                    breaches.append(f"{folder}/{name} includes {header} from the top of control/")
                continue
            if folder != ".":
                edges.setdefault(folder, {}).setdefault(target, f"{folder}/{name} includes {header}")
    breaches += cycles(edges)
    root = os.path.dirname(os.path.abspath(control))
    control_headers = set(folder_of)
    bridge_headers = headers_in(os.path.join(root, "bridge"))
    breaches += foreign_includes(os.path.join(root, "bridge"), control_headers, "control/")
    breaches += foreign_includes(os.path.join(root, "handoff"), control_headers, "control/")
    breaches += foreign_includes(os.path.join(root, "handoff"), bridge_headers, "bridge/")
    for breach in breaches:
        print("control layout:", breach)
    print(f"control layout: {len(set(folder_of.values())) - 1} subject folders, {len(breaches)} breaches")
    return 1 if breaches else 0


def headers_in(folder):
    return {name for _, _, files in os.walk(folder) for name in files if name.endswith(".h")}


def foreign_includes(folder, foreign, foreign_room):
    """One line for each include in folder of a header that lives in another room."""
    found = []
    for base, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(base, name), encoding="utf-8") as source:
                included = re.findall(r'^\s*#include "([^"]+)"', source.read(), re.M)
            for header in included:
                if os.path.basename(header) in foreign:
                    room = os.path.relpath(base, os.path.dirname(folder))
                    found.append(f"{room}/{name} includes {header} from {foreign_room}")
    return found


def cycles(edges):
    """One line for each include that closes a cycle of folders."""
    found, state = [], {}

    def visit(folder, path):
        state[folder] = "open"
        for target, why in sorted(edges.get(folder, {}).items()):
            if state.get(target) == "open":
                loop = path[path.index(target):] + [target]
                found.append(f"cycle {' -> '.join(loop)} ({why})")
            elif target not in state:
                visit(target, path + [target])
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            visit(folder, [folder])
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
