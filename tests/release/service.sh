#!/bin/sh
# The packaged vorn.service under a real systemd: boots Debian's systemd in
# a container over a throwaway overlay of this machine's / (systemd-nspawn,
# tests/release/container.sh), installs the packages of OUT there, starts
# the service three times against the provider simulator, which runs inside
# the container, and checks each run: it succeeded (no system call killed
# by the filter), the node exporter's vorn.prom is new each time, passes
# promtool and is this run's (its checks took at least the delay the
# simulator was told to add), no temporary file is left, the history grows
# and serves the run-out gauge, the node exporter serves the balances, the
# journal shows three clean runs, the timer schedules the next one, and
# `systemd-analyze security` rates the unit no worse than 1.6. Then the
# accounts are encrypted with systemd-creds and the manual page's drop-in
# applied (service_encrypted.sh): a run succeeds without the plain file,
# no password is left in plain text on the container's disk, the rating
# holds, and credentials that must not open fail their runs visibly.
#
# The container has only lo. Inside it, as scripts/netns-run does outside,
# /etc/hosts names the provider's hosts on 127.0.0.1 and the test CA
# (simulator/make_certs.sh) is in the trust store (update-ca-certificates).
# The history is seeded with two runs of the packaged vorn, two days and
# one day ago (faketime, under scripts/netns-run), so that a forecast is
# there for the gauge.
#
# Needs root, systemd-nspawn (systemd-container) and a container that
# boots: otherwise it says why and exits 77, the skip code.
#
# Usage: tests/release/service.sh SRC OUT
set -eu
src=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "booting systemd in a container needs root"
command -v systemd-nspawn >/dev/null || skip "systemd-nspawn is missing (systemd-container)"
command -v nsenter >/dev/null || skip "nsenter is missing (util-linux)"
exec unshare -m --propagation private sh "$src/tests/release/service_inside.sh" "$src" "$out"
