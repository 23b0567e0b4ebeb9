#!/bin/bash
# A vendor's product folder through the build as the README gives it: the README's own
# product.ini block, the build's refusals (a missing, an extra, a misnamed file, a description
# without a value or with a misspelt key, files larger than the required space, licences it
# cannot convert or hold) and that they come before anything is compiled, the licence's
# conversion to Windows-1252, a build under another display name whose texts, picture, version
# resource and CD image no longer hold the sample's name, then the second product folder built
# signed (keys in a path with blanks and two "@") into its own build tree and medium
# (build/products/), each signature verified, and the signed medium installed under Wine
# (test_second_product.py); the signing refusals; signing with a PKCS#12 file and with a
# timestamp server.
#   tests/products/run.sh        (after make win: it uses the native tools and the driver)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/native/bin
second=$root/tests/products/second
tree=$root/build/products/second
dist=$root/build/products/second-dist
work=$(mktemp -d /tmp/quelt-products.XXXXXX)
tsa=
trap '[ -z "$tsa" ] || kill "$tsa" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The vendor's command; native and packer are taken as built, so that this test leaves the
# trees of the other tests alone.
vendor_make() {
    make -C "$root" -o native -o packer dist WIN="$tree" DIST="$dist" WIN_TARGETS=setup JOBS="${JOBS:-6}" "$@"
}
# refused WHY LINE COMMAND...: the command fails, and LINE (a fixed text) is the one line of
# its error output that names the product.
refused() {
    local why=$1 line=$2
    shift 2
    if "$@" >"$work/out" 2>"$work/err"; then
        fail "$why: taken"
        return
    fi
    grep -qxF -- "$line" "$work/err" || fail "$why: no line '$line' in: $(cat "$work/err")"
    [ "$(grep -c -e 'product folder' -e 'product.ini' "$work/err")" -eq 1 ] ||
        fail "$why: more than one line: $(cat "$work/err")"
}
copy_of() {  # a fresh copy of the second folder, to damage
    rm -rf "$work/$1"
    cp -r "$second" "$work/$1"
    echo "$work/$1"
}

# ---- refusals of the staging step and of the description's reader ----
f=$(copy_of missing); rm "$f/files/frames.dat"
refused "a missing file" "product folder $f/files: has no frames.dat (row 20)" "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of extra); echo "mine" >"$f/files/audio/readme.txt"
refused "an extra file" "product folder $f/files: holds audio/readme.txt, which is no file of the product" \
    "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of misnamed); mv "$f/files/quelt.exe" "$f/files/Quelt.exe"
refused "a misnamed file" "product folder $f/files: holds Quelt.exe, which must be named quelt.exe" \
    "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of packed); mv "$f/files/audio/clips.dat" "$f/files/audio/clips.da_"
refused "a payload row given packed" \
    "product folder $f/files: holds audio/clips.da_, packed: give audio/clips.dat as it is installed" \
    "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of twice); printf 'plain page\r\n' >"$f/files/pages/text03.txt"
refused "a page given twice" \
    "product folder $f/files: holds both pages/text03.tx_ and pages/text03.txt (row 2): give one" \
    "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of unpacked); printf 'a page that was never packed\r\n' >"$f/files/pages/text05.tx_"
refused "a ready page that is no SZDD file" \
    "product folder $f/files: pages/text05.tx_ is not ready packed: not an SZDD file: wrong signature" \
    "$bin/quelt_stage" "$f/files" "$work/gen" -
f=$(copy_of noversion); sed -i '/^version/d' "$f/product.ini"
refused "a description without a version" "$f/product.ini: no value for \"version\"" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
f=$(copy_of emptyname); sed -i 's/^name = .*/name =/' "$f/product.ini"
line=$(grep -n '^name =' "$f/product.ini" | cut -d: -f1)
refused "a description with an empty name" "$f/product.ini:$line: \"name\" has no value" \
    "$bin/quelt_describe" "$f/product.ini" "$work"

