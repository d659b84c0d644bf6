#!/bin/sh
# Runs a command in a private network namespace (and mount namespace) in
# which only loopback is up, so nothing it does can reach another machine.
# Needs root, as unshare -n does.
set -eu
exec unshare -m -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
