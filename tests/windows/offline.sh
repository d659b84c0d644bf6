#!/bin/sh
# Runs a command in a private network and mount namespace with only
# loopback up and no provider host resolvable, with a wineserver and a Wine
# prefix of its own (wineserver makes sockets on behalf of its programs, so
# one started outside must not serve them).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
VORN_NETNS_OFFLINE=1 exec "$root/scripts/netns-run" "$@"
