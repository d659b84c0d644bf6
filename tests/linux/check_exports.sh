#!/bin/sh
# check_exports.sh LIBRARY: libvorn.so.1 exports exactly the nine functions
# of vorn_module.h, carries the soname libvorn.so.1, has its link
# libvorn.so beside it, and needs nothing but system libraries.
set -eu
library=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
expected="GetAccountState GetAccountURLAndPostData GetModuleHints GetModuleIcon GetModuleInfo GetModuleMenu InitModule ProcessContextMenuCommand UnloadModule "
[ "$exports" = "$expected" ] || fail "exports: $exports"
nm -D --defined-only "$library" | awk '$2 != "T" {exit 1}' || fail "an export that is not a function"

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvorn.so.1 ] || fail "soname: $soname"
[ "$(readlink "$(dirname "$library")/libvorn.so")" = libvorn.so.1 ] || fail "libvorn.so is no link to libvorn.so.1"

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