f=$(copy_of twicegiven); echo "publisher = Someone Else" >>"$f/product.ini"
line=$(grep -n '^publisher' "$f/product.ini" | head -n 1 | cut -d: -f1)
refused "a description that gives a value twice" \
    "$f/product.ini:$(wc -l <"$f/product.ini"): \"publisher\" is given again (first on line $line)" \
    "$bin/quelt_describe" "$f/product.ini" "$work"

# refused_as WHY LINE COMMAND...: the command fails and LINE (a fixed text) is a line of its error output.
refused_as() {
    local why=$1 line=$2
    shift 2
    if "$@" >"$work/out" 2>"$work/err"; then
        fail "$why: taken"
        return
    fi
    grep -qxF -- "$line" "$work/err" || fail "$why: no line '$line' in: $(cat "$work/err")"
}
# described KEY: the value the reader wrote into product.json for KEY (described_in GENDIR KEY: in GENDIR's).
described_in() {
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1/product.json" "$2"
}
described() { described_in "$work/json" "$1"; }
describe_into_json() { rm -rf "$work/json"; mkdir -p "$work/json"; "$bin/quelt_describe" "$1" "$work/json"; }

# ---- the README's own product.ini block, as printed: its comments end at " #" ----
f=$(copy_of readme)
python3 - "$root/README.md" "$f/product.ini" <<'PY' || fail "the README has no product.ini block of six lines"
import sys
lines = open(sys.argv[1]).read().splitlines()
at = next(i for i, line in enumerate(lines) if "**The description**" in line)
while not lines[at].startswith("       "):
    at += 1
block = []
while at < len(lines) and lines[at].startswith("       "):
    block.append(lines[at].strip())
    at += 1
assert len(block) == 6, block
open(sys.argv[2], "w").write("\n".join(block) + "\n")
PY
if describe_into_json "$f/product.ini" 2>"$work/err"; then
    while read -r key _ value _; do
        [ "$(described "$key")" = "$value" ] || fail "the README's block gives $key = '$(described "$key")', not '$value'"
    done < <(grep -v '^licence' "$f/product.ini")
else
    fail "the README's product.ini block does not build: $(cat "$work/err")"
fi
# A comment after a blank ends the value; a "#" inside a word stays.
f=$(copy_of comments)
sed -i 's/^version = .*/version = 2.3.1 # beta/; s/^publisher = .*/publisher = C#Works\t# the publisher/' "$f/product.ini"
if describe_into_json "$f/product.ini" 2>"$work/err"; then
    [ "$(described version)" = "2.3.1" ] || fail "'version = 2.3.1 # beta' gives '$(described version)'"
    [ "$(described publisher)" = "C#Works" ] || fail "'publisher = C#Works<tab># ...' gives '$(described publisher)'"
else
    fail "a description with comments after values: $(cat "$work/err")"
fi
# An unknown key names the nearest known one and all of them.
f=$(copy_of misspelt); sed -i 's/^publisher =/publsher =/' "$f/product.ini"
line=$(grep -n '^publsher' "$f/product.ini" | cut -d: -f1)
refused "a misspelt key" "$f/product.ini:$line: \"publsher\" is no value of the description: did you mean \"publisher\"? (the values are name, publisher, version, support, licence, required_kb)" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
f=$(copy_of stranger); echo "colour = blue" >>"$f/product.ini"
refused "a key like no known one" "$f/product.ini:$(wc -l <"$f/product.ini"): \"colour\" is no value of the description (the values are name, publisher, version, support, licence, required_kb)" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
# required_kb is a signed 32-bit figure in the setup: its largest value passes, one more does not.
f=$(copy_of largest); sed -i 's/^required_kb = .*/required_kb = 2147483647/' "$f/product.ini"
describe_into_json "$f/product.ini" 2>"$work/err" || fail "required_kb = 2147483647 refused: $(cat "$work/err")"
f=$(copy_of toolarge); sed -i 's/^required_kb = .*/required_kb = 2147483648/' "$f/product.ini"
line=$(grep -n '^required_kb' "$f/product.ini" | cut -d: -f1)
refused "required_kb past 2147483647" "$f/product.ini:$line: \"required_kb\" is not a number from 1 to 2147483647: 2147483648" \
    "$bin/quelt_describe" "$f/product.ini" "$work"

