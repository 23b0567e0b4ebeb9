#!/bin/bash
# make run: starts SETUP.EXE from the setup medium DIST (mapped as D:, argument D:\) in a fresh
# prefix build/run-prefix/prefix, made anew on every run. With a display the user drives it, and
# the programs started from the installation stay until the user closes them; without one it runs
# on a virtual screen and tests/e2e/walk.py goes through the pages, saving pictures into
# artifacts/screens/.
set -euo pipefail
dist=$(cd "${1:?usage: run-setup.sh DIST [WIN]}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
# The Windows tree the medium was built in: its description names the product.
gen=$(cd "${2:-$root/build/win}" && pwd)/gen
export QUELT_ROOT=$root
source "$root/scripts/wine-env.sh"
wine_template
# The run's folder (its prefix is prefix/ in it); the tests give one of their own.
prefix_dir=${QUELT_RUN_PREFIX:-$root/build/run-prefix}

if [ -n "${DISPLAY:-}" ]; then
    # The prefix stays for looking at afterwards: a copy that shares no file with the template.
    wine_new_prefix "$prefix_dir" copy
    ln -sfn "$dist" "$WINEPREFIX/dosdevices/d:"
    echo "a fresh prefix for this run: $WINEPREFIX (its C: drive is $WINEPREFIX/drive_c)"
    echo "SETUP.EXE runs on $DISPLAY"
    # Ctrl+C at any time ends the whole run: every process of the prefix (Wine's
    # desktop, SETUP.EXE, what the installation started). Wine runs in the
    # background, so that the shell takes the signal at once instead of after
    # the program it waits for.
    ended_by_user() {
        trap - INT TERM
        echo
        echo "ended by Ctrl+C: every program of this run is stopped"
        wineserver -k 2>/dev/null || true
        exit 130
    }
    trap ended_by_user INT TERM
    trap 'wineserver -k 2>/dev/null || true' EXIT
    wine 'D:\SETUP.EXE' 'D:\' &
    setup_pid=$!
    set +e
    wait "$setup_pid"
    code=$?
    set -e
    echo "SETUP.EXE ended with exit code $code"
    # Where the installation lies, from its uninstall entry (the product's name
    # is the description's; the folder the one the user chose).
    name=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["name"])' "$gen/product.json")
    progdir=$(wine reg query "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name" /v Progdir 2>/dev/null |
              tr -d '\r' | sed -n 's/^ *Progdir *REG_SZ *//p')
    if [ -n "$progdir" ]; then
        unix=$(winepath -u "$progdir" 2>/dev/null)
        echo "the installation: $(readlink -m "$unix") ($progdir)"
        # What was started from it and the shortcut folder that the setup opened run on in this
        # prefix; the run ends with them (the server ends once only Wine's own services are left).
        echo "programs started from the installation keep running: close them to end the run (Ctrl+C ends them all)"
        wineserver -w &
        wait $!
    else
        echo "nothing was installed"
    fi
else
    echo "no DISPLAY: walking through the setup on a virtual screen"
    export QUELT_DRIVER=${QUELT_DRIVER:-$root/build/win/tests/e2e/qdrive.exe}
    python3 "$root/tests/e2e/walk.py" "$dist" --prefix "$prefix_dir" --out "$root/artifacts/screens"
fi
