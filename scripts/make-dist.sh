#!/bin/bash
# Assembles the setup medium: SETUP.EXE and the medium files beside it.
set -e
win=$1
dist=$2
rm -rf "$dist"
mkdir -p "$dist"
cp "$win/src/SETUP.EXE" "$dist/SETUP.EXE"
if [ -d "$win/gen/medium" ]; then cp "$win/gen/medium/"* "$dist/"; fi
echo "setup medium in $dist/:"
ls -l "$dist"

# The bytes every row places, checked on the medium as assembled: each medium
# file and each payload resource taken out of SETUP.EXE must give its row's
# recorded size and CRC-32 (payload rows through the project's own expander).
if [ -f "$win/gen/row_checks.inc" ]; then
    native_bin=$(sed -n 's/^QUELT_NATIVE_BIN:[A-Z]*=//p' "$win/CMakeCache.txt")
    resources=$(mktemp -d /tmp/quelt-dist-resources.XXXXXX)
    trap 'rm -rf "$resources"' EXIT
    for row in $(seq 10 23); do
        wrestool -x --raw --type=10 --name="FILE$row" "$dist/SETUP.EXE" >"$resources/FILE$row"
    done
    echo
    echo "bytes placed by each row (size, CRC-32), checked against the medium and SETUP.EXE:"
    "$native_bin/quelt_row_checks" check "$win/gen/row_checks.inc" "$resources" "$dist"
fi
