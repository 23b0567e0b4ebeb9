#!/bin/bash
# Folder benchmark: runs build/win/tools/bench/folder_bench.exe under Wine in a
# fresh prefix on a virtual screen, with a folder of sub-folders (C:\bench\Big)
# and a Start Menu of as many groups, first 5,000 of each, then 20,000, and
# prints how long each browser takes to open and to refill after going up and
# back in, against the goal of each size (under 200 ms for 5,000, under 500 ms
# for 20,000).
# Usage: tools/bench/folder_bench.sh [RUNS] [SIZE:GOAL_MS ...]   (defaults 3, 5000:200 20000:500)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(5000:200 20000:500)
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
wineserver -p </dev/null >/dev/null 2>&1
made=0
for size in "${sizes[@]}"; do
    folders=${size%%:*}
    goal=${size##*:}
    # Each size adds the folders the last one did not have.
    if [ "$folders" -gt "$made" ]; then
        (cd "$WINEPREFIX/drive_c/bench/Big" && seq -f 'Folder %05g' $((made + 1)) "$folders" | xargs -d '\n' mkdir)
        (cd "$programs_unix" && seq -f 'Group %05g' $((made + 1)) "$folders" | xargs -d '\n' mkdir)
        made=$folders
    fi
    echo
    echo "-- $folders sub-folders"
    wine "$bench" 'C:\bench\Big' 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' "$runs" "$goal" \
        </dev/null 2>/dev/null | tr -d '\r'
done
