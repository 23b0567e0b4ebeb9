#!/bin/bash
# Host-side checks of the payload and the setup medium: Debian's expander and
# packer agree with ours, SETUP.EXE carries exactly the packed files, the
# originals are valid of their kind, and the generated files come out the same
# when made again (those two for the sample product only: a vendor's files are
# their own).   usage: check_payload.sh WIN_BUILD_TREE NATIVE_BIN
set -u
win=$1
bin=$2
gen=$win/gen
setup=$win/src/SETUP.EXE
work=$(mktemp -d /tmp/quelt-payload-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -f "$gen/rows.tsv" ] || { echo "FAIL: $gen/rows.tsv is missing (build first)"; exit 1; }
rows=$(grep -v '^#' "$gen/rows.tsv")
sample=false
grep -q '"sample": true' "$gen/product.json" && sample=true
[ "$(echo "$rows" | wc -l)" -eq 24 ] || fail "the row list does not have 24 rows"

# Every packed row: header fields, Debian's msexpand, and our expand of
# Debian's mscompress output.
while IFS=$'\t' read -r row source installed placing original given; do
    if [ "$placing" = medium ]; then packed=$gen/medium/$source; else packed=$gen/payload/$source; fi
    size=$(stat -c %s "$gen/$original")
    [ -f "$packed" ] || { fail "row $row: $packed is missing"; continue; }
    header=$(od -An -tx1 -N14 "$packed" | tr -d ' \n')
    [ "${header:0:18}" = 535a444488f0273341 ] || fail "row $row: $source does not start with the SZDD mode A header"
    last=$(printf '%02x' "'${original: -1}")
    [ "${header:18:2}" = "$last" ] || fail "row $row: $source records 0x${header:18:2}, not '${original: -1}'"
    announced=$(od -An -tu4 -j10 -N4 "$packed" | tr -d ' ')
    [ "$announced" = "$size" ] || fail "row $row: $source announces $announced bytes, not $size"
    if [ "$placing" = expand ]; then
        [ "${installed: -1}" = "${original: -1}" ] || fail "row $row: installed name and header disagree"
    fi

    msexpand <"$packed" >"$work/msexpand.out" 2>/dev/null || fail "row $row: msexpand refused $source"
    cmp -s "$work/msexpand.out" "$gen/$original" || fail "row $row: msexpand of $source differs from $original"

    mkdir -p "$work/ms"
    cp "$gen/$original" "$work/ms/"
    name=$(basename "$original")
    (cd "$work/ms" && mscompress "$name") >/dev/null 2>&1 || fail "row $row: mscompress failed on $name"
    "$bin/szdd" expand "$work/ms/${name}_" "$work/ours.out" || fail "row $row: szdd expand refused mscompress output"
    cmp -s "$work/ours.out" "$gen/$original" || fail "row $row: szdd expand of mscompress output differs from $original"
    rm -rf "$work/ms" "$work/ours.out" "$work/msexpand.out"
done <<<"$rows"

# SETUP.EXE carries FILE10 ... FILE23 as raw data, each exactly its packed file.
listing=$(wrestool -l "$setup") || fail "wrestool cannot read $setup"
names=$(echo "$listing" | grep -o "^--type=10 --name='FILE[0-9]*'" | grep -o 'FILE[0-9]*' | tr '\n' ' ')
[ "$names" = "FILE10 FILE11 FILE12 FILE13 FILE14 FILE15 FILE16 FILE17 FILE18 FILE19 FILE20 FILE21 FILE22 FILE23 " ] ||
    fail "SETUP.EXE lists raw-data resources '$names'"
while IFS=$'\t' read -r row source installed placing original given; do
    [ "$placing" = medium ] && continue
    packed=$gen/payload/$source
    listed=$(echo "$listing" | grep "^--type=10 --name='FILE$row' " | grep -o 'size=[0-9]*' | cut -d= -f2)
    [ "$listed" = "$(stat -c %s "$packed")" ] || fail "FILE$row is listed with size '$listed', $source has $(stat -c %s "$packed")"
    wrestool -x --raw --type=10 --name="FILE$row" "$setup" >"$work/resource" 2>/dev/null
    cmp -s "$work/resource" "$packed" || fail "FILE$row in SETUP.EXE is not $source byte for byte"
done <<<"$rows"

# The installed bytes: the list covers the 24 destinations and matches the originals.
[ "$(wc -l <"$gen/originals/SHA256SUMS")" -eq 24 ] || fail "SHA256SUMS does not list 24 files"
(cd "$gen/originals" && sha256sum --quiet -c SHA256SUMS) || fail "the originals do not match SHA256SUMS"

if ! $sample; then
    echo "skipped: the sample's own checks (its bitmap, MPEG frames, text pages, generator), not the sample product"
else
# The originals are valid of their kind where that is cheap to see here.
identify "$gen/originals/quelt.kbm" 2>/dev/null | grep -Eq 'BMP3? 620x300 620x300\+0\+0 8-bit .* 256c' ||
    fail "quelt.kbm is not a 620 x 300 8-bit BMP: $(identify "$gen/originals/quelt.kbm" 2>&1)"
