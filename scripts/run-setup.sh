#!/bin/bash
# make run: starts SETUP.EXE from the setup medium DIST (mapped as D:, argument D:\) in the
# prefix build/run-prefix. With a display the user drives it; without one it runs on a virtual
# screen and tests/e2e/walk.py goes through the pages, saving pictures into artifacts/screens/.
set -euo pipefail
dist=$(cd "${1:?usage: run-setup.sh DIST}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_ROOT=$root
source "$root/scripts/wine-env.sh"
wine_template
prefix_dir=$root/build/run-prefix

if [ -n "${DISPLAY:-}" ]; then
    wine_new_prefix "$prefix_dir"
    ln -sfn "$dist" "$WINEPREFIX/dosdevices/d:"
    echo "prefix $WINEPREFIX; SETUP.EXE runs on $DISPLAY"
    trap 'wineserver -k 2>/dev/null || true' EXIT
    set +e
    wine 'D:\SETUP.EXE' 'D:\'
    code=$?
    set -e
    echo "SETUP.EXE ended with exit code $code"
else
    echo "no DISPLAY: walking through the setup on a virtual screen"
    export QUELT_DRIVER=${QUELT_DRIVER:-$root/build/win/tests/e2e/qdrive.exe}
    python3 "$root/tests/e2e/walk.py" "$dist" --prefix "$prefix_dir" --out "$root/artifacts/screens"
fi
