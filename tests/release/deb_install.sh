#!/bin/sh
# Installs the Debian packages of OUT (tests/release/deb.sh builds them) on
# a throwaway copy of this machine and removes them again: in a private
# mount namespace, an overlay of / with a temporary upper folder, chrooted
# into. There `apt-get install ./...deb` really runs, `vorn info` and
# `man vorn` work (in a Russian locale, the Russian page), the units are
# verified, the service's folder for vorn.prom is made (sysusers.d,
# tmpfiles.d) and the timer is not enabled; then
# `apt-get purge` must leave no file behind that was not there before. The
# machine itself is never changed: every write lands in the upper folder,
# which goes with the namespace.
#
# apt must never reach the network here, and need not: the packages'
# dependencies are installed on this machine already (the build needs
# them). apt-get's --no-download cannot be used for that (apt 2.6 stops
# with "Pathname to install is not absolute" on a local .deb with it), so
# the whole test runs in a network namespace of its own, which has no
# network at all: apt-get takes the local files and could fetch nothing else.
#
# Needs root (mount namespaces, overlays, chroot): skipped otherwise.
#
# Usage: tests/release/deb_install.sh SRC OUT
set -eu
src=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: installing the packages on an overlay of / needs root (mount, chroot)"
  exit 77
fi
version=$(sed -n 1p "$src/VERSION")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-deb-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/debs"
for package in libvorn1 libvorn-dev vorn; do
  cp "$out/${package}_${version}_$arch.deb" "$work/debs/"
done
chmod -R a+rX "$work"
exec unshare -m -n sh "$src/tests/release/deb_install_inside.sh" "$work" "$version" "$arch"
