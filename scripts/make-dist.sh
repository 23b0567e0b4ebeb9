#!/bin/bash
# Assembles the setup medium: SETUP.EXE and the medium files beside it.
set -e
win=$1
dist=$2
rm -rf "$dist"
mkdir -p "$dist"
cp "$win/src/SETUP.EXE" "$dist/SETUP.EXE"
if [ -d "$win/gen/medium" ]; then cp "$win/gen/medium/"* "$dist/"; fi
# SETUP.EXE is signed as built, when the build signs: the signature goes after
# the image, and the payload is read from the resources, which it leaves alone.
if [ -f "$win/gen/signing.env" ]; then
    bash "$(dirname "$0")/sign.sh" "$win/gen/signing.env" "$dist/SETUP.EXE"
fi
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

# The medium as a CD image: ISO 9660 with Joliet names, the same bytes on every
# build. The files are staged with one fixed time, and the image's own dates
# and identifiers come from that time too.
iso_time=${SOURCE_DATE_EPOCH:-946684800}
stage=$(mktemp -d /tmp/quelt-dist-iso.XXXXXX)
cp "$dist"/* "$stage/"
chmod 0644 "$stage"/*
touch -h -d "@$iso_time" "$stage"/* "$stage"
SOURCE_DATE_EPOCH=$iso_time xorriso -as mkisofs -quiet -o "$dist/quelt.iso" -J -r -V QUELT -volset QUELT \
    -publisher QUELT -appid "QUELT SETUP" -sysid WIN32 "$stage" 2>&1 | grep -v -e '^xorriso 1' -e NOTE -e '^$' || true
rm -rf "$stage"
[ -s "$dist/quelt.iso" ] || { echo "no CD image was written" >&2; exit 1; }
echo "CD image: $dist/quelt.iso ($(stat -c %s "$dist/quelt.iso") bytes)"
