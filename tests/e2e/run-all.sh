#!/bin/bash
# Runs every end-to-end scenario (tests/e2e/test_*.py) against the setup medium DIST.
# Each scenario has its own Wine prefix and X screen, so several run at once (E2E_JOBS).
#   tests/e2e/run-all.sh DIST [TEST_ID_PATTERNS]
# TEST_ID_PATTERNS: substrings separated by blanks; a scenario runs when its id holds one of them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(cd "${1:?usage: run-all.sh DIST [PATTERNS]}" && pwd)
pattern=${2:-}
export QUELT_DIST=$dist
export QUELT_DRIVER=${QUELT_DRIVER:-$root/build/win/tests/e2e/qdrive.exe}
export QUELT_ARTIFACTS=${QUELT_ARTIFACTS:-$root/artifacts}
export WINE_TEMPLATE=${WINE_TEMPLATE:-$root/build/wine-template}
jobs=${E2E_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

[ -f "$dist/SETUP.EXE" ] || { echo "no SETUP.EXE in $dist" >&2; exit 1; }
[ -f "$QUELT_DRIVER" ] || { echo "no driver at $QUELT_DRIVER (make win)" >&2; exit 1; }
source "$root/scripts/wine-env.sh"
wine_template "$WINE_TEMPLATE"
# The prefixes share the template's files: one that an earlier run changed is booted again.
python3 "$here/harness.py" renew-template || exit 1

logs=$QUELT_ARTIFACTS/e2e-logs
rm -rf "$logs" "$QUELT_ARTIFACTS/e2e-failures"
mkdir -p "$logs"
start=$(date +%s)

# One job per test method, so that a long file does not hold the others up.
cd "$here"
mapfile -t ids < <(python3 - "$pattern" <<'PY'
import sys, unittest
patterns = sys.argv[1].split()
def walk(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from walk(t)
        else:
            yield t.id()
suite = unittest.defaultTestLoader.discover(".", pattern="test_*.py", top_level_dir=".")
for i in walk(suite):
    if not patterns or any(p in i for p in patterns):
        print(i)
PY
)
[ ${#ids[@]} -gt 0 ] || { echo "no scenarios found" >&2; exit 1; }
echo "end-to-end: ${#ids[@]} scenarios, $jobs at a time; logs in $logs"

run_one() {
    local id=$1 log=$logs/$1.log t0=$(date +%s)
    if timeout 300 python3 -m unittest -v "$id" >"$log" 2>&1; then
        # A scenario that cannot run here (no permission to mount, say) says so.
        if grep -q '^OK (skipped=' "$log"; then
            echo "skip  $(( $(date +%s) - t0 ))s  $id: $(grep -m1 -o 'skipped .*' "$log")"
        else
            echo "ok    $(( $(date +%s) - t0 ))s  $id"
        fi
    else
        echo "FAIL  $(( $(date +%s) - t0 ))s  $id"
    fi
}
export -f run_one
export logs
printf '%s\n' "${ids[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} | tee "$logs/summary.txt"

failed=$(grep -c '^FAIL' "$logs/summary.txt" || true)
skipped=$(grep -c '^skip' "$logs/summary.txt" || true)
echo "end-to-end: $(( ${#ids[@]} - failed - skipped )) passed, $skipped skipped, $failed failed, $(( $(date +%s) - start ))s"
if [ "$failed" -gt 0 ]; then
    for f in $(grep '^FAIL' "$logs/summary.txt" | awk '{print $3}'); do
        echo "---- $f"; tail -n 30 "$logs/$f.log"
        # The scenario's Wine log: every process of its prefix, a fault's backtrace among them.
        for w in "$logs/wine/$f".*log; do [ -f "$w" ] && echo "Wine log: $w"; done
    done
    [ -d "$QUELT_ARTIFACTS/e2e-failures" ] && echo "failure screens in $QUELT_ARTIFACTS/e2e-failures/"
    echo "the Wine log of every session: $logs/wine/"
    exit 1
fi
