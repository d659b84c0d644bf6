#!/bin/sh
# compare_codepages.sh WINE_DUMP NATIVE_DUMP: the conversions of the
# Linux build (platform/emulation over iconv) give what Wine's give, for
# every high byte of code page 1251 and the module's kinds of UTF-16 text.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$root/scripts/wine-run" "$1" | tr -d '\r' > "$dir/wine"
"$2" > "$dir/native"
[ "$(wc -l < "$dir/wine")" -ge 128 ] || { echo "FAIL: Wine gave no table"; cat "$dir/wine"; exit 1; }
diff "$dir/wine" "$dir/native" && echo "the same $(wc -l < "$dir/native") lines"
