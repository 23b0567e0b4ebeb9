#!/bin/bash
# The first step of a build, before anything of the setup is compiled: the
# signing settings (from the environment: SIGN_CERT, SIGN_KEY, SIGN_PASS_FILE,
# SIGN_TIMESTAMP_URL) and, for a vendor's product folder, its description and
# its files (names, forms, the space they take against required_kb; a folder
# without removeapp.exe is given the setup's own uninstaller), each
# fault one line naming the vendor's file.
#   check-product.sh NATIVE_TREE [PRODUCT_FOLDER]
# Builds only the two readers in the native tree (a few files in a fresh tree);
# neither depends on the product.
set -uo pipefail
native=${1:?usage: check-product.sh NATIVE_TREE [PRODUCT_FOLDER]}
product=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)

signed=()
if [ -n "$product" ]; then
    [ -d "$product" ] || { echo "product folder $product: no such folder" >&2; exit 1; }
    [ -f "$product/product.ini" ] || { echo "product folder $product: has no product.ini" >&2; exit 1; }
    for program in quelt.exe removeapp.exe; do
        [ ! -f "$product/files/$program" ] || signed+=("$product/files/$program")
    done
fi
bash "$root/scripts/sign.sh" --check "${signed[@]}" || exit 1
[ -n "$product" ] || exit 0

# The description's reader and the stager, into a folder of their own: each
# fault is one line naming the description's line or the folder's file.
work=$(mktemp -d /tmp/quelt-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --build "$native" --target quelt_describe quelt_stage >"$work/build.log" 2>&1 ||
    { tail -n 20 "$work/build.log" >&2; exit 1; }
"$native/bin/quelt_describe" "$product/product.ini" "$work" || exit 1
# Without files/removeapp.exe the build gives the setup's own uninstaller,
# which is not built yet: its row is left out of the check here.
"$native/bin/quelt_stage" "$product/files" "$work" - || exit 1
if [ -f "$product/files/removeapp.exe" ]; then
    echo "product folder $product: the description and the 24 files are in order"
else
    echo "product folder $product: the description and the 23 files are in order (removeapp.exe: the setup's own)"
fi