# ---- the licence: converted to the setup's code page (Windows-1252), or refused with its line ----
licence_case() {  # NAME PYTHON-BYTES: a copy of the folder whose licence.txt holds those bytes
    f=$(copy_of "licence-$1")
    python3 -c "import sys; open(sys.argv[1], 'wb').write($2)" "$f/licence.txt"
}
line=$(grep -n '^licence' "$second/product.ini" | cut -d: -f1)
for form in "b'\\xef\\xbb\\xbfCaf\\xc3\\xa9 \\xe2\\x80\\x94 \\xe2\\x82\\xac5\\n\\nZwei'" \
            "b'Caf\\xc3\\xa9 \\xe2\\x80\\x94 \\xe2\\x82\\xac5\\r\\n\\r\\nZwei\\r\\n'" \
            "'Caf\\u00e9 \\u2014 \\u20ac5\\n\\nZwei'.encode('utf-16')" \
            "b'\\xfe\\xff' + 'Caf\\u00e9 \\u2014 \\u20ac5\\n\\n\\nZwei'.encode('utf-16-be')"; do
    licence_case converted "$form"
    if describe_into_json "$f/product.ini" 2>"$work/err"; then
        cmp -s "$work/json/licence.txt" <(printf 'Caf\xe9 \x97 \x805\nZwei\n') ||
            fail "the licence $form reaches the build as $(od -c "$work/json/licence.txt" | head -n 2)"
    else
        fail "the licence $form is refused: $(cat "$work/err")"
    fi
done
licence_case cjk "'First line\\nSecond \\u4e2d line\\n'.encode('utf-8')"
refused_as "a character Windows-1252 lacks" \
    "$f/licence.txt:2: the licence holds the character U+4E2D, which the setup's code page (Windows-1252) cannot show" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
licence_case latin1 "b'Caf\\xe9\\n'"
refused_as "a licence that is not UTF-8" \
    "$f/licence.txt:1: the licence is not UTF-8 (nor UTF-16 with its byte-order mark): save it as UTF-8" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
licence_case blank "b'  \\r\\n\\t\\n   \\n'"
refused "a licence of blanks" "$f/product.ini:$line: the licence file $f/licence.txt is empty (blanks and line ends only)" \
    "$bin/quelt_describe" "$f/product.ini" "$work"
# The agreement page holds 59,999 characters: a text of one paragraph that long passes, one more does not.
licence_case fits "b'x' * 59997"
describe_into_json "$f/product.ini" 2>"$work/err" || fail "a licence of 59,999 page characters refused: $(cat "$work/err")"
licence_case toolong "b'x' * 59998"
refused "a licence past the page's buffer" \
    "$f/product.ini:$line: the licence file $f/licence.txt gives 60000 characters on the agreement page, more than the 59999 it holds" \
    "$bin/quelt_describe" "$f/product.ini" "$work"

# ---- the same refusals stop the vendor's build, before anything is compiled ----
# early WHY: the build stopped before it compiled or packed anything.
early() {
    ! grep -q -e 'Building' -e 'Linking' -e 'Staging, signing and packing' "$work/build.log" ||
        fail "$1: the build compiled before it stopped: $(grep -m 3 -e Building -e Linking -e Staging "$work/build.log")"
}
f=$(copy_of build-missing); rm "$f/files/notes.wri"
vendor_make PRODUCT="$f" >"$work/build.log" 2>&1 && fail "make dist took a folder without notes.wri"
grep -qxF "product folder $f/files: has no notes.wri (row 18)" "$work/build.log" ||
    fail "make dist did not name the missing notes.wri: $(tail -n 5 "$work/build.log")"
