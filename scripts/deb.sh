#!/bin/sh
# Builds the Debian source package vorn (.dsc) and the binary packages
# libvorn1, libvorn-dev and vorn from debian/ with dpkg-buildpackage, from
# a clean copy of the tree, so that neither build/ nor debian/ of the tree
# is touched; everything it makes lands in OUT. As root the build runs in a
# clean Debian root that holds only build-essential and the Build-Depends
# (scripts/deb-clean-build.sh; the root is made once, in
# build/deb-root/ or $VORN_DEB_ROOT, from the Debian mirror), which shows
# that the Build-Depends are complete; otherwise on this machine. Then
# lints the .dsc and the packages with lintian, which must report no error
# and no warning (there are no overrides).
#
# Usage: scripts/deb.sh OUT
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
version=$(sed -n 1p "$root/VERSION")
logged=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
if [ "$logged" != "$version" ]; then
  echo "deb: debian/changelog is at $logged, VERSION says $version:" \
    "add an entry with dch -v $version" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/vorn-$version
sh "$root/tests/release/copy-source.sh" "$root" "$tree"
rm -rf "$tree/build" "$tree/dist"
# The packages' times are the last commit's, as the release archives' are.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || unset SOURCE_DATE_EPOCH
fi
[ -n "${SOURCE_DATE_EPOCH:-}" ] && export SOURCE_DATE_EPOCH
if [ "$(id -u)" = 0 ]; then
  unshare -m --propagation private sh "$root/scripts/deb-clean-build.sh" \
    "${VORN_DEB_ROOT:-$root/build/deb-root}" "$tree" "$out"
else
  echo "deb: not root, so built on this machine, not in a clean root (that needs mount and chroot)"
  (cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log"; echo "deb: dpkg-buildpackage failed, see $out/build.log" >&2; exit 1; }
fi
rm -rf "$tree"
ls "$out"/*.dsc "$out"/*.deb
lintian --fail-on error,warning "$out"/*.changes
