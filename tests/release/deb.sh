#!/bin/sh
# Builds the Debian source package and the packages with scripts/deb.sh
# (in a clean root as root; lintian on the .dsc and the packages: no error,
# no warning) into OUT, and checks what they hold: each package its
# files and no other, the library as libvorn.so.VERSION with its links, the
# binaries hardened (hardening-check, with the control-flow line skipped
# where even a trivial library fails it, as tests/release/hardening.sh
# decides), the packaged systemd units verified by systemd-analyze, and
# the node exporter's link leading to the file that the service writes.
#
# Usage: tests/release/deb.sh SRC OUT
set -eu
src=$(cd "$1" && pwd)
out=$2
version=$(sed -n 1p "$src/VERSION")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
failed=0

sh "$src/scripts/deb.sh" "$out" || { echo "FAIL: scripts/deb.sh"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# contents PACKAGE: the files, links and folders that the package holds,
# with modes and link targets.
contents() {
  dpkg-deb -c "$out/$1_${version}_$arch.deb" |
    awk '{ line = $1 " " $6; if ($7 == "->") line = line " -> " $8; print line }' | LC_ALL=C sort
}
# expect PACKAGE: the package's contents against the lines on standard input.
expect() {
  LC_ALL=C sort >"$work/expected"
  contents "$1" >"$work/got"
  diff -u "$work/expected" "$work/got" || { echo "FAIL: $1 does not hold what it should"; failed=1; }
}
# The folders and the documentation that every package has.
base() {
  printf '%s\n' "drwxr-xr-x ./" "drwxr-xr-x ./usr/" "drwxr-xr-x ./usr/share/" \
    "drwxr-xr-x ./usr/share/doc/" "drwxr-xr-x ./usr/share/doc/$1/" \
    "-rw-r--r-- ./usr/share/doc/$1/changelog.gz" "-rw-r--r-- ./usr/share/doc/$1/copyright"
}
lib=./usr/lib/$multiarch
{ base libvorn1; printf '%s\n' "drwxr-xr-x ./usr/lib/" "drwxr-xr-x $lib/" \
    "-rw-r--r-- $lib/libvorn.so.$version" "lrwxrwxrwx $lib/libvorn.so.1 -> libvorn.so.$version"; } |
  expect libvorn1
{ base libvorn-dev; printf '%s\n' "drwxr-xr-x ./usr/include/" "-rw-r--r-- ./usr/include/vorn_module.h" \
    "drwxr-xr-x ./usr/lib/" "drwxr-xr-x $lib/" "lrwxrwxrwx $lib/libvorn.so -> libvorn.so.1" \
    "drwxr-xr-x $lib/pkgconfig/" "-rw-r--r-- $lib/pkgconfig/vorn.pc"; } |
  expect libvorn-dev
{ base vorn; printf '%s\n' "drwxr-xr-x ./lib/" "drwxr-xr-x ./lib/systemd/" \
    "drwxr-xr-x ./lib/systemd/system/" "-rw-r--r-- ./lib/systemd/system/vorn.service" \
    "-rw-r--r-- ./lib/systemd/system/vorn.timer" "drwxr-xr-x ./usr/bin/" "-rwxr-xr-x ./usr/bin/vorn" \
    "drwxr-xr-x ./usr/lib/" "drwxr-xr-x ./usr/lib/sysusers.d/" "-rw-r--r-- ./usr/lib/sysusers.d/vorn.conf" \
    "drwxr-xr-x ./usr/lib/tmpfiles.d/" "-rw-r--r-- ./usr/lib/tmpfiles.d/vorn.conf" \
    "drwxr-xr-x ./usr/share/man/" "drwxr-xr-x ./usr/share/man/man1/" \
    "-rw-r--r-- ./usr/share/man/man1/vorn.1.gz" "drwxr-xr-x ./usr/share/man/ru/" \
    "drwxr-xr-x ./usr/share/man/ru/man1/" "-rw-r--r-- ./usr/share/man/ru/man1/vorn.1.gz" \
    "drwxr-xr-x ./usr/share/vorn/" \
    "-rw-r--r-- ./usr/share/vorn/vorn.rules.yml" "drwxr-xr-x ./usr/share/bash-completion/" \
    "drwxr-xr-x ./usr/share/bash-completion/completions/" \
    "-rw-r--r-- ./usr/share/bash-completion/completions/vorn" "drwxr-xr-x ./usr/share/locale/" \
    "drwxr-xr-x ./usr/share/locale/ru/" "drwxr-xr-x ./usr/share/locale/ru/LC_MESSAGES/" \
    "-rw-r--r-- ./usr/share/locale/ru/LC_MESSAGES/vorn.mo" "drwxr-xr-x ./var/" "drwxr-xr-x ./var/lib/" \
    "drwxr-xr-x ./var/lib/prometheus/" "drwxr-xr-x ./var/lib/prometheus/node-exporter/" \
    "lrwxrwxrwx ./var/lib/prometheus/node-exporter/vorn.prom -> ../../vorn-metrics/vorn.prom"; } |
  expect vorn

# The packages unpacked side by side.
for package in libvorn1 libvorn-dev vorn; do
  dpkg-deb -x "$out/${package}_${version}_$arch.deb" "$work/root"
done
grep -qx "Version: $version" "$work/root/usr/lib/$multiarch/pkgconfig/vorn.pc" ||
  { echo "FAIL: vorn.pc does not carry the version $version"; failed=1; }
grep -qx "prefix=/usr" "$work/root/usr/lib/$multiarch/pkgconfig/vorn.pc" ||
  { echo "FAIL: vorn.pc's prefix is not /usr"; failed=1; }
cmp "$work/root/usr/share/vorn/vorn.rules.yml" "$src/prometheus/vorn.rules.yml" ||
  { echo "FAIL: the packaged vorn.rules.yml is not prometheus/vorn.rules.yml"; failed=1; }
cmp "$work/root/usr/share/bash-completion/completions/vorn" "$src/bash-completion/vorn" ||
  { echo "FAIL: the packaged bash completion is not bash-completion/vorn"; failed=1; }
for pair in "man1/vorn.1 vorn.1" "ru/man1/vorn.1 ru/vorn.1"; do
  set -- $pair
  zcat "$work/root/usr/share/man/$1.gz" | cmp - "$src/man/$2" ||
    { echo "FAIL: the packaged man page $1 is not man/$2"; failed=1; }
done

# The packaged binaries, hardened as the tree's own build is.
mkdir "$work/linux"
cp "$work/root/usr/lib/$multiarch/libvorn.so.$version" "$work/linux/libvorn.so.1"
cp "$work/root/usr/bin/vorn" "$work/linux/vorn"
sh "$src/tests/release/hardening.sh" "$work/linux" || { echo "FAIL: hardening-check on the packaged binaries"; failed=1; }

# systemd-analyze verify reads the units as systemd would, checks that the
# command exists and that their Documentation= page is there: so the
# service is verified with the unpacked command in place of /usr/bin/vorn,
# and man looks in the unpacked pages.
mkdir "$work/units"
sed "s|/usr/bin/vorn|$work/root/usr/bin/vorn|" "$work/root/lib/systemd/system/vorn.service" \
  >"$work/units/vorn.service"
cp "$work/root/lib/systemd/system/vorn.timer" "$work/units/vorn.timer"
if MANPATH="$work/root/usr/share/man" systemd-analyze verify "$work/units/vorn.service" \
     "$work/units/vorn.timer"; then
  echo "systemd-analyze verify: vorn.service vorn.timer right"
else
  echo "FAIL: systemd-analyze verify on the packaged units"
  failed=1
fi

# The node exporter reads what the service writes: the packaged link leads
# to the file of its --output, in the folder that the unit may write and
# that tmpfiles.d/vorn.conf makes.
unit=$work/root/lib/systemd/system/vorn.service
output=$(sed -n 's/^ExecStart=.* --output \([^ ]*\).*$/\1/p' "$unit")
exporter=/var/lib/prometheus/node-exporter
linked=$(realpath -m -s "$exporter/$(readlink "$work/root$exporter/vorn.prom")")
folder=$(dirname "$output")
if [ -z "$output" ] || [ "$linked" != "$output" ] || ! grep -qx "ReadWritePaths=$folder" "$unit" ||
   ! grep -q "^d $folder " "$work/root/usr/lib/tmpfiles.d/vorn.conf"; then
  echo "FAIL: the link $exporter/vorn.prom leads to $linked, vorn.service writes '$output'"
  failed=1
fi

[ "$failed" = 0 ] && echo "packages right: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
exit "$failed"
