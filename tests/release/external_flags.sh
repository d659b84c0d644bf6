#!/bin/sh
# Flags given from outside come after the build's own hardening flags: the
# Linux build configured with CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS that
# undo them (as a packager's could) must put each after ours on the compile
# and link lines of the library and the command, where it wins.
#
# Usage: tests/release/external_flags.sh SRC
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-flags.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

CFLAGS=-fno-stack-protector CXXFLAGS=-fno-stack-protector CPPFLAGS=-D_FORTIFY_SOURCE=1 \
  LDFLAGS=-Wl,-z,lazy cmake -S "$src" -B "$work/build" -DVORN_LINUX=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; echo "FAIL: configure"; exit 1; }

# after LINE OURS THEIRS: THEIRS stands on LINE, after the last OURS.
after() {
  printf '%s\n' "$1" | awk -v ours="$2" -v theirs="$3" '
    { n = split($0, word, " ")
      for (i = 1; i <= n; i++) { if (word[i] == ours) o = i; if (word[i] == theirs) t = i } }
    END { exit !(o && t > o) }'
}
# The compile line of one source of the library (platform/linux/) and of the
# command (host/main.cpp).
for source in platform/linux/InternetTransfer.cpp host/main.cpp; do
  line=$(python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith(sys.argv[2]):
        print(entry["command"]); break' "$work/build/compile_commands.json" "$source")
  after "$line" -fstack-protector-strong -fno-stack-protector ||
    { echo "FAIL: $source: -fno-stack-protector not after -fstack-protector-strong: $line"; failed=1; }
  after "$line" -D_FORTIFY_SOURCE=3 -D_FORTIFY_SOURCE=1 ||
    { echo "FAIL: $source: CPPFLAGS not after -D_FORTIFY_SOURCE=3: $line"; failed=1; }
done
# The link lines of the library and of the command.
for target in vorn host/CMakeFiles/vorn-host; do
  case $target in vorn) link=$work/build/CMakeFiles/vorn.dir/link.txt ;;
                  *) link=$work/build/$target.dir/link.txt ;; esac
  after "$(cat "$link")" -Wl,-z,relro,-z,now -Wl,-z,lazy ||
    { echo "FAIL: $target: LDFLAGS not after -Wl,-z,relro,-z,now: $(cat "$link")"; failed=1; }
done
[ "$failed" = 0 ] && echo "flags from outside come after ours on the compile and link lines"
exit "$failed"
