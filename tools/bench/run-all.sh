#!/bin/bash
# Runs every benchmark of tools/bench (each *_bench.sh) in turn; each prints
# its own figures. A failing benchmark is reported and the others still run.
root=$(cd "$(dirname "$0")" && pwd)
status=0
for bench in "$root"/*_bench.sh; do
    [ -e "$bench" ] || continue
    echo "==== $(basename "$bench" .sh)"
    bash "$bench" || { echo "$(basename "$bench"): failed" >&2; status=1; }
    echo
done

# The size of SETUP.EXE: each section, and everything but the resources.
echo "==== setup image size"
python3 "$root/../imagecheck/pe_image.py" sizes "$root/../../dist/SETUP.EXE" || { echo "image size: failed" >&2; status=1; }
echo
exit $status
