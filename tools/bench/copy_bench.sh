#!/bin/bash
# Copy benchmark: runs build/win/tools/bench/copy_bench.exe under Wine in a
# fresh prefix and prints the duration of every copy tick and of the phase.
# The prefix (medium and installation) lies once on the disk (/tmp) and once
# in memory (/dev/shm), so stalls of a shared disk show as the difference.
# Usage: tools/bench/copy_bench.sh [RUNS]   (default 5; QUELT_BENCH_TMP=DIR for one place only)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
bench=$root/build/win/tools/bench/copy_bench.exe
[ -f "$bench" ] || { echo "copy_bench: build the Windows tree first (make win)" >&2; exit 1; }
source "$root/scripts/wine-env.sh"

places=${QUELT_BENCH_TMP:-/tmp /dev/shm}
echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')), load $(cut -d' ' -f1-3 /proc/loadavg)"
work=
# Runs after each place and once more on exit; only the first run for a
# prefix has anything to stop (a second wineserver -k would fail under set -e).
cleanup() {
    [ -n "$work" ] || return 0
    wine_stop || true
    xvfb_stop
    rm -rf "$work"
    work=
}
trap cleanup EXIT
status=0
for place in $places; do
    [ -d "$place" ] || continue
    work=$(mktemp -d "$place/quelt-copy-bench.XXXXXX")
    wine_new_prefix "$work"
    xvfb_start
    medium=$WINEPREFIX/drive_c/medium
    mkdir -p "$medium"
    cp "$root"/build/win/gen/medium/*.tx_ "$medium/"
    echo
    echo "--- prefix in $place ($(df --output=fstype "$place" | tail -1))"
    wineserver -p </dev/null >/dev/null 2>&1
    wine "$bench" 'C:\medium' 'C:\QueltBench' "$runs" </dev/null 2>/dev/null | tr -d '\r' || status=1
    cleanup
done
exit $status
