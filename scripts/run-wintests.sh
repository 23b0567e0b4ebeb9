#!/bin/bash
# Runs the Windows-side tests under Wine in a fresh prefix on a virtual screen.
set -e
win=$1
source "$(dirname "$0")/wine-env.sh"
work=$(mktemp -d /tmp/quelt-wintests.XXXXXX)
wine_new_prefix "$work"
xvfb_start
trap 'wine_stop; xvfb_stop; rm -rf "$work"' EXIT
# Start the server and Wine's own services now, detached from ctest's pipes,
# which they would otherwise hold open.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$win" --output-on-failure -j 4
