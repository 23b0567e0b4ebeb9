#!/bin/bash
# The README's entry point on any machine: installs what the build and the
# tests need (make among them, which a fresh machine lacks), then runs make
# with the given targets: run, test, dist, bench.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
exec make "$@"
