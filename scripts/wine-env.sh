#!/bin/bash
# Shared Wine set-up, sourced by the scripts that run SETUP.EXE or the tests.
#   wine_template DIR     boots a 32-bit prefix once into DIR (fonts, no window manager stall)
#   wine_new_prefix DIR [copy]   a fresh prefix DIR/prefix linked (or copied) from the template;
#                         exports WINEPREFIX
#   wine_check_template   fails, naming them, if a run changed the template's files through links
#   xvfb_start            starts Xvfb on a free display, exports DISPLAY and XVFB_PID
#   xvfb_stop             stops that Xvfb by its process id
#   wine_stop             stops the wineserver of WINEPREFIX
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

QUELT_ROOT=${QUELT_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
WINE_TEMPLATE=${WINE_TEMPLATE:-$QUELT_ROOT/build/wine-template}

wine_template() {
    local dir=${1:-$WINE_TEMPLATE}
    [ -f "$dir/.ready" ] && return 0
    rm -rf "$dir"
    mkdir -p "$dir/home"
    (
        export HOME="$dir/home" WINEPREFIX="$dir/prefix"
        wineboot -i >/dev/null 2>&1
        wineserver -w
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        # Without a window manager every hidden window stalls for 2 s; unmanaged windows do not.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
    )
    touch "$dir/.ready"
}

wine_new_prefix() {
    local dir=$1 mode=${2:-}
    wine_template
    rm -rf "$dir"
    mkdir -p "$dir"
    # Folders afresh, the files Wine writes copied, every other file hard-linked (harness.py);
    # "copy": a prefix that is kept for later use shares no file with the template.
    WINE_TEMPLATE=$WINE_TEMPLATE python3 "$QUELT_ROOT/tests/e2e/harness.py" new-prefix "$dir" \
        ${mode:+--copy} || return 1
    mkdir -p "$dir/home"
    export WINEPREFIX="$dir/prefix" HOME="$dir/home"
}

wine_check_template() {
    WINE_TEMPLATE=$WINE_TEMPLATE python3 "$QUELT_ROOT/tests/e2e/harness.py" check-template
}

# The server picks a free display itself and writes its number once it listens (-displayfd):
# scripts started at the same moment never share one. (Probing for a free number and starting
# Xvfb on it is a race: the loser's Xvfb dies, the loser uses the winner's screen, and loses it
# mid-test when the winner stops its own.)
xvfb_start() {
    local size=${1:-1024x768x24} number i
    number=$(mktemp /tmp/quelt-xvfb.XXXXXX)
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    XVFB_PID=$!
    for i in $(seq 300); do
        grep -q '[0-9]' "$number" && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    local display
    display=$(tr -dc '0-9' <"$number")
    rm -f "$number"
    if [ -n "$display" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        export DISPLAY=:$display XVFB_PID
        return 0
    fi
    echo "Xvfb did not start" >&2
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    return 1
}

xvfb_stop() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

wine_stop() {
    [ -n "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    true
}
