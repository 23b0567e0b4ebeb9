#!/bin/bash
# Installs what the build and the tests use, when it is missing (Debian 12,
# as root or through sudo). Safe to run again: it does nothing when all is there.
set -e
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
packages=(cmake make g++ python3 mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
          wine wine32:i386 xvfb fonts-wine mscompress liblnk-utils icoutils imagemagick xorriso
          x11-apps xdotool libgtest-dev googletest clang libclang-rt-14-dev locales osslsigncode openssl
          python3-fusepy)
for p in "${packages[@]}"; do have "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
echo "installing: ${need[*]}"
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
