#!/bin/bash
# The CD image of the medium: made twice from the Windows build tree WIN, it
# has the same bytes; it holds SETUP.EXE and the ten medium files with Joliet
# names, and every date in it is the fixed one, none the time of the build.
set -euo pipefail
win=$(cd "${1:?usage: check_cd_image.sh WIN}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/quelt-cd-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "CD image: $*" >&2; exit 1; }

# Two build trees with the same bytes made at different times.
for build in one two; do
    mkdir -p "$work/$build/src" "$work/$build/gen"
    cp "$win/src/SETUP.EXE" "$work/$build/src/"
    cp -r "$win/gen/medium" "$win/gen/product.json" "$work/$build/gen/"
done
touch -d "2020-02-02 02:02" "$work/two/src/SETUP.EXE" "$work/two/gen/medium/"*
env -u SOURCE_DATE_EPOCH bash "$root/scripts/make-dist.sh" "$work/one" "$work/first" >/dev/null
env -u SOURCE_DATE_EPOCH bash "$root/scripts/make-dist.sh" "$work/two" "$work/second" >/dev/null
# The image is named after the product (quelt.iso for the sample).
iso_name=$(cd "$work/first" && ls -- *.iso)
[ "$(echo "$iso_name" | wc -l)" -eq 1 ] || fail "the medium holds $(echo $iso_name), not one CD image"
cmp -s "$work/first/$iso_name" "$work/second/$iso_name" || fail "two builds of the same medium differ"

iso=$work/first/$iso_name
listed=$(xorriso -indev "$iso" -find / -type f 2>/dev/null | tr -d "'" | sort)
expected=$(cd "$work/first" && ls | grep -vxF "$iso_name" | sed 's|^|/|' | sort)
[ "$listed" = "$expected" ] || fail "holds $(echo $listed), not the medium's $(echo $expected)"
[ "$(echo "$listed" | wc -l)" -eq 11 ] || fail "holds $(echo "$listed" | wc -l) files, not SETUP.EXE and ten"
# Joliet keeps the names as they are, lower case included. Read without Rock Ridge (which
# keeps them too), xorriso takes the Joliet tree; an image without one shows TEXT01.TX_.
joliet=$(xorriso -read_fs norock -indev "$iso" -find / -type f 2>/dev/null | tr -d "'" | sort)
[ "$joliet" = "$expected" ] || fail "the Joliet names are missing: without Rock Ridge it holds $(echo $joliet)"
for f in $listed; do
    xorriso -osirrox on -indev "$iso" -extract "$f" "$work/extracted" >/dev/null 2>&1
    cmp -s "$work/extracted" "$work/first$f" || fail "$f differs from the medium's file"
    rm -f "$work/extracted"
done
dates=$(xorriso -indev "$iso" -pvd_info 2>/dev/null | sed -n 's/^\(Creation\|Modif\.\) Time *: //p')
[ "$dates" = "$(printf '2000010100000000\n2000010100000000')" ] || fail "volume dates are $(echo $dates)"
if xorriso -indev "$iso" -find / -exec lsdl 2>/dev/null | grep "^[-d]" | grep -qv ' Jan  1  2000 '; then
    fail "a file carries the time of the build"
fi
echo "CD image: the same bytes twice, 11 files with their medium's bytes, fixed dates"
