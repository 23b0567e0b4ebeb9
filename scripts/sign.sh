#!/bin/bash
# Signs Windows programs in place with Debian's osslsigncode, as the build's
# signing settings say:   sign.sh SIGNING.env FILE...
# SIGNING.env (written by the configure step) sets SIGN_CERT with SIGN_KEY (a
# PEM certificate chain and key) or SIGN_CERT alone (a PKCS#12 file),
# SIGN_PASS_FILE (the password of the key or of the PKCS#12 file) and
# SIGN_TIMESTAMP_URL (an RFC 3161 server; without it the signature carries no
# timestamp). With no SIGN_CERT nothing is signed and the files stay as they are.
set -euo pipefail
settings=${1:?usage: sign.sh SIGNING.env FILE...}
shift
SIGN_CERT= SIGN_KEY= SIGN_PASS_FILE= SIGN_TIMESTAMP_URL=
# shellcheck disable=SC1090
source "$settings"
[ -n "$SIGN_CERT" ] || exit 0
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is not installed" >&2; exit 1; }
for f in "$SIGN_CERT" $SIGN_KEY $SIGN_PASS_FILE; do
    [ -r "$f" ] || { echo "sign.sh: cannot read $f" >&2; exit 1; }
done

if [ -n "$SIGN_KEY" ]; then
    credentials=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
else
    credentials=(-pkcs12 "$SIGN_CERT")
fi
[ -z "$SIGN_PASS_FILE" ] || credentials+=(-readpass "$SIGN_PASS_FILE")
timestamp=()
[ -z "$SIGN_TIMESTAMP_URL" ] || timestamp=(-ts "$SIGN_TIMESTAMP_URL")

for file in "$@"; do
    # A signature is written beside the file and renamed over it only when
    # whole; a file that carries one already is refused rather than nested.
    rm -f "$file.signed" "$file.signature"
    if osslsigncode extract-signature -in "$file" -out "$file.signature" >/dev/null 2>&1; then
        rm -f "$file.signature"
        echo "sign.sh: $file is signed already" >&2
        exit 1
    fi
    rm -f "$file.signature"
    if ! osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 -in "$file" -out "$file.signed" \
            >"$file.sign-log" 2>&1; then
        echo "sign.sh: signing $file failed: $(grep -v '^$' "$file.sign-log" | tail -n 1)" >&2
        rm -f "$file.signed" "$file.sign-log"
        exit 1
    fi
    rm -f "$file.sign-log"
    mv "$file.signed" "$file"
    echo "signed $file"
done
