#!/bin/bash
# Signs Windows programs in place with Debian's osslsigncode, as the build's
# signing settings say:   sign.sh SIGNING.env FILE...
# SIGNING.env (written by the configure step) sets SIGN_CERT with SIGN_KEY (a
# PEM certificate chain and key) or SIGN_CERT alone (a PKCS#12 file),
# SIGN_PASS_FILE (the password of the key or of the PKCS#12 file) and
# SIGN_TIMESTAMP_URL (an RFC 3161 server; without it the signature carries no
# timestamp). With no signing setting at all nothing is signed and the files
# stay as they are.
#   sign.sh --check [FILE...]   checks the settings given in the environment
# (the Makefile's, before anything is built) and that no FILE is signed already.
set -euo pipefail
settings=${1:?usage: sign.sh SIGNING.env FILE... | sign.sh --check [FILE...]}
shift
if [ "$settings" != --check ]; then
    SIGN_CERT= SIGN_KEY= SIGN_PASS_FILE= SIGN_TIMESTAMP_URL=
    # shellcheck disable=SC1090
    source "$settings"
fi
SIGN_CERT=${SIGN_CERT:-} SIGN_KEY=${SIGN_KEY:-} SIGN_PASS_FILE=${SIGN_PASS_FILE:-}
SIGN_TIMESTAMP_URL=${SIGN_TIMESTAMP_URL:-}
refuse() {
    echo "sign.sh: $*" >&2
    exit 1
}

# The settings: a key, a password or a server without a certificate is a
# mistake, not a wish for an unsigned build.
if [ -z "$SIGN_CERT" ]; then
    for name in SIGN_KEY SIGN_PASS_FILE SIGN_TIMESTAMP_URL; do
        [ -z "${!name}" ] || refuse "$name is given without SIGN_CERT: give the certificate too, or neither"
    done
    exit 0
fi
command -v osslsigncode >/dev/null || refuse "osslsigncode is not installed"
for name in SIGN_CERT SIGN_KEY SIGN_PASS_FILE; do
    path=${!name}
    [ -z "$path" ] || [ -f "$path" ] || refuse "$name: no such file: $path"
    [ -z "$path" ] || [ -r "$path" ] || refuse "$name: cannot read $path"
done

# The certificate's dates: one that has expired or is not valid yet signs
# nothing that verifies; without a timestamp, the signatures stop being valid
# when it expires.
if [ -n "$SIGN_KEY" ]; then
    certificate=$(openssl x509 -in "$SIGN_CERT" 2>/dev/null) ||
        refuse "SIGN_CERT: $SIGN_CERT holds no PEM certificate"
else
    pass=pass:
    [ -z "$SIGN_PASS_FILE" ] || pass=file:$SIGN_PASS_FILE
    log=$(mktemp /tmp/sign-check.XXXXXX)
    certificate=$(openssl pkcs12 -in "$SIGN_CERT" -nokeys -clcerts -passin "$pass" 2>"$log" | openssl x509 2>/dev/null) || {
        reason=$(grep -v '^$' "$log" | head -n 1)
        rm -f "$log"
        refuse "SIGN_CERT: cannot read the PKCS#12 file $SIGN_CERT ${SIGN_PASS_FILE:+with the password in $SIGN_PASS_FILE}${SIGN_PASS_FILE:-without a password (no SIGN_PASS_FILE)}: $reason"
    }
    rm -f "$log"
fi
ends=$(openssl x509 -noout -enddate <<<"$certificate" | sed 's/^notAfter=//')
begins=$(openssl x509 -noout -startdate <<<"$certificate" | sed 's/^notBefore=//')
openssl x509 -noout -checkend 0 <<<"$certificate" >/dev/null ||
    refuse "the certificate in $SIGN_CERT expired on $ends: a signature made with it does not verify"
[ "$(date -d "$begins" +%s)" -le "$(date +%s)" ] ||
    refuse "the certificate in $SIGN_CERT is valid only from $begins"
if [ -z "$SIGN_TIMESTAMP_URL" ] && [ "$settings" = --check ]; then
    echo "sign.sh: warning: no SIGN_TIMESTAMP_URL: the signatures stop being valid when the certificate expires ($ends)" >&2
fi

# A program that carries a signature already is refused rather than signed twice.
signed_already() {
    local out found=1
    out=$(mktemp -d /tmp/sign-extract.XXXXXX)
    osslsigncode extract-signature -in "$1" -out "$out/signature" >/dev/null 2>&1 && found=0
    rm -rf "$out"
    return $found
}
if [ "$settings" = --check ]; then
    for file in "$@"; do
        ! signed_already "$file" || refuse "$file is signed already: give it unsigned, the build signs it"
    done
    exit 0
fi

if [ -n "$SIGN_KEY" ]; then
    credentials=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
else
    credentials=(-pkcs12 "$SIGN_CERT")
fi
[ -z "$SIGN_PASS_FILE" ] || credentials+=(-readpass "$SIGN_PASS_FILE")
timestamp=()
[ -z "$SIGN_TIMESTAMP_URL" ] || timestamp=(-ts "$SIGN_TIMESTAMP_URL")

# osslsigncode's own reason: its lines, without OpenSSL's error stack but with
# the reason of the stack's last entry.
reason() {
    grep -v -e '^$' -e '^Failed$' -e '^Connecting to ' -e '^[0-9A-F]*:error:' "$1" | sed 's/^ */    /'
    grep '^[0-9A-F]*:error:' "$1" | tail -n 1 | cut -d: -f6 | sed 's/^/    (/; s/$/)/' | grep -v '^    ()$' || true
}
for file in "$@"; do
    # A signature is written beside the file and renamed over it only when whole.
    rm -f "$file.signed"
    ! signed_already "$file" || refuse "$file is signed already"
    if ! osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 -in "$file" -out "$file.signed" \
            >"$file.sign-log" 2>&1; then
        echo "sign.sh: signing $file failed:" >&2
        reason "$file.sign-log" >&2
        rm -f "$file.signed" "$file.sign-log"
        exit 1
    fi
    rm -f "$file.sign-log"
    mv "$file.signed" "$file"
    echo "signed $file"
done
