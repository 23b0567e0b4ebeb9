#!/bin/sh
# Makes the private UTF-8 locales NAME.UTF-8 (ja_JP, zh_CN, ...) in DIR once, for Wine processes
# that run under their code pages (LOCPATH=DIR LC_ALL=NAME.UTF-8).   make_locales.sh DIR NAME...
dir=$1
shift
mkdir -p "$dir" || exit 1
for name in "$@"; do
    # localedef warns about some locales' data and still writes them: the file tells.
    [ -f "$dir/$name.UTF-8/LC_CTYPE" ] || localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" >/dev/null 2>&1
    [ -f "$dir/$name.UTF-8/LC_CTYPE" ] || { echo "localedef could not make $name.UTF-8" >&2; exit 1; }
done
