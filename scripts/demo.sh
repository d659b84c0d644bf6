#!/bin/sh
# Shows the module at work: vorn-host.exe loads the real vorn.dll under Wine,
# prints what the module tells a host, and checks two accounts against the
# provider simulator inside a private network namespace.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
host="$root/build/windows/vorn-host.exe"
[ -f "$host" ] || { echo "demo: $host is missing; run make windows first" >&2; exit 1; }

if [ -z "${VORN_NETNS_ACTIVE:-}" ]; then
  exec "$root/scripts/netns-run" sh "$0" "$@"
fi

run() { "$root/scripts/wine-run" "$host" "$@"; }
title() { printf '\n== %s\n' "$*"; }

title "The module, as a host sees it (info, hints, menu)"
run info
run hints
run menu

title "Signing in to the personal-account pages (signin)"
run signin 1234567 secret
run signin 5550000002 demo

title "A web-form account: login 1234567 (check)"
run check 1234567 secret

title "A card account of realm 2: login 5550000002 (check)"
run check 5550000002 demo

title "A wrong password (check, --json)"
run --json check 1234567 wrong || true
