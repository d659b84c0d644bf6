#!/bin/sh
# check_exports.sh LIBRARY: libvorn.so.1 exports exactly the nine functions
# of vorn_module.h, each in the version node VORN_1, carries the soname
# libvorn.so.1, is the link libvorn.so.1 to the file libvorn.so.VERSION with
# the link libvorn.so to it beside it, and needs nothing but system
# libraries.
set -eu
library=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

# nm names each versioned symbol NAME@@NODE and lists the node itself as an
# absolute symbol.
exports=$(nm -D --defined-only "$library" | awk '$2 != "A" {print $3}' | sort | tr '\n' ' ')
expected=""
for name in GetAccountState GetAccountURLAndPostData GetModuleHints GetModuleIcon GetModuleInfo \
            GetModuleMenu InitModule ProcessContextMenuCommand UnloadModule; do
  expected="$expected$name@@VORN_1 "
done
[ "$exports" = "$expected" ] || fail "exports: $exports"
nm -D --defined-only "$library" | awk '$2 != "T" && !($2 == "A" && $3 == "VORN_1") {exit 1}' ||
  fail "an export that is not a function"

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvorn.so.1 ] || fail "soname: $soname"
folder=$(dirname "$library")
version=$(sed -n 1p "$(dirname "$0")/../../VERSION")
[ "$(readlink "$folder/libvorn.so.1")" = "libvorn.so.$version" ] || fail "libvorn.so.1 is no link to libvorn.so.$version"
[ -f "$folder/libvorn.so.$version" ] && [ ! -L "$folder/libvorn.so.$version" ] || fail "libvorn.so.$version is no file"
[ "$(readlink "$folder/libvorn.so")" = libvorn.so.1 ] || fail "libvorn.so is no link to libvorn.so.1"

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
for lib in $needed; do
  case $lib in
    libc.so.6|libcurl.so.4|libcrypto.so.3|ld-linux*.so.*) ;;  # the loader, for thread-local data
    *) fail "needs $lib" ;;
  esac
done
echo "exports: $exports"
echo "needs: $needed"
echo "size: $(wc -c < "$library") bytes"
exit $status
