#!/bin/bash
# Builds the SZDD fuzz targets with libFuzzer, ASan and UBSan and runs each for N seconds
# (default 60). Usage: tests/fuzz/run.sh [SECONDS] [expand|roundtrip|all]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
which=${2:-all}
out=$root/build/fuzz
mkdir -p "$out"
CXX=${CXX:-clang++-14}
command -v "$CXX" >/dev/null || CXX=clang++
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -fno-omit-frame-pointer -Wall -Wextra -Werror -I"$root/tools/szdd")

# Seeds: a few valid files made by the packer itself, so the expander fuzzer starts
# from streams that get past the header.
seed_dir=$out/expand-seeds
mkdir -p "$seed_dir"
make_seeds() {
    local tool=$out/szdd-seed
    "$CXX" -std=c++17 -O1 -I"$root/tools/szdd" "$root/tools/szdd/szdd.cpp" "$root/tools/szdd/szdd_file.cpp" \
        "$root/tools/szdd/szdd_main.cpp" -o "$tool"
    printf 'hello hello hello world\n' > "$out/seed1.txt"
    printf '   ' > "$out/seed2.txt"
    head -c 3000 "$root/tools/szdd/szdd.cpp" > "$out/seed3.txt"
    : > "$out/seed4.txt"
    for i in 1 2 3 4; do "$tool" compress "$out/seed$i.txt" "$seed_dir/seed$i.sz"; done
}
[ -n "$(ls -A "$seed_dir")" ] || make_seeds

run_target() {
    local name=$1 corpus=$out/$1-corpus
    mkdir -p "$corpus"
    "$CXX" "${flags[@]}" "$root/tests/fuzz/szdd_${name}_fuzz.cpp" "$root/tools/szdd/szdd.cpp" -o "$out/szdd_${name}_fuzz"
    echo "== $name: ${seconds}s"
    local seeds=()
    [ "$name" = expand ] && seeds=("$seed_dir")
    (cd "$out" && "./szdd_${name}_fuzz" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" "${seeds[@]}")
}

case $which in
expand|roundtrip) run_target "$which" ;;
all) run_target expand; run_target roundtrip ;;
*) echo "usage: $0 [SECONDS] [expand|roundtrip|all]" >&2; exit 2 ;;
esac
