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
REFUSED = {"uninstaller": ()}

graph = {}
faults = []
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
