#!/bin/bash
# Runs the Windows-side tests under Wine in a fresh prefix on a virtual screen.
#   scripts/run-wintests.sh WIN_BUILD [CTEST_REGEX]
set -e
win=$1
source "$(dirname "$0")/wine-env.sh"
work=$(mktemp -d /tmp/quelt-wintests.XXXXXX)
wine_new_prefix "$work"
xvfb_start
trap 'wine_stop || true; xvfb_stop || true; rm -rf "$work"' EXIT
# Start the server and Wine's own services now, detached from ctest's pipes,
# which they would otherwise hold open.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
status=0
# A program a test leaves running holds ctest's pipe: the timeout makes that a failure, not a hang.
ctest --test-dir "$win" --output-on-failure -j "${WINTEST_JOBS:-4}" --timeout 600 ${2:+-R "$2"} || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# The prefix shares the template's files: a test that wrote into one through its link is a fault.
wine_check_template || status=1
exit $status
