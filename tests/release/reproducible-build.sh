#!/bin/sh
# Builds vorn.dll and vorn-host.exe, and libvorn.so.1 and vorn, twice: from
# two copies of the source tree in different folders, at different times,
# under other time zones and umasks.
# Packs each build with scripts/dist.sh, checks that the two sets of
# binaries and archives are the same bytes, what the archives hold, and
# that the unpacked vorn speaks Russian from its own catalog.
#
# Usage: tests/release/reproducible-build.sh SRC
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The archives take their times from the last commit; the binaries must not
# need it (the linker would take a time stamp from it), so the builds run
# without it.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct)}
unset SOURCE_DATE_EPOCH

# The Linux library and command alone (the targets vorn and vorn-host), as
# `make linux` builds them.
linux_build() {
  cmake -S . -B build/linux -DVORN_LINUX=ON -DCMAKE_BUILD_TYPE=Release &&
    cmake --build build/linux -j "$(nproc)" --target vorn vorn-host
}

# build DIR TZ UMASK: a clean copy of the source in DIR, its binaries built
# and packed into DIR/dist.
build() {
  dir=$1
  "$src/tests/release/copy-source.sh" "$src" "$dir"
  (
    cd "$dir"
    umask "$3"
    export TZ="$2"
    cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=MinSizeRel >build.log 2>&1 &&
      cmake --build build/windows -j "$(nproc)" --target vorn vorn-host >>build.log 2>&1 &&
      linux_build >>build.log 2>&1 &&
      SOURCE_DATE_EPOCH=$epoch sh scripts/dist.sh build/windows build/linux dist >>build.log 2>&1
  ) || { cat "$dir/build.log"; echo "build in $dir failed" >&2; exit 1; }
}

one=$work/a/vorn
two=$work/second-clone/of/the/source/vorn
build "$one" UTC 022
sleep 1
build "$two" Asia/Vladivostok 077

version=$(sed -n 1p "$src/VERSION")
failed=0
for file in build/windows/vorn.dll build/windows/vorn-host.exe \
            build/linux/libvorn.so.1 build/linux/vorn \
            "dist/vorn-$version-windows-x86.zip" \
            "dist/vorn-$version-linux-x86_64.tar.gz" dist/SHA256SUMS; do
  sum_one=$(sha256sum <"$one/$file" | cut -c1-64)
  sum_two=$(sha256sum <"$two/$file" | cut -c1-64)
  if [ "$sum_one" = "$sum_two" ]; then
    echo "same   $sum_one  $file"
  else
    echo "DIFFER $file: $sum_one against $sum_two; first differing bytes (offset, octal):"
    cmp -l "$one/$file" "$two/$file" | head -5
    failed=1
  fi
done
python3 "$src/tests/release/check_packages.py" "$one/dist" "$version" "$epoch" \
  "$one/build/windows" "$one/build/linux" "$one" || failed=1
# The unpacked tarball's vorn finds its catalog beside itself.
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$one/dist/vorn-$version-linux-x86_64.tar.gz"
said=$(env -u LANGUAGE LC_ALL=ru_RU.UTF-8 "$work/unpacked/vorn-$version-linux-x86_64/vorn" \
  nosuch 2>&1) || true
case "$said" in
  *"неизвестная команда «nosuch»"*) echo "the unpacked vorn speaks Russian" ;;
  *) echo "FAIL: the unpacked vorn in ru_RU.UTF-8 said: $said"; failed=1 ;;
esac
exit "$failed"