early "a missing notes.wri"
f=$(copy_of build-small); sed -i 's/^required_kb = .*/required_kb = 6900/' "$f/product.ini"
vendor_make PRODUCT="$f" >"$work/build.log" 2>&1 && fail "make dist took files larger than required_kb"
grep -q "^product folder $f/files: the 23 files given take [0-9]* bytes (6979 kB of 1000 bytes), more than the description's required_kb = 6900$" \
    "$work/build.log" || fail "make dist did not name the required space: $(tail -n 5 "$work/build.log")"
early "files larger than required_kb"
f=$(copy_of build-typo); sed -i 's/^version =/verison =/' "$f/product.ini"
vendor_make PRODUCT="$f" >"$work/build.log" 2>&1 && fail "make dist took a misspelt key"
grep -q "^$f/product.ini:[0-9]*: \"verison\" is no value of the description: did you mean \"version\"?" "$work/build.log" ||
    fail "make dist did not name the misspelt key: $(tail -n 5 "$work/build.log")"
early "a misspelt key"

# ---- another display name: no text of the setup holds the sample's name any more ----
# The sample's name, from its description; the fixed file names of the manifest (quelt.exe,
# quelt.kbm, quelt.cfg and their packed names) keep it and are taken out before the search.
sample_name=$(sed -n 's/^name *= *\([^#]*[^# ]\).*/\1/p' "$root/tools/sample/product.ini")
f=$(copy_of renamed); sed -i 's/^name = .*/name = Tessel/' "$f/product.ini"
if vendor_make PRODUCT="$f" >"$work/build.log" 2>&1; then
    # Every text of SETUP.EXE: its narrow strings and the wide ones of its resources (dialogs,
    # string table, version resource). The payload resources are the product's files packed,
    # whose bytes hold pieces of file names cut wherever the packer's flag bytes fall: they are
    # blanked first (the uninstaller among them is searched whole below), and each must be there.
    python3 - "$dist/SETUP.EXE" "$tree/gen/payload" >"$work/setup-texts" <<'EOF_PY' ||
import os, sys
image = bytearray(open(sys.argv[1], "rb").read())
for name in sorted(os.listdir(sys.argv[2])):
    data = open(os.path.join(sys.argv[2], name), "rb").read()
    at = image.find(data)
    if at < 0:
        sys.exit("SETUP.EXE does not carry the payload file " + name)
    image[at:at + len(data)] = bytes(len(data))
sys.stdout.buffer.write(image)
EOF_PY
        fail "SETUP.EXE named Tessel: its payload resources could not be blanked"
    { strings -a -n 3 "$work/setup-texts"; strings -a -n 3 -e l "$work/setup-texts"; } >"$work/strings"
    sed -E 's/quelt\.(exe?|kbm?|cfg?|ex_|kb_|cf_)//Ig' "$work/strings" | grep -i -- "$sample_name" >"$work/left" &&
        fail "SETUP.EXE named Tessel still holds '$sample_name' in: $(sort -u "$work/left" | head -n 10)"
    for text in "Tessel - Setup" "Tessel software was successfully installed" 'Uninstall\Tessel' '\Tessel.lnk' \
        "Tessel is already installed in %s."; do
        grep -qxF -- "$text" "$work/strings" || fail "SETUP.EXE named Tessel does not carry '$text'"
    done
    # The setup's own uninstaller, built for Tessel (the folder gives none): its texts as well.
    uninstaller="$tree/gen/originals/removeapp.exe"
    { strings -a -n 3 "$uninstaller"; strings -a -n 3 -e l "$uninstaller"; } >"$work/uninstaller-strings"
    sed -E 's/quelt\.(exe?|kbm?|cfg?|ex_|kb_|cf_)//Ig' "$work/uninstaller-strings" | grep -i -- "$sample_name" >"$work/left" &&
        fail "the uninstaller of Tessel still holds '$sample_name' in: $(sort -u "$work/left" | head -n 10)"
    for text in "Remove Tessel and all of its components?" "Tessel was removed." \
        "Tessel is not installed on this computer." 'Uninstall\Tessel'; do
        grep -qF -- "$text" "$work/uninstaller-strings" || fail "the uninstaller of Tessel does not carry '$text'"
    done
    # The page picture's heading, looked for in the picture SETUP.EXE carries.
    wrestool -x --raw --type=2 "$dist/SETUP.EXE" >"$work/picture.dib"
    "$bin/artwork" holds "TESSEL SETUP" "$work/picture.dib" || fail "the page picture does not read TESSEL SETUP"
    "$bin/artwork" holds "${sample_name^^}" "$work/picture.dib" && fail "the page picture still reads ${sample_name^^}"
    # What Properties show: the version resource's product name, version and company.
    wrestool -x --raw --type=16 "$dist/SETUP.EXE" >"$work/version.res"
    python3 - "$work/version.res" 2>"$work/version.out" <<'PY' || fail "the version resource: $(tail -n 1 "$work/version.out")"
