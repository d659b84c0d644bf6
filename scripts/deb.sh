#!/bin/sh
# Builds the Debian packages libvorn1, libvorn-dev and vorn from debian/
# with dpkg-buildpackage, in a clean copy of the tree under OUT, so that
# neither build/ nor debian/ of the tree is touched; the .deb files land in
# OUT. Then lints them with lintian, which must report no error and no
# warning (debian/*.lintian-overrides give each override's reason).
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
(cd "$tree" && dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; echo "deb: dpkg-buildpackage failed, see $out/build.log" >&2; exit 1; }
rm -rf "$tree"
ls "$out"/*.deb
lintian --fail-on error,warning "$out"/*.changes
