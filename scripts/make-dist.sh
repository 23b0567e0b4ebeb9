#!/bin/bash
# Assembles the setup medium: SETUP.EXE and the medium files beside it.
set -e
win=$1
dist=$2
rm -rf "$dist"
mkdir -p "$dist"
cp "$win/src/SETUP.EXE" "$dist/SETUP.EXE"
if [ -d "$win/gen/medium" ]; then cp "$win/gen/medium/"* "$dist/"; fi
echo "setup medium in $dist/:"
ls -l "$dist"