python3 - "$gen/originals/audio/theme.mp3" <<'EOF' || fail "theme.mp3 is not a chain of MPEG-1 Layer III frames"
import sys
data = open(sys.argv[1], 'rb').read()
at = frames = 0
while at < len(data):
    h = data[at:at + 4]
    assert h[0] == 0xFF and h[1] & 0xFE == 0xFA, f"no frame header at {at}"
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0][h[2] >> 4]
    rate = [44100, 48000, 32000, 0][(h[2] >> 2) & 3]
    assert kbps and rate, f"bad bitrate or rate at {at}"
    at += 144 * kbps * 1000 // rate + ((h[2] >> 1) & 1)
    frames += 1
assert at == len(data), "the last frame runs past the end"
assert frames > 300
EOF
for page in "$gen"/plain/*.txt "$gen/originals/notes.wri" "$gen/originals/pages/index.dat" "$gen/originals/quelt.cfg"; do
    LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$page" && fail "$page holds bytes outside printable ASCII"
    [ "$(tr -cd '\n' <"$page" | wc -c)" = "$(tr -cd '\r' <"$page" | wc -c)" ] || fail "$page has line ends other than CR LF"
done

fi

# The row check table: the checker that the medium's assembly runs takes the
# built payload and medium, and refuses each kind of damage at its row.
checker=$bin/quelt_row_checks
table=$gen/row_checks.inc
mkdir -p "$work/res" "$work/med"
while IFS=$'\t' read -r row source installed placing original given; do
    if [ "$placing" = medium ]; then cp "$gen/medium/$source" "$work/med/"; else cp "$gen/payload/$source" "$work/res/FILE$row"; fi
done <<<"$rows"
"$checker" check "$table" "$work/res" "$work/med" >/dev/null 2>&1 || fail "the checker refuses the built payload"
damage() {  # FILE OFFSET BYTES: overwrites bytes in place
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
for kind in signature mode garbled truncated medium-empty medium-random; do
    case $kind in medium-*) target=$work/med/text05.tx_ row=4 ;; *) target=$work/res/FILE16 row=16 ;; esac
    cp "$target" "$work/kept"
    case $kind in
        signature) damage "$target" 1 'X' ;;
        mode) damage "$target" 8 'B' ;;
        garbled) damage "$target" 5000 '\x13\x57\x9b\xdf\x24\x68' ;;
        truncated) truncate -s -100 "$target" ;;
        medium-empty) : >"$target" ;;
        medium-random) head -c "$(stat -c %s "$work/kept")" /dev/urandom >"$target" ;;
    esac
    "$checker" check "$table" "$work/res" "$work/med" >/dev/null 2>"$work/why" && fail "the checker took $kind damage"
    grep -q "^quelt_row_checks: row $row: " "$work/why" || fail "$kind damage is not reported at row $row: $(cat "$work/why")"
    [ "$(grep -c '^quelt_row_checks: row' "$work/why")" -eq 1 ] || fail "$kind damage is reported at other rows too"
    cp "$work/kept" "$target"
done

# Made again, the sample's generated files and their packed forms are the same bytes.
if $sample; then
    files=$gen/sample/files
    "$bin/quelt_sample" data "$work/again" || fail "quelt_sample data failed"
    (cd "$work/again" && find . -type f | sort) >"$work/again.list"
    [ "$(wc -l <"$work/again.list")" -eq 20 ] || fail "the generator wrote $(wc -l <"$work/again.list") files, not 20"
    while read -r name; do
        cmp -s "$work/again/$name" "$files/$name" || fail "$name differs when made again"
    done <"$work/again.list"
    for packed in "$gen"/payload/* "$gen"/medium/*; do
        source=$(basename "$packed")
        original=$(awk -F'\t' -v s="$source" '$2 == s { print $5 }' "$gen/rows.tsv")
        "$bin/szdd" compress "$gen/$original" "$work/repacked" && cmp -s "$work/repacked" "$packed" ||
            fail "$source differs when packed again"
    done

    # The padding step refuses what would not stay a valid program of the row's size.
    "$bin/quelt_sample" pad runlib0.dll "$files/quelt.cfg" "$work/padded" 2>/dev/null &&
        fail "pad took a file that is not a PE image"
    "$bin/quelt_sample" pad runlib0.dll "$setup" "$work/padded" 2>/dev/null && fail "pad took a program larger than the row"
    "$bin/quelt_sample" pad runlib0.dll "$files/runlib0.dll" "$work/padded" 2>/dev/null &&
        fail "pad took a program that already carries an overlay"
    "$bin/quelt_sample" pad quelt.kbm "$win/tools/sample/runlib0.dll" "$work/padded" 2>/dev/null &&
        fail "pad took a row that is no program"
    [ -e "$work/padded" ] && fail "a refused pad left an output file"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures payload check(s) failed"
    exit 1
fi
echo "payload checks passed: 24 rows, 14 resources"
