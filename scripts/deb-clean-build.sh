#!/bin/sh
# Builds the Debian source and binary packages of TREE (a clean copy of the
# source, named vorn-VERSION) with dpkg-buildpackage in a Debian root that
# holds only build-essential and the Build-Depends of debian/control, and
# copies what it made into OUT. Run as root, in a private mount namespace
# (scripts/deb.sh runs it under unshare -m).
#
# The root is made once with debootstrap --variant=buildd (Essential and
# build-essential) from the Debian mirror into CACHE/root, and never
# changed: each build mounts a throwaway overlay of it. There
# dpkg-checkbuilddeps first says what the root lacks, apt-get build-dep
# installs the Build-Depends (the downloaded .deb files are kept in
# CACHE/archives), dpkg-checkbuilddeps must then be satisfied, and
# dpkg-buildpackage builds as nobody, since debian/control says
# Rules-Requires-Root: no. VORN_DEB_MIRROR names another mirror.
#
# Usage: scripts/deb-clean-build.sh CACHE TREE OUT
set -eu
cache=$1 tree=$2 out=$3
name=$(basename "$tree")
mirror=${VORN_DEB_MIRROR:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mkdir -p "$cache/archives/partial"

# The root, made under a lock so that two builds never make it at once,
# in a folder of its own that is renamed into place once it is whole.
flock "$cache/lock" sh -c '
  cache=$1 suite=$2 mirror=$3
  [ -d "$cache/root" ] && exit 0
  rm -rf "$cache/root.new"
  echo "deb: making the clean root $cache/root (debootstrap --variant=buildd $suite)"
  debootstrap --variant=buildd "$suite" "$cache/root.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; echo "deb: debootstrap failed" >&2; exit 1; }
  rm -f "$cache/root.new/var/cache/apt/archives/"*.deb
  chroot "$cache/root.new" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin apt-get update -q \
    >>"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log"; exit 1; }
  mv "$cache/root.new" "$cache/root"
' sh "$cache" "$suite" "$mirror"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-deb-clean.XXXXXX")
root=$work/root
cleanup() {
  umount -R "$root" 2>/dev/null || umount -lR "$root" 2>/dev/null || true
  umount "$work" 2>/dev/null || true
  rmdir "$work" 2>/dev/null || true
}
trap cleanup EXIT
mount -t tmpfs tmpfs "$work"
mkdir "$work/up" "$work/wk" "$root"
mount -t overlay overlay -o "lowerdir=$cache/root,upperdir=$work/up,workdir=$work/wk" "$root"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir "$root/build"
cp -a "$tree" "$root/build/$name"
chown -R nobody:nogroup "$root/build"

in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} "$@"
}
echo "deb: the clean root lacks: $(in_root sh -c "cd /build/$name && dpkg-checkbuilddeps 2>&1" |
  sed -n 's/.*Unmet build dependencies: //p')"
# The package lists are those fetched when the root was made, and fetched
# again when the mirror has dropped what they name; one apt at a time uses
# the kept archives.
flock "$cache/lock" sh -c '
  name=$1
  shift
  "$@" apt-get build-dep -y -q --no-install-recommends "./build/$name" ||
    { "$@" apt-get update -q && "$@" apt-get build-dep -y -q --no-install-recommends "./build/$name"; }
' sh "$name" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  >"$work/build-dep.log" 2>&1 ||
  { tail -20 "$work/build-dep.log"; echo "deb: apt-get build-dep failed" >&2; exit 1; }
in_root sh -c "cd /build/$name && dpkg-checkbuilddeps" ||
  { echo "deb: the Build-Depends are installed, yet dpkg-checkbuilddeps is not satisfied" >&2; exit 1; }
in_root setpriv --reuid=nobody --regid=nogroup --clear-groups \
  sh -c "cd /build/$name && HOME=/build dpkg-buildpackage -us -uc" >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; echo "deb: dpkg-buildpackage failed, see $out/build.log" >&2; exit 1; }
find "$root/build" -maxdepth 1 -type f -exec cp {} "$out/" \;
