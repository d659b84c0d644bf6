#!/bin/sh
# Checks `make install-files` (the second half of `make install`) into a
# temporary DESTDIR: the layout under PREFIX (with LIBDIR lib and a
# multiarch one), the modes, the library's links, the installed bytes, that
# man finds the page there (the Russian one in a Russian locale), that the
# installed vorn speaks Russian from its own share/locale, and that a C
# program built with
# `pkg-config --cflags --libs vorn` against the staged install runs;
# installs twice over itself, and stops, installing nothing, without a
# Linux build.
#
# Usage: tests/release/install.sh SRC
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

version=$(sed -n 1p "$src/VERSION")
library=libvorn.so.$version

# expected LIBDIR: the layout of an install with that LIBDIR.
expected() {
  {
    printf '%s\n' "bin/ dir" "bin/vorn file 755" "include/ dir" "include/vorn_module.h file 644" \
      "share/ dir" "share/man/ dir" "share/man/man1/ dir" "share/man/man1/vorn.1 file 644" \
      "share/man/ru/ dir" "share/man/ru/man1/ dir" "share/man/ru/man1/vorn.1 file 644" \
      "share/vorn/ dir" "share/vorn/vorn.rules.yml file 644" \
      "share/bash-completion/ dir" "share/bash-completion/completions/ dir" \
      "share/bash-completion/completions/vorn file 644" \
      "share/locale/ dir" "share/locale/ru/ dir" "share/locale/ru/LC_MESSAGES/ dir" \
      "share/locale/ru/LC_MESSAGES/vorn.mo file 644" \
      "$1/ dir" "$1/libvorn.so link to libvorn.so.1" "$1/libvorn.so.1 link to $library" \
      "$1/$library file 644" "$1/pkgconfig/ dir" "$1/pkgconfig/vorn.pc file 644"
    [ "$1" = lib ] || echo "lib/ dir"
  } | LC_ALL=C sort
}

# check ROOT LINUX [LIBDIR]: what an install under ROOT from the Linux build
# LINUX must hold.
check() {
  root=$1 linux=$2 libdir=${3:-lib}
  find "$root" -mindepth 1 \( -type d -printf '%P/ dir\n' \) -o \
    \( -type f -printf '%P file %m\n' \) -o \( -type l -printf '%P link to %l\n' \) |
    LC_ALL=C sort >"$work/layout"
  if ! expected "$libdir" | diff -u - "$work/layout"; then
    echo "FAIL: the layout under $root is not the expected one"
    failed=1
  fi
  for pair in "bin/vorn $linux/vorn" "$libdir/$library $linux/$library" \
              "include/vorn_module.h $src/module/vorn_module.h" \
              "share/man/man1/vorn.1 $src/man/vorn.1" "share/man/ru/man1/vorn.1 $src/man/ru/vorn.1" \
              "share/vorn/vorn.rules.yml $src/prometheus/vorn.rules.yml" \
              "share/bash-completion/completions/vorn $src/bash-completion/vorn" \
              "share/locale/ru/LC_MESSAGES/vorn.mo $linux/locale/ru/LC_MESSAGES/vorn.mo"; do
    set -- $pair
    cmp "$root/$1" "$2" || { echo "FAIL: $root/$1 is not $2"; failed=1; }
  done
  # man finds the page there, and the Russian one in a Russian locale.
  for pair in "C.UTF-8 man1" "ru_RU.UTF-8 ru/man1"; do
    set -- $pair
    page=$(env -u LANGUAGE -u LC_MESSAGES LC_ALL="$1" MANPATH="$root/share/man" man -w vorn 2>&1) || true
    if [ "$page" != "$root/share/man/$2/vorn.1" ]; then
      echo "FAIL: man -w vorn with LC_ALL=$1 MANPATH=$root/share/man gives: $page"
      failed=1
    fi
  done
}

install_into() {
  make -s --no-print-directory -C "$src" install-files "$@" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; echo "FAIL: make install-files $*"; exit 1; }
}

