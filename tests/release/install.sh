#!/bin/sh
# Checks `make install-files` (the second half of `make install`) into a
# temporary DESTDIR: the layout under PREFIX, the modes, the library's
# symlink, the installed bytes, and that man finds the page there. It runs
# with a stand-in Linux build (so that the rule itself is tried on every
# tree), installs twice over itself, and, once build/linux holds the real
# library and command, with those.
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

stand_in=$work/linux
mkdir -p "$stand_in"
printf '#!/bin/sh\necho stand-in for vorn\n' >"$stand_in/vorn"
printf 'stand-in for libvorn.so.1\n' >"$stand_in/libvorn.so.1"

# PREFIX by default /usr/local; a second install over the first.
install_into DESTDIR="$work/default" LINUX_OUT="$stand_in"
install_into DESTDIR="$work/default" LINUX_OUT="$stand_in"
check "$work/default/usr/local" "$stand_in"

install_into DESTDIR="$work/other" PREFIX=/opt/vorn LINUX_OUT="$stand_in"
check "$work/other/opt/vorn" "$stand_in"

if [ -f "$src/build/linux/libvorn.so.1" ]; then
  install_into DESTDIR="$work/real"
  check "$work/real/usr/local" "$src/build/linux"
  # The installed command finds the installed library under any prefix,
  # with nothing set in the environment.
  install_into DESTDIR="$work/real-other" PREFIX=/opt/vorn
  found=$(env -u LD_LIBRARY_PATH "$work/real-other/opt/vorn/bin/vorn" --json info 2>&1) || true
  case "$found" in
    *'"module":"'"$work/real-other/opt/vorn/lib/libvorn.so.1"'"'*) ;;
    *) echo "FAIL: the installed vorn did not load its own library: $found"; failed=1 ;;
  esac
else
  echo "no Linux build in $src/build/linux: installed the stand-ins only"
fi

[ "$failed" = 0 ] && echo "install layout right"
exit "$failed"
