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
# come from that time too. Its file name and identifiers come from the
# description: "Quelt" gives quelt.iso, volume QUELT, application "QUELT SETUP".
mapfile -t names < <(python3 - "$win/gen/product.json" <<'PY'
import json, re, sys
product = json.load(open(sys.argv[1]))
name = product["name"]
print(re.sub(r"[^a-z0-9._-]+", "-", name.lower()).strip("-.") or "setup")
print(re.sub(r"[^A-Z0-9_]+", "_", name.upper())[:32])
print(re.sub(r"[^A-Z0-9_]+", "_", product["publisher"].upper())[:128])
print((name.upper() + " SETUP")[:128])
PY
)
[ "${#names[@]}" -eq 4 ] || { echo "make-dist.sh: cannot read the name from $win/gen/product.json" >&2; exit 1; }
iso_name=${names[0]} volume=${names[1]} publisher=${names[2]} heading=${names[3]}
iso=$dist/$iso_name.iso
iso_time=${SOURCE_DATE_EPOCH:-946684800}
stage=$(mktemp -d /tmp/quelt-dist-iso.XXXXXX)
cp "$dist"/* "$stage/"
chmod 0644 "$stage"/*
touch -h -d "@$iso_time" "$stage"/* "$stage"
SOURCE_DATE_EPOCH=$iso_time xorriso -as mkisofs -quiet -o "$iso" -J -r -V "$volume" -volset "$volume" \
    -publisher "$publisher" -appid "$heading" -sysid WIN32 "$stage" 2>&1 | grep -v -e '^xorriso 1' -e NOTE -e '^$' || true
rm -rf "$stage"
[ -s "$iso" ] || { echo "no CD image was written" >&2; exit 1; }
echo "CD image: $iso ($(stat -c %s "$iso") bytes)"
