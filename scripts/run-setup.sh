#!/bin/bash
# make run: starts SETUP.EXE from the setup medium DIST (mapped as D:, argument D:\) in a fresh
# prefix build/run-prefix/prefix, made anew on every run. With a display the user drives it, and
# the programs started from the installation stay until the user closes them; without one it runs
# on a virtual screen and tests/e2e/walk.py goes through the pages, saving pictures into
# artifacts/screens/.
set -euo pipefail
dist=$(cd "${1:?usage: run-setup.sh DIST}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_ROOT=$root
source "$root/scripts/wine-env.sh"
wine_template
prefix_dir=$root/build/run-prefix

if [ -n "${DISPLAY:-}" ]; then
    # The prefix stays for looking at afterwards: a copy that shares no file with the template.
    wine_new_prefix "$prefix_dir" copy
    ln -sfn "$dist" "$WINEPREFIX/dosdevices/d:"
    echo "a fresh prefix for this run: $WINEPREFIX (its C: drive is $WINEPREFIX/drive_c)"
    echo "SETUP.EXE runs on $DISPLAY"
    trap 'wineserver -k 2>/dev/null || true' EXIT
    set +e
    wine 'D:\SETUP.EXE' 'D:\'
    code=$?
    set -e
    echo "SETUP.EXE ended with exit code $code"
    if [ -d "$WINEPREFIX/drive_c/Program Files/Quelt" ]; then
        echo "the installation (by default): $WINEPREFIX/drive_c/Program Files/Quelt"
    fi
    # Quelt, its notes and the shortcut folder that the setup opened run on in this prefix; the
    # run ends with them (the server ends once only Wine's own services are left).
    echo "programs started from the installation keep running: close them to end the run (Ctrl+C ends them all)"
    wineserver -w
else
    echo "no DISPLAY: walking through the setup on a virtual screen"
    export QUELT_DRIVER=${QUELT_DRIVER:-$root/build/win/tests/e2e/qdrive.exe}
    python3 "$root/tests/e2e/walk.py" "$dist" --prefix "$prefix_dir" --out "$root/artifacts/screens"
fi
