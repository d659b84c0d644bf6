#!/bin/sh
# Writes the release packages into DIST: vorn-VERSION-windows-x86.zip from
# the Windows build (with the manual as vorn.html, and in Russian as
# vorn.ru.html), vorn-VERSION-linux-x86_64.tar.gz from the Linux build
# (the library as Debian lays it out: libvorn.so.VERSION with the links
# libvorn.so.1 and libvorn.so, the manual page vorn.1 and in Russian
# vorn.ru.1, the catalogs of translations where vorn finds them beside
# itself, locale/LANGUAGE/LC_MESSAGES/vorn.mo, the Prometheus alerting
# rules, and docs/linux-package.md as its README.md);
# then SHA256SUMS over them. Both hold LICENSE.
#
# Usage: scripts/dist.sh WINDOWS_BUILD LINUX_BUILD DIST
#
# The same files give the same archive bytes: members sorted by name, owner
# and group 0, fixed permissions, and every time stamp the moment of the last
# commit (SOURCE_DATE_EPOCH, from git unless it is set already).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$1
linux=$2
dist=$3
version=$(sed -n 1p "$root/VERSION")
for file in "$windows/vorn.dll" "$windows/vorn-host.exe" "$linux/vorn" \
    "$linux/libvorn.so.$version" "$linux/locale"; do
  [ -e "$file" ] || { echo "dist: $file is missing: build it first (make all)" >&2; exit 1; }
done

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) || {
    echo "dist: no git history here: set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist"
rm -f "$dist"/vorn-*-windows-x86.zip "$dist"/vorn-*-linux-x86_64.tar.gz "$dist/SHA256SUMS"

# stage NAME MODE FILE...: copies the files into the package folder NAME.
stage() {
  name=$1 mode=$2
  shift 2
  mkdir -p "$stage/$name"
  chmod 755 "$stage/$name"
  for file; do
    cp "$file" "$stage/$name/"
    chmod "$mode" "$stage/$name/$(basename "$file")"
  done
}

package=vorn-$version-windows-x86
stage "$package" 644 "$windows/vorn.dll" "$windows/vorn-host.exe" \
  "$root/module/vorn_module.h" "$root/README.md" "$root/LICENSE"
# The manual, which vorn-host.exe's --help points to, as a page that any
# Windows browser opens; and its Russian translation.
mandoc -T html "$root/man/vorn.1" >"$stage/$package/vorn.html"
mandoc -T html "$root/man/ru/vorn.1" >"$stage/$package/vorn.ru.html"
chmod 644 "$stage/$package/vorn.html" "$stage/$package/vorn.ru.html"
python3 "$root/scripts/reproducible-zip.py" "$dist/$package.zip" \
  "$SOURCE_DATE_EPOCH" "$stage/$package"
echo "dist: $dist/$package.zip"

package=vorn-$version-linux-x86_64
stage "$package" 755 "$linux/vorn"
stage "$package" 644 "$linux/libvorn.so.$version" "$root/module/vorn_module.h" \
  "$root/man/vorn.1" "$root/prometheus/vorn.rules.yml" "$root/LICENSE"
for language in $(grep -v '^#' "$root/po/LINGUAS"); do
  stage "$package/locale/$language/LC_MESSAGES" 644 "$linux/locale/$language/LC_MESSAGES/vorn.mo"
  chmod 755 "$stage/$package/locale" "$stage/$package/locale/$language"
done
cp "$root/docs/linux-package.md" "$stage/$package/README.md"
cp "$root/man/ru/vorn.1" "$stage/$package/vorn.ru.1"
chmod 644 "$stage/$package/README.md" "$stage/$package/vorn.ru.1"
ln -s "libvorn.so.$version" "$stage/$package/libvorn.so.1"
ln -s libvorn.so.1 "$stage/$package/libvorn.so"
tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
  --owner=0 --group=0 --numeric-owner -cf - "$package" |
  gzip -9 -n >"$dist/$package.tar.gz"
echo "dist: $dist/$package.tar.gz"

(cd "$dist" && sha256sum -- "vorn-$version-windows-x86.zip" \
  "vorn-$version-linux-x86_64.tar.gz" >SHA256SUMS)
echo "dist: $dist/SHA256SUMS"