import struct, sys
data = open(sys.argv[1], "rb").read()
text = data.decode("utf-16-le", errors="replace")
wanted = {"ProductName": "Tessel", "CompanyName": "Second Vendor Ltd.", "ProductVersion": "2.3.1",
          "FileVersion": "2.3.1", "FileDescription": "Tessel Setup"}
for key, value in wanted.items():
    at = text.find(key + "\0")
    assert at >= 0, "no %s" % key
    rest = text[at + len(key) + 1:].lstrip("\0")
    assert rest.startswith(value + "\0"), "%s is %r" % (key, rest[:40])
# The fixed part: the version as numbers (2.3.1.0).
at = data.find(struct.pack("<I", 0xFEEF04BD))
assert at >= 0, "no fixed file information"
ms, ls = struct.unpack_from("<II", data, at + 8)
assert (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) == (2, 3, 1, 0), (ms, ls)
PY
    # The CD image is named after the product.
    [ -f "$dist/tessel.iso" ] && [ ! -e "$dist/quelt.iso" ] || fail "the CD image is not tessel.iso: $(ls "$dist")"
    # The whole licence (UTF-8 with a byte-order mark, over 32,000 characters) is string 189, in Windows-1252.
    wrestool -x --raw --type=6 --name=12 "$dist/SETUP.EXE" >"$work/strings.res"
    python3 - "$work/strings.res" "$f/licence.txt" 2>"$work/string.out" <<'PY' || fail "string 189: $(tail -n 1 "$work/string.out")"
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 0
for index in range(16):
    (length,) = struct.unpack_from("<H", data, at)
    if index == 13:
        string = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
    at += 2 + 2 * length
paragraphs = [l for l in open(sys.argv[2], encoding="utf-8-sig").read().splitlines() if l.strip()]
assert string == "\r\n\r\n".join(paragraphs) + "\r\n", (len(string), string[:80])
assert len(string) > 32000
PY
else
    fail "make dist of a product named Tessel failed: $(tail -n 20 "$work/build.log")"
fi

# ---- the second product, signed with a throwaway code-signing certificate ----
# The certificate and key lie in a folder whose path holds blanks and two "@", which the build
# passes on as they stand.
keys="$work/signing keys/a@b@c"
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" -days 2 \
    -subj "/CN=Quelt Setup test signer" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" 2>/dev/null || fail "openssl made no certificate"
