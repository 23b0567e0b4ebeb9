#!/bin/bash
# Folder benchmark: runs build/win/tools/bench/folder_bench.exe under Wine in a
# fresh prefix on a virtual screen, with a folder of 5,000 sub-folders
# (C:\bench\Big) and a Start Menu of 5,000 groups, and prints how long each
# browser takes to open and to refill after going up and back in.
# Usage: tools/bench/folder_bench.sh [RUNS] [FOLDERS]   (defaults 3 and 5000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
folders=${2:-5000}
bench=$root/build/win/tools/bench/folder_bench.exe
[ -f "$bench" ] || { echo "folder_bench: build the Windows tree first (make win)" >&2; exit 1; }
source "$root/scripts/wine-env.sh"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
work=$(mktemp -d /tmp/quelt-folder-bench.XXXXXX)
cleanup() {
    wine_stop
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
wine_new_prefix "$work"
xvfb_start
programs_unix="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
mkdir -p "$WINEPREFIX/drive_c/bench/Big" "$programs_unix"
(cd "$WINEPREFIX/drive_c/bench/Big" && seq -f 'Folder %05g' 1 "$folders" | xargs -d '\n' mkdir)
(cd "$programs_unix" && seq -f 'Group %05g' 1 "$folders" | xargs -d '\n' mkdir)
wineserver -p </dev/null >/dev/null 2>&1
wine "$bench" 'C:\bench\Big' 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' "$runs" </dev/null 2>/dev/null |
    tr -d '\r'
