#!/bin/bash
# Responsiveness benchmark: the longest time the setup's main window did not
# answer over a whole installation, on a plain disk and on a slow file system
# the benchmark mounts itself (FUSE; root, /dev/fuse and python3-fusepy).
# Usage: tools/bench/responsive_bench.sh [--write-ms N] [--fsync-ms N] [--plain-only]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$root/dist/SETUP.EXE" ] || { echo "responsive_bench: build the medium first (make dist)" >&2; exit 1; }
[ -f "$root/build/win/tests/e2e/qdrive.exe" ] || { echo "responsive_bench: build the Windows tree first (make win)" >&2; exit 1; }
exec python3 "$root/tools/bench/responsive_bench.py" "$@"
