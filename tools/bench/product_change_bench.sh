#!/bin/bash
# The time of `make dist` after a product change, as a vendor meets it: the
# second product folder of the tests built once into a tree of its own
# (build/bench/product), then its version changed and built again, then one
# file of files/ changed and built again. Prints the seconds of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$root/build/bench/product
dist=$root/build/bench/product-dist
product=$root/build/bench/product-folder
mkdir -p "$root/build/bench"
rm -rf "$product"
cp -r "$root/tests/products/second" "$product"
build() {
    local started ended
    started=$(date +%s.%N)
    make -C "$root" -o native -o packer dist WIN="$tree" DIST="$dist" PRODUCT="$product" JOBS="${JOBS:-4}" \
        >"$tree.log" 2>&1 || { tail -n 20 "$tree.log" >&2; exit 1; }
    ended=$(date +%s.%N)
    printf '%-44s %6.1f s\n' "$1" "$(echo "$ended - $started" | bc)"
}
mkdir -p "$(dirname "$tree")"
build "make dist of the product (tree as it was)"
build "make dist again, nothing changed"
sed -i 's/^version = .*/version = 9.8.7/' "$product/product.ini"
build "make dist after a changed version"
printf 'a changed notes file\r\n' >>"$product/files/notes.wri"
build "make dist after a changed file of files/"