verify() {  # FILE: the signature verifies against the throwaway certificate
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify" 2>&1 ||
        fail "$1 does not verify: $(grep -v '^$' "$work/verify" | tail -n 3)"
}
cp "$keys/key.pem" "$work/key.pem"
cp "$keys/cert.pem" "$work/cert.pem"
if vendor_make PRODUCT="$second" SIGN_CERT="$keys/cert.pem" SIGN_KEY="$keys/key.pem" >"$work/build.log" 2>&1; then
    verify "$dist/SETUP.EXE"
    verify "$tree/gen/originals/quelt.exe"
    verify "$tree/gen/originals/removeapp.exe"
    # What SETUP.EXE carries is signed: the packed programs, taken out and expanded.
    for row in 16 19; do
        wrestool -x --raw --type=10 --name="FILE$row" "$dist/SETUP.EXE" | msexpand >"$work/FILE$row.exe"
        verify "$work/FILE$row.exe"
    done
    [ "$(grep -c '^signed ' "$work/build.log")" -eq 3 ] || fail "the build did not sign three programs"
    grep -qxF "sign.sh: warning: no SIGN_TIMESTAMP_URL: the signatures stop being valid when the certificate expires ($(openssl x509 -noout -enddate -in "$work/cert.pem" | cut -d= -f2))" "$work/build.log" ||
        fail "the build without a timestamp server gave no warning of the certificate's end"
    if PRODUCT_FOLDER="$second" SIGN_CA="$work/cert.pem" QUELT_DIST="$dist" QUELT_GEN="$tree/gen" \
        python3 -m unittest -v "$root/tests/products/test_second_product.py" >"$work/install.log" 2>&1; then
        echo "ok    the signed medium of the second product installs the folder's bytes"
    else
        fail "the signed medium of the second product: $(tail -n 30 "$work/install.log")"
    fi
    # The end-to-end suite's core scenarios once under the second product's own name, which
    # they take from its description: the whole installation, the copy's rows, a cancel during
    # the copy and on the last page, a run over an earlier installation cancelled and one
    # completed, the silent run, a newer version refused, installing again, and the setup's own
    # uninstaller keeping the user's changed files. The folder's quelt.exe only returns.
    core="test_shortcut.WholeInstallation.test_enter_on_every_page_installs_registers_and_links
          test_copy.FullCopy.test_all_24_files_are_placed_as_stored_or_expanded
          test_copy.Cancelling.test_yes_removes_exactly_the_placed_files
          test_shortcut.CancellingTheShortcutPage.test_no_keeps_the_page_and_yes_takes_the_whole_run_back
          test_reinstall.OverAnEarlierInstallation.test_cancelled_at_row_12
          test_reinstall.OverAnEarlierInstallation.test_completed_it_replaces_every_file_and_keeps_no_backup
          test_admin.Silent.test_a_silent_run_installs_everything_without_a_window_and_logs_each_row
          test_admin.Silent.test_a_newer_version_installed_is_refused_silently_and_asked_in_the_wizard
          test_product.InstallingAgain
          test_uninstall.HostileEntries.test_changed_files_the_users_own"
    if QUELT_GEN="$tree/gen" QUELT_ARTIFACTS="$root/artifacts/second-product" \
        bash "$root/tests/e2e/run-all.sh" "$dist" "$core" >"$work/core.log" 2>&1; then
        echo "ok    the core scenarios under the name $(described_in "$tree/gen" name): $(tail -n 1 "$work/core.log")"
    else
        fail "the core scenarios of the second product: $(grep -e '^FAIL' -e '^end-to-end' "$work/core.log")
$(tail -n 40 "$work/core.log")"
    fi
else
    fail "make dist of the second product failed: $(tail -n 20 "$work/build.log")"
fi

# ---- a PKCS#12 file with its password in a file ----
echo "a password" >"$work/pass"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout file:"$work/pass" \
    -out "$work/signer.p12" 2>/dev/null || fail "openssl made no PKCS#12 file"
cp "$second/files/quelt.exe" "$work/removeapp.exe"
printf "SIGN_CERT='%s'\nSIGN_KEY=''\nSIGN_PASS_FILE='%s'\nSIGN_TIMESTAMP_URL=''\n" "$work/signer.p12" "$work/pass" \
    >"$work/p12.env"
