#!/bin/sh
# Checks `make install-files` (the second half of `make install`) into a
# temporary DESTDIR: the layout under PREFIX, the modes, the library's
# symlink, the installed bytes, and that man finds the page there; installs
# twice over itself, and stops, installing nothing, without a Linux build.
#
# Usage: tests/release/install.sh SRC
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

expected() {
  cat <<'LAYOUT'
bin/ dir
bin/vorn file 755
include/ dir
include/vorn_module.h file 644
lib/ dir
lib/libvorn.so link to libvorn.so.1
lib/libvorn.so.1 file 755
share/ dir
share/man/ dir
share/man/man1/ dir
share/man/man1/vorn.1 file 644
LAYOUT
}

# check ROOT LINUX: what an install under ROOT from the Linux build LINUX
# must hold.
check() {
  root=$1 linux=$2
  find "$root" -mindepth 1 \( -type d -printf '%P/ dir\n' \) -o \
    \( -type f -printf '%P file %m\n' \) -o \( -type l -printf '%P link to %l\n' \) |
    LC_ALL=C sort >"$work/layout"
  if ! expected | diff -u - "$work/layout"; then
    echo "FAIL: the layout under $root is not the expected one"
    failed=1
  fi
  for pair in "bin/vorn $linux/vorn" "lib/libvorn.so.1 $linux/libvorn.so.1" \
              "include/vorn_module.h $src/module/vorn_module.h" \
              "share/man/man1/vorn.1 $src/man/vorn.1"; do
    set -- $pair
    cmp "$root/$1" "$2" || { echo "FAIL: $root/$1 is not $2"; failed=1; }
  done
  page=$(MANPATH="$root/share/man" man -w vorn 2>&1) || true
  if [ "$page" != "$root/share/man/man1/vorn.1" ]; then
    echo "FAIL: man -w vorn with MANPATH=$root/share/man gives: $page"
    failed=1
  fi
}

install_into() {
  make -s --no-print-directory -C "$src" install-files "$@" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; echo "FAIL: make install-files $*"; exit 1; }
}

linux=$src/build/linux
[ -f "$linux/libvorn.so.1" ] || { echo "FAIL: no Linux build in $linux: run make linux first"; exit 1; }

# PREFIX by default /usr/local; a second install over the first.
install_into DESTDIR="$work/default"
install_into DESTDIR="$work/default"
check "$work/default/usr/local" "$linux"

# The installed command finds the installed library under any prefix, with
# nothing set in the environment.
install_into DESTDIR="$work/other" PREFIX=/opt/vorn
check "$work/other/opt/vorn" "$linux"
found=$(env -u LD_LIBRARY_PATH "$work/other/opt/vorn/bin/vorn" --json info 2>&1) || true
case "$found" in
  *'"module":"'"$work/other/opt/vorn/lib/libvorn.so.1"'"'*) ;;
  *) echo "FAIL: the installed vorn did not load its own library: $found"; failed=1 ;;
esac

# Without the Linux files the rule fails and installs nothing.
mkdir "$work/empty"
if make -s --no-print-directory -C "$src" install-files DESTDIR="$work/none" \
     LINUX_OUT="$work/empty" >"$work/make.log" 2>&1 || [ -e "$work/none" ]; then
  cat "$work/make.log"
  echo "FAIL: make install-files without a Linux build did not stop before installing"
  failed=1
fi

[ "$failed" = 0 ] && echo "install layout right"
exit "$failed"
