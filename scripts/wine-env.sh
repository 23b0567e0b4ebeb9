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

xvfb_start() {
    local size=${1:-1024x768x24}
    local n
    for n in $(seq 90 190); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb :$n -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        local i
        for i in $(seq 50); do
            [ -e /tmp/.X11-unix/X$n ] && break
            kill -0 $XVFB_PID 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 $XVFB_PID 2>/dev/null && [ -e /tmp/.X11-unix/X$n ]; then
            export DISPLAY=:$n XVFB_PID
            return 0
        fi
    done
    echo "no free X display" >&2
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
