#!/bin/bash
# Unattended-run benchmark: SETUP.EXE from dist/ driven through every page as
# soon as each comes up, main window to exit, beside the floor its timers give.
# It runs in the end-to-end suite's prefixes (a fresh one per run) with its driver.
# Usage: tools/bench/unattended_bench.sh [RUNS]   (default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$root/dist/SETUP.EXE" ] || { echo "unattended_bench: build the medium first (make dist)" >&2; exit 1; }
export QUELT_DIST=$root/dist
export QUELT_DRIVER=${QUELT_DRIVER:-$root/build/win/tests/e2e/qdrive.exe}
export QUELT_ARTIFACTS=${QUELT_ARTIFACTS:-$root/artifacts}
export WINE_TEMPLATE=${WINE_TEMPLATE:-$root/build/wine-template}
[ -f "$QUELT_DRIVER" ] || { echo "unattended_bench: no driver at $QUELT_DRIVER (make win)" >&2; exit 1; }
source "$root/scripts/wine-env.sh"
wine_template "$WINE_TEMPLATE"
python3 "$root/tests/e2e/harness.py" renew-template
exec python3 "$root/tools/bench/unattended_bench.py" "$@"
