#!/bin/bash
# Copy benchmark: runs build/win/tools/bench/copy_bench.exe under Wine in a
# fresh prefix and prints the duration of every copy tick and of the phase.
# Usage: tools/bench/copy_bench.sh [RUNS]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
bench=$root/build/win/tools/bench/copy_bench.exe
[ -f "$bench" ] || { echo "copy_bench: build the Windows tree first (make win)" >&2; exit 1; }
source "$root/scripts/wine-env.sh"
work=$(mktemp -d /tmp/quelt-copy-bench.XXXXXX)
wine_new_prefix "$work"
xvfb_start
trap 'wine_stop; xvfb_stop; rm -rf "$work"' EXIT
medium=$WINEPREFIX/drive_c/medium
mkdir -p "$medium"
if ls "$root"/build/win/gen/medium/*.tx_ >/dev/null 2>&1; then
    cp "$root"/build/win/gen/medium/*.tx_ "$medium/"
else
    # No medium built yet: ten files of 20 KB stand in for it.
    for n in 01 02 03 04 05 06 07 08 09 10; do head -c 20000 /dev/urandom >"$medium/text$n.tx_"; done
fi
echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'))"
wineserver -p </dev/null >/dev/null 2>&1
wine "$bench" 'C:\medium' 'C:\QueltBench' "$runs" </dev/null 2>/dev/null | tr -d '\r'
