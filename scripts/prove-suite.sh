#!/bin/bash
# Shows that the suite holds under load: `make test` three times in a row with
# twice as many end-to-end jobs as there are cores, then once more while every
# core is kept busy by a CPU hog that this script starts and stops by its ids.
#   scripts/prove-suite.sh [RUNS]      (also: make prove)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cores=$(nproc)
jobs=$(( 2 * cores ))
log=artifacts/prove
mkdir -p "$log"
hogs=()
stop_hogs() {
    [ ${#hogs[@]} -gt 0 ] && kill "${hogs[@]}" 2>/dev/null && wait "${hogs[@]}" 2>/dev/null
    hogs=()
}
trap stop_hogs EXIT

run() {
    local name=$1 t0=$(date +%s)
    if E2E_JOBS=$jobs make test >"$log/$name.log" 2>&1; then
        echo "$name: passed in $(( $(date +%s) - t0 )) s, $(grep -m1 '^end-to-end: .* passed' "$log/$name.log" | tail -1)"
    else
        echo "$name: FAILED after $(( $(date +%s) - t0 )) s (log: $log/$name.log)"
        grep -E '^FAIL|Failed|failed' "$log/$name.log" | head -20
        return 1
    fi
}

failed=0
echo "cores: $cores, end-to-end jobs: $jobs"
for i in $(seq "$runs"); do run "run-$i" || failed=1; done
for _ in $(seq "$cores"); do
    ( while :; do :; done ) &
    hogs+=($!)
done
echo "CPU hog: ${#hogs[@]} busy loops"
run "run-under-hog" || failed=1
stop_hogs
exit $failed