linux=$src/build/linux
[ -f "$linux/$library" ] || { echo "FAIL: no Linux build in $linux: run make linux first"; exit 1; }

# PREFIX by default /usr/local; a second install over the first.
install_into DESTDIR="$work/default"
install_into DESTDIR="$work/default"
check "$work/default/usr/local" "$linux"

# The installed command finds the installed library under any prefix, with
# nothing set in the environment.
install_into DESTDIR="$work/other" PREFIX=/opt/vorn
check "$work/other/opt/vorn" "$linux"
# finds_its_library ROOT LIBDIR: the installed vorn under ROOT loads the
# library of ROOT/LIBDIR, with nothing set in the environment.
finds_its_library() {
  found=$(env -u LD_LIBRARY_PATH "$1/bin/vorn" --json info 2>&1) || true
  case "$found" in
    *'"module":"'"$1/$2/$library"'"'*) ;;
    *) echo "FAIL: the vorn of $1 did not load its own library: $found"; failed=1 ;;
  esac
}
finds_its_library "$work/other/opt/vorn" lib
# ...and its catalog, in Russian.
said=$(env -u LANGUAGE LC_ALL=ru_RU.UTF-8 "$work/other/opt/vorn/bin/vorn" nosuch 2>&1) || true
case "$said" in
  *"неизвестная команда «nosuch»"*) ;;
  *) echo "FAIL: the vorn of /opt/vorn did not speak Russian: $said"; failed=1 ;;
esac

# A multiarch LIBDIR, and a C program of one's own built against that
# install with the flags of its vorn.pc (PKG_CONFIG_SYSROOT_DIR puts the
# staged root before its paths).
install_into DESTDIR="$work/multiarch" PREFIX=/usr LIBDIR=lib/x86_64-linux-gnu
check "$work/multiarch/usr" "$linux" lib/x86_64-linux-gnu
install_into DESTDIR="$work/multiarch-local" PREFIX=/opt/vorn LIBDIR=lib/x86_64-linux-gnu
finds_its_library "$work/multiarch-local/opt/vorn" lib/x86_64-linux-gnu
cat >"$work/info.c" <<'PROGRAM'
#include <stdio.h>
#include <vorn_module.h>

int main(void) {
  char name[64], guid[64], description[256];
  if (GetModuleInfo(name, sizeof name, guid, sizeof guid, description,
                    sizeof description) != VORN_TRUE)
    return 1;
  printf("%s\n", guid);
  return 0;
}
PROGRAM
flags=$(PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$work/multiarch/usr/lib/x86_64-linux-gnu/pkgconfig" \
  PKG_CONFIG_SYSROOT_DIR="$work/multiarch" pkg-config --cflags --libs vorn) ||
  { echo "FAIL: pkg-config finds no vorn in the staged install"; failed=1; }
pc_version=$(PKG_CONFIG_LIBDIR="$work/multiarch/usr/lib/x86_64-linux-gnu/pkgconfig" pkg-config --modversion vorn)
[ "$pc_version" = "$version" ] || { echo "FAIL: vorn.pc says version $pc_version"; failed=1; }
# shellcheck disable=SC2086
if cc -Wall -Werror "$work/info.c" $flags -o "$work/info" 2>"$work/cc.log"; then
  guid=$(LD_LIBRARY_PATH="$work/multiarch/usr/lib/x86_64-linux-gnu" "$work/info") || true
  [ "$guid" = "{7A06F969-D238-4F16-9F7F-72B180868DE5}" ] ||
    { echo "FAIL: the program built with pkg-config printed: $guid"; failed=1; }
  needed=$(readelf -d "$work/info" | sed -n 's/.*(NEEDED).*\[\(libvorn.*\)\]/\1/p')
  [ "$needed" = libvorn.so.1 ] || { echo "FAIL: the program needs $needed, not libvorn.so.1"; failed=1; }
else
  cat "$work/cc.log"
  echo "FAIL: cc $flags did not build a program that calls GetModuleInfo"
  failed=1
fi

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
