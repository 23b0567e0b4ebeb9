#!/usr/bin/env python3
# The floors of src/: state <- install <- shell <- pages, and the uninstaller
# beside the shell, on install and state; the uninstaller takes nothing of the
# copy step (install/copy_step*). Every include of a src/ header must point
# down or across, never up. Prints the include graph per folder; exits 1 on an
# arrow up.
#   floors.py [ROOT]
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC = os.path.join(ROOT, "src")


# The platform rule: a file named *_win.cpp or *_win.h may take the platform's
# headers (every <....h> header: <windows.h>, <shlobj.h> ...). Every other
# source file is portable and takes none, itself or through a header of the
# tree, but for the few headers below, which hold the platform's handles and
# message types and which only *_win files take. The README says the same.
PLATFORM_TYPES = {"state/setup_state.h", "shell/handlers.h", "shell/message_maps.h"}
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)


def platform_faults():
    includes = {}  # a header or source of the tree -> its includes: "<name.h>" or a path of the tree

    def read(relative):
        """Reads relative (under src/, else under the top) once; False when it is no file of the tree."""
        if relative in includes:
            return True
        path = next((p for p in (os.path.join(SRC, relative), os.path.join(ROOT, relative)) if os.path.isfile(p)), None)
        if not path:
            return False  # a generated file
        includes[relative] = []
        for kind, name in ANY_INCLUDE.findall(open(path, encoding="latin-1").read()):
            if kind == "<" and name.endswith(".h"):
                includes[relative].append(f"<{name}>")
            elif kind == '"' and read(name):
                includes[relative].append(name)
        return True

    def reach(relative, seen):
        """The includes by which relative reaches a platform header, or []."""
        for target in includes[relative]:
            if target.startswith("<"):
                return [target]
            if target not in seen:
                seen.add(target)
                rest = reach(target, seen)
                if rest:
                    return [target] + rest
        return []

    faults = []
    for folder, _, names in sorted(os.walk(SRC)):
        for name in sorted(names):
            relative = os.path.relpath(os.path.join(folder, name), SRC).replace(os.sep, "/")
            if not name.endswith((".h", ".cpp")) or "_win." in name or not read(relative):
                continue
            chain = reach(relative, set())
            if relative in PLATFORM_TYPES:
                if not chain:
                    faults.append(f"src/{relative} takes no platform header: take it off PLATFORM_TYPES and the README")
            elif chain:
                faults.append(f"src/{relative} is portable but takes the platform: {' -> '.join(chain)}")
    for relative in sorted(PLATFORM_TYPES):
        if not os.path.isfile(os.path.join(SRC, relative)):
            faults.append(f"src/{relative} of PLATFORM_TYPES does not exist")
    return faults
# What each folder may include besides itself.
ALLOWED = {
    "state": set(),
    "install": {"state"},
    "uninstaller": {"state", "install"},
    "shell": {"state", "install"},
    "pages": {"state", "install", "shell"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)
# Headers of a floor that a folder may not take although it may take the floor.
REFUSED = {"uninstaller": ("install/copy_step",)}

graph = {}
faults = []
faults += platform_faults()
for folder in sorted(os.listdir(SRC)):
    path = os.path.join(SRC, folder)
    if not os.path.isdir(path):
        continue
    if folder not in ALLOWED:
        faults.append(f"src/{folder}: a folder outside the floors")
        continue
    for name in sorted(os.listdir(path)):
        if not name.endswith((".h", ".cpp")):
            continue
        text = open(os.path.join(path, name), encoding="latin-1").read()
        for target, header in INCLUDE.findall(text):
            if target == folder or target not in ALLOWED:
                continue  # its own floor, or res/ and generated files
            graph.setdefault((folder, target), []).append(name)
            if target not in ALLOWED[folder]:
                faults.append(f"src/{folder}/{name} includes {target}/: up the floors")
            for refused in REFUSED.get(folder, ()):
                if f"{target}/{header}".startswith(refused):
                    faults.append(f"src/{folder}/{name} includes {target}/{header}: not the {folder}'s to take")
for (source, target), files in sorted(graph.items()):
    print(f"{source:11} -> {target:8} {len(files):3}  {' '.join(sorted(set(files)))}")
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