bash "$root/scripts/sign.sh" "$work/p12.env" "$work/removeapp.exe" >/dev/null || fail "sign.sh refused the PKCS#12 file"
verify "$work/removeapp.exe"
bash "$root/scripts/sign.sh" "$work/p12.env" "$work/removeapp.exe" 2>/dev/null && fail "sign.sh signed a signed file again"

# ---- signing refusals: each says why, in osslsigncode's words where it is the one to say ----
sign_env() {  # NAME CERT KEY PASS_FILE URL: a settings file as the configure step writes it
    printf "SIGN_CERT='%s'\nSIGN_KEY='%s'\nSIGN_PASS_FILE='%s'\nSIGN_TIMESTAMP_URL='%s'\n" "$2" "$3" "$4" "$5" >"$work/$1.env"
    cp "$second/files/quelt.exe" "$work/$1.exe"
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/other-key.pem" -out "$work/other-cert.pem" -days 2 \
    -subj "/CN=Another signer" 2>/dev/null
sign_env mismatch "$work/cert.pem" "$work/other-key.pem" "" ""
refused_as "a key that does not match the certificate" "sign.sh: signing $work/mismatch.exe failed:" \
    bash "$root/scripts/sign.sh" "$work/mismatch.env" "$work/mismatch.exe"
grep -q "key values mismatch" "$work/err" || fail "the mismatching key: osslsigncode's reason is not shown: $(cat "$work/err")"
sign_env nopass "$work/signer.p12" "" "" ""
refused_as "a PKCS#12 file without its password" \
    "sign.sh: SIGN_CERT: cannot read the PKCS#12 file $work/signer.p12 without a password (no SIGN_PASS_FILE): $(openssl pkcs12 -in "$work/signer.p12" -nokeys -passin pass: 2>&1 >/dev/null | grep -v '^$' | head -n 1)" \
    bash "$root/scripts/sign.sh" "$work/nopass.env" "$work/nopass.exe"
sign_env unreachable "$work/cert.pem" "$work/key.pem" "" "http://127.0.0.1:1/"
refused_as "an unreachable timestamp server" "sign.sh: signing $work/unreachable.exe failed:" \
    bash "$root/scripts/sign.sh" "$work/unreachable.env" "$work/unreachable.exe"
grep -q "Failed to get data from http://127.0.0.1:1/" "$work/err" ||
    fail "the unreachable server: osslsigncode's reason is not shown: $(cat "$work/err")"
# An expired certificate (made with an end before its start: no clock is changed).
openssl req -new -newkey rsa:2048 -nodes -keyout "$work/old-key.pem" -out "$work/old.csr" -subj "/CN=Old signer" 2>/dev/null
openssl x509 -req -in "$work/old.csr" -signkey "$work/old-key.pem" -days -1 -out "$work/old-cert.pem" 2>/dev/null
sign_env expired "$work/old-cert.pem" "$work/old-key.pem" "" ""
refused_as "an expired certificate" \
    "sign.sh: the certificate in $work/old-cert.pem expired on $(openssl x509 -noout -enddate -in "$work/old-cert.pem" | cut -d= -f2): a signature made with it does not verify" \
    bash "$root/scripts/sign.sh" "$work/expired.env" "$work/expired.exe"
cmp -s "$work/expired.exe" "$second/files/quelt.exe" || fail "the expired certificate changed the file"
# A key protected by a password, both files in the folder with blanks and two "@".
openssl rsa -in "$work/key.pem" -aes256 -passout file:"$work/pass" -out "$keys/locked key.pem" 2>/dev/null
cp "$work/pass" "$keys/pass word.txt"
sign_env blanks "$keys/cert.pem" "$keys/locked key.pem" "$keys/pass word.txt" ""
bash "$root/scripts/sign.sh" "$work/blanks.env" "$work/blanks.exe" >/dev/null 2>"$work/err" ||
    fail "key and password paths with blanks: $(cat "$work/err")"
verify "$work/blanks.exe"
# Mistakes in the vendor's settings stop make dist before anything is built, with one clear line.
vendor_make PRODUCT="$second" SIGN_KEY="$work/key.pem" >"$work/build.log" 2>&1 && fail "make dist took SIGN_KEY without SIGN_CERT"
grep -qxF "sign.sh: SIGN_KEY is given without SIGN_CERT: give the certificate too, or neither" "$work/build.log" ||
    fail "SIGN_KEY without SIGN_CERT: $(tail -n 5 "$work/build.log")"
early "SIGN_KEY without SIGN_CERT"
vendor_make PRODUCT="$second" SIGN_CERT="$work/cret.pem" SIGN_KEY="$work/key.pem" >"$work/build.log" 2>&1 &&
    fail "make dist took a misspelt certificate path"
grep -qxF "sign.sh: SIGN_CERT: no such file: $work/cret.pem" "$work/build.log" ||
    fail "a misspelt certificate path: $(tail -n 5 "$work/build.log")"
early "a misspelt certificate path"
f=$(copy_of presigned)
sign_env presign "$work/cert.pem" "$work/key.pem" "" ""
bash "$root/scripts/sign.sh" "$work/presign.env" "$f/files/quelt.exe" >/dev/null
vendor_make PRODUCT="$f" SIGN_CERT="$work/cert.pem" SIGN_KEY="$work/key.pem" >"$work/build.log" 2>&1 &&
    fail "make dist signed a program the vendor signed already"
grep -qxF "sign.sh: $f/files/quelt.exe is signed already: give it unsigned, the build signs it" "$work/build.log" ||
    fail "a program signed already: $(tail -n 5 "$work/build.log")"
early "a program signed already"

# ---- a timestamp where a server is given: a local RFC 3161 server, stopped by its id ----
mkdir -p "$work/tsa"
python3 "$root/tests/products/local_tsa.py" "$work/tsa" >"$work/tsa/port" 2>"$work/tsa/log" &
tsa=$!
for _ in $(seq 100); do [ -s "$work/tsa/port" ] && break; kill -0 "$tsa" 2>/dev/null || break; sleep 0.1; done
if [ -s "$work/tsa/port" ]; then
    cp "$second/files/quelt.exe" "$work/quelt.exe"
    printf "SIGN_CERT='%s'\nSIGN_KEY='%s'\nSIGN_PASS_FILE=''\nSIGN_TIMESTAMP_URL='http://127.0.0.1:%s/'\n" \
        "$work/cert.pem" "$work/key.pem" "$(cat "$work/tsa/port")" >"$work/ts.env"
    bash "$root/scripts/sign.sh" "$work/ts.env" "$work/quelt.exe" >/dev/null || fail "sign.sh with a timestamp server failed"
    osslsigncode verify -CAfile "$work/cert.pem" -TSA-CAfile "$work/tsa/tsa.pem" -in "$work/quelt.exe" >"$work/verify" 2>&1 ||
        fail "the timestamped quelt.exe does not verify: $(tail -n 3 "$work/verify")"
    grep -q "^Timestamp Server Signature verification: ok" "$work/verify" || fail "quelt.exe carries no timestamp"
    SIGN_CERT="$work/cert.pem" SIGN_KEY="$work/key.pem" SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/tsa/port")/" \
        bash "$root/scripts/sign.sh" --check 2>"$work/err" || fail "the settings with a timestamp server: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "a timestamp server is given, yet: $(cat "$work/err")"
    [ -s "$work/tsa/answered" ] || fail "the timestamp server was never asked"
else
    fail "the local timestamp server did not start: $(cat "$work/tsa/log")"
fi
kill "$tsa" 2>/dev/null
wait "$tsa" 2>/dev/null
tsa=

if [ "$failures" -ne 0 ]; then
    echo "$failures product check(s) failed"
    exit 1
fi
echo "product checks passed: the refusals name their line, the second product builds signed and installs"
