#!/bin/sh
# hardening-check on the Linux library and command of the build LINUX:
# stack protector, fortified calls, read-only relocations, immediate
# binding, PIE for the command, and control-flow protection (IBT/SHSTK
# notes). That last one only where the toolchain can give it: a trivial
# library built here with -fcf-protection shows whether the system's start
# files carry the note; when even it fails, the line is skipped, and said so.
#
# Usage: tests/release/hardening.sh LINUX_BUILD
set -eu
linux=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-hardening.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo 'int probe(void) { return 1; }' >"$work/probe.c"
cc -O2 -shared -fPIC -fcf-protection -Wl,-z,relro,-z,now -o "$work/libprobe.so" "$work/probe.c"
skip=""
if ! hardening-check --nopie --nostackprotector --nofortify "$work/libprobe.so" >"$work/probe.log"; then
  skip=--nocfprotection
  echo "SKIPPED the control-flow line: even a trivial library built with -fcf-protection fails it here:"
  grep 'Control flow' "$work/probe.log"
fi
# shellcheck disable=SC2086
hardening-check $skip "$linux/libvorn.so.1" "$linux/vorn"
