#!/bin/bash
# A vendor's product folder through the build as the README gives it: the build's
# refusals (a missing, an extra, a misnamed file, a description without a value, files
# larger than the required space), a build under another display name, then the second
# product folder built signed with a throwaway certificate into its own build tree and
# medium (build/products/), each signature verified, and the signed medium installed under
# Wine (test_second_product.py); signing with a PKCS#12 file and with a timestamp server.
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
refused "a missing file" "product folder $f/files: has no frames.dat (row 20)" "$bin/quelt_stage" "$f/files" "$work/gen"
f=$(copy_of extra); echo "mine" >"$f/files/audio/readme.txt"
refused "an extra file" "product folder $f/files: holds audio/readme.txt, which is no file of the product" \
    "$bin/quelt_stage" "$f/files" "$work/gen"
f=$(copy_of misnamed); mv "$f/files/quelt.exe" "$f/files/Quelt.exe"
refused "a misnamed file" "product folder $f/files: holds Quelt.exe, which must be named quelt.exe" \
    "$bin/quelt_stage" "$f/files" "$work/gen"
f=$(copy_of packed); mv "$f/files/audio/clips.dat" "$f/files/audio/clips.da_"
refused "a payload row given packed" \
    "product folder $f/files: holds audio/clips.da_, packed: give audio/clips.dat as it is installed" \
    "$bin/quelt_stage" "$f/files" "$work/gen"
f=$(copy_of twice); printf 'plain page\r\n' >"$f/files/pages/text03.txt"
refused "a page given twice" \
    "product folder $f/files: holds both pages/text03.tx_ and pages/text03.txt (row 2): give one" \
    "$bin/quelt_stage" "$f/files" "$work/gen"
f=$(copy_of unpacked); printf 'a page that was never packed\r\n' >"$f/files/pages/text05.tx_"
refused "a ready page that is no SZDD file" \
    "product folder $f/files: pages/text05.tx_ is not ready packed: not an SZDD file: wrong signature" \
    "$bin/quelt_stage" "$f/files" "$work/gen"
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

# ---- the same refusals stop the vendor's build ----
f=$(copy_of build-missing); rm "$f/files/notes.wri"
vendor_make PRODUCT="$f" >"$work/build.log" 2>&1 && fail "make dist took a folder without notes.wri"
grep -qxF "product folder $f/files: has no notes.wri (row 18)" "$work/build.log" ||
    fail "make dist did not name the missing notes.wri: $(tail -n 5 "$work/build.log")"
f=$(copy_of build-small); sed -i 's/^required_kb = .*/required_kb = 7000/' "$f/product.ini"
vendor_make PRODUCT="$f" >"$work/build.log" 2>&1 && fail "make dist took files larger than required_kb"
grep -q "^quelt_row_checks: the 24 files take [0-9]* bytes (7099 kB of 1000 bytes), more than the description's required_kb = 7000$" \
    "$work/build.log" || fail "make dist did not name the required space: $(tail -n 5 "$work/build.log")"

# ---- another display name: the setup's titles, messages, keys and links follow it ----
f=$(copy_of renamed); sed -i 's/^name = .*/name = Tessel/' "$f/product.ini"
if vendor_make PRODUCT="$f" >"$work/build.log" 2>&1; then
    strings -a "$dist/SETUP.EXE" >"$work/strings"
    for text in "Tessel - Setup" "Tessel software was successfully installed" 'Uninstall\Tessel' '\Tessel.lnk'; do
        grep -qxF -- "$text" "$work/strings" || fail "SETUP.EXE named Tessel does not carry '$text'"
    done
    for text in "Quelt - Setup" "Quelt software was successfully installed" 'Uninstall\Quelt' '\Quelt.lnk'; do
        grep -qxF -- "$text" "$work/strings" && fail "SETUP.EXE named Tessel still carries '$text'"
    done
else
    fail "make dist of a product named Tessel failed: $(tail -n 20 "$work/build.log")"
fi

# ---- the second product, signed with a throwaway code-signing certificate ----
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
    -subj "/CN=Quelt Setup test signer" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" 2>/dev/null || fail "openssl made no certificate"
verify() {  # FILE: the signature verifies against the throwaway certificate
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify" 2>&1 ||
        fail "$1 does not verify: $(grep -v '^$' "$work/verify" | tail -n 3)"
}
if vendor_make PRODUCT="$second" SIGN_CERT="$work/cert.pem" SIGN_KEY="$work/key.pem" >"$work/build.log" 2>&1; then
    verify "$dist/SETUP.EXE"
    verify "$tree/gen/originals/quelt.exe"
    verify "$tree/gen/originals/removeapp.exe"
    # What SETUP.EXE carries is signed: the packed programs, taken out and expanded.
    for row in 16 19; do
        wrestool -x --raw --type=10 --name="FILE$row" "$dist/SETUP.EXE" | msexpand >"$work/FILE$row.exe"
        verify "$work/FILE$row.exe"
    done
    [ "$(grep -c '^signed ' "$work/build.log")" -eq 3 ] || fail "the build did not sign three programs"
    if PRODUCT_FOLDER="$second" SIGN_CA="$work/cert.pem" QUELT_DIST="$dist" QUELT_GEN="$tree/gen" \
        python3 -m unittest -v "$root/tests/products/test_second_product.py" >"$work/install.log" 2>&1; then
        echo "ok    the signed medium of the second product installs the folder's bytes"
    else
        fail "the signed medium of the second product: $(tail -n 30 "$work/install.log")"
    fi
else
    fail "make dist of the second product failed: $(tail -n 20 "$work/build.log")"
fi

# ---- a PKCS#12 file with its password in a file ----
echo "a password" >"$work/pass"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout file:"$work/pass" \
    -out "$work/signer.p12" 2>/dev/null || fail "openssl made no PKCS#12 file"
cp "$second/files/removeapp.exe" "$work/removeapp.exe"
printf "SIGN_CERT='%s'\nSIGN_KEY=''\nSIGN_PASS_FILE='%s'\nSIGN_TIMESTAMP_URL=''\n" "$work/signer.p12" "$work/pass" \
    >"$work/p12.env"
bash "$root/scripts/sign.sh" "$work/p12.env" "$work/removeapp.exe" >/dev/null || fail "sign.sh refused the PKCS#12 file"
verify "$work/removeapp.exe"
bash "$root/scripts/sign.sh" "$work/p12.env" "$work/removeapp.exe" 2>/dev/null && fail "sign.sh signed a signed file again"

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
