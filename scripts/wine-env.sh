#!/bin/bash
# Shared Wine set-up, sourced by the scripts that run SETUP.EXE or the tests.
#   wine_template DIR     boots a 32-bit prefix once into DIR (fonts, no window manager stall,
#                         backtraces in the log, no HID or USB bus)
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

# What a booted template holds besides Wine's own prefix, written into its .ready: a template of
# another form (made by an older tree) is booted again. tests/e2e/harness.py reads this line too.
WINE_TEMPLATE_FORM="4 unmanaged windows, backtraces in the log, no HID or USB bus"

wine_template() {
    local dir=${1:-$WINE_TEMPLATE}
    [ -f "$dir/.ready" ] && [ "$(cat "$dir/.ready")" = "$WINE_TEMPLATE_FORM" ] && return 0
    # Suites that start side by side boot it once: the others wait for that boot, not remove it.
    mkdir -p "$(dirname "$dir")"
    (
        flock 9
        [ -f "$dir/.ready" ] && [ "$(cat "$dir/.ready")" = "$WINE_TEMPLATE_FORM" ] && exit 0
        wine_boot_template "$dir"
    ) 9>"$dir.lock"
}

wine_boot_template() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir/home"
    (
        export HOME="$dir/home" WINEPREFIX="$dir/prefix"
        wineboot -i >/dev/null 2>&1
        wineserver -w
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        # Without a window manager every hidden window stalls for 2 s; unmanaged windows do not.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # A program that faults: winedbg writes the backtrace (the process, its frames, its
        # modules) instead of opening a crash window nobody reads, and to the standard error
        # that every process of a prefix shares with the test's Wine log (its own standard
        # output is the faulting program's, a driver's pipe or nothing).
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
            /d 'C:\windows\system32\cmd.exe /c C:\windows\system32\winedbg.exe --auto %ld %ld 1>&2' >/dev/null 2>&1
        # No HID or USB bus. Wine 8's device host (winedevice.exe) reports its service running
        # before its main loop has made the Plug and Play manager; the driver load it is then
        # sent runs on another thread and makes the driver's root device with that manager, so
        # on a loaded machine it can make it with none: IoCreateDevice writes 00000004 and the
        # host faults in ntoskrnl, a crash in the test's log that no program of ours caused.
        # Only the HID and USB buses have root devices; nothing here uses them, and without
        # them that host is not started at all.
        wine reg delete 'HKLM\System\CurrentControlSet\Enum\ROOT\WINE' /f >/dev/null 2>&1
        wine reg delete 'HKLM\System\CurrentControlSet\Enum\WINEBUS' /f >/dev/null 2>&1
        wineserver -w
    )
    # A boot that ended half-way (a loaded machine) leaves a prefix without the system's services.
    if ! grep -q 'Services\\\\MountMgr' "$dir/prefix/system.reg" 2>/dev/null ||
        grep -q 'Enum\\\\ROOT\\\\WINE' "$dir/prefix/system.reg" || ! grep -q 'winedbg.exe --auto' "$dir/prefix/system.reg"; then
        echo "the Wine template in $dir did not boot whole" >&2
        return 1
    fi
    echo "$WINE_TEMPLATE_FORM" >"$dir/.ready"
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
