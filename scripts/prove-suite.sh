#!/bin/bash
# Shows that the suite holds under load: `make test` three times in a row with
# twice as many end-to-end jobs as there are cores; then three suites at once,
# side by side (unit, Windows-side and end-to-end tests each, every one with
# its own artifacts over the one build; the product folder's test, which builds
# its trees into the one build/products/, is left to the other runs); then once
# more while every core is kept busy by a CPU hog. Everything this script
# starts it stops by its ids.
#   scripts/prove-suite.sh [RUNS]      (also: make prove; RUNS 0: only side by side and the hog)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cores=$(nproc)
jobs=$(( 2 * cores ))
log=artifacts/prove
mkdir -p "$log"
hogs=()
sides=()
stop_started() {
    [ ${#hogs[@]} -gt 0 ] && kill "${hogs[@]}" 2>/dev/null && wait "${hogs[@]}" 2>/dev/null
    # Each side suite leads its own process group: its whole tree ends with it.
    local pid
    for pid in "${sides[@]}"; do kill -- "-$pid" 2>/dev/null; done
    [ ${#sides[@]} -gt 0 ] && wait "${sides[@]}" 2>/dev/null
    hogs=()
    sides=()
}
trap stop_started EXIT

passed() {
    grep -m1 '^end-to-end: .* passed' "$1" | tail -1
}

run() {
    local name=$1 t0=$(date +%s)
    if E2E_JOBS=$jobs make test >"$log/$name.log" 2>&1; then
        echo "$name: passed in $(( $(date +%s) - t0 )) s, $(passed "$log/$name.log")"
    else
        echo "$name: FAILED after $(( $(date +%s) - t0 )) s (log: $log/$name.log)"
        grep -E '^FAIL|Failed|failed' "$log/$name.log" | head -20
        return 1
    fi
}

# One suite (all but the product folder's test) over the built tree, beside others: `make test`
# would assemble dist/ again while the others read it, so the build is made once before and each
# suite keeps its own logs.
side_suite() {
    local name=$1 failed=0
    {
        ctest --test-dir build/native --output-on-failure -j "$cores" || failed=1
        bash scripts/run-wintests.sh build/win || failed=1
        QUELT_ARTIFACTS=$PWD/$log/$name E2E_JOBS=$jobs bash tests/e2e/run-all.sh dist || failed=1
    } >"$log/$name.log" 2>&1
    return $failed
}

side_by_side() {
    local t0=$(date +%s) failed=0 i
    # The native tree whole (its unit tests), not only the tools the medium needs: with RUNS 0
    # no `make test` has built it before.
    make native dist >"$log/side-build.log" 2>&1 || { echo "side by side: the build failed ($log/side-build.log)"; return 1; }
    # ctest lists the tests of a rebuilt test program on its first run and writes the list into
    # the build tree: listed once here, so that three suites starting at once do not write and
    # read that file together.
    { ctest --test-dir build/native -N && ctest --test-dir build/win -N; } >>"$log/side-build.log" 2>&1
    # The Wine template too is made once here, not by the three suites at the same moment.
    bash -c 'source scripts/wine-env.sh && wine_template' >>"$log/side-build.log" 2>&1 ||
        { echo "side by side: the Wine template did not boot ($log/side-build.log)"; return 1; }
    export -f side_suite
    export cores jobs log
    for i in 1 2 3; do
        setsid bash -c 'side_suite "$1"' _ "side-$i" &
        sides+=($!)
    done
    for i in 1 2 3; do
        if wait "${sides[$((i - 1))]}"; then
            echo "side-$i (beside two others): passed, $(passed "$log/side-$i.log")"
        else
            echo "side-$i (beside two others): FAILED (log: $log/side-$i.log)"
            grep -E '^FAIL|Failed|failed' "$log/side-$i.log" | head -20
            failed=1
        fi
    done
    sides=()
    echo "three suites side by side: $(( $(date +%s) - t0 )) s"
    return $failed
}

failed=0
echo "cores: $cores, end-to-end jobs: $jobs"
for i in $(seq "$runs"); do run "run-$i" || failed=1; done
side_by_side || failed=1
for _ in $(seq "$cores"); do
    ( while :; do :; done ) &
    hogs+=($!)
done
echo "CPU hog: ${#hogs[@]} busy loops"
run "run-under-hog" || failed=1
stop_started
exit $failed
