#!/bin/sh
# The second half of tests/release/service.sh, in its private mount
# namespace: prepares the overlay, boots it, and runs and checks the
# service there, with the plain accounts file and then encrypted
# (service_encrypted.sh).
#
# Usage: service_inside.sh SRC OUT
set -eu
src=$1 out=$2
version=$(sed -n 1p "$src/VERSION")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
. "$src/tests/release/container.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/service-test.XXXXXX")
finish() {
  container_stop
  rmdir "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
container_prepare "$work" "service-test-$$"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# ---- the overlay, before the boot
test=$root/srv/vorn-test
mkdir -p "$test/debs"
for package in libvorn1 vorn; do
  cp "$out/${package}_${version}_$arch.deb" "$test/debs/"
done
# The simulator, copied in: the source may lie under /tmp, which the
# container mounts a tmpfs of its own over.
cp -r "$src/simulator" "$test/simulator"
sh "$src/simulator/make_certs.sh" "$test/sim" >"$test/make_certs.log" 2>&1 ||
  { cat "$test/make_certs.log"; echo "FAIL: making the test certificates"; exit 1; }
cp "$test/sim/ca.crt" "$root/usr/local/share/ca-certificates/vorn-test-ca.crt"
{
  echo "127.0.0.1 localhost"
  for name in billing cards phones lk pay; do echo "127.0.0.1 $name.vorn.example"; done
} >"$root/etc/hosts"
printf 'nameserver 127.0.0.1\n' >"$root/etc/resolv.conf"
install -d -m 700 "$root/etc/vorn"
(umask 077 && printf 'load0042\tpw0042\n7000000002\tpw0002\nfall0002\tpw0002\n' \
  >"$root/etc/vorn/accounts")
logins="load0042 7000000002 fall0002"

# The history of two earlier days, by the packaged vorn on this machine,
# where a simulator of its own lives on the same clock: owned by root, as
# an older history would be, in the folder that systemd hands the dynamic
# user on the first start.
mkdir -p "$work/pkg"
dpkg-deb -x "$test/debs/libvorn1_${version}_$arch.deb" "$work/pkg"
dpkg-deb -x "$test/debs/vorn_${version}_$arch.deb" "$work/pkg"
install -d -m 700 "$root/var/lib/private" "$root/var/lib/private/vorn"
for days in 2 1; do
  env -u VORN_NETNS_ACTIVE -u VORN_SIM_CONTROL TZ=UTC timeout 120 \
    faketime "$(date -u -d "-$days days" '+%F %T')" "$src/scripts/netns-run" \
    "$work/pkg/usr/bin/vorn" check-all "$root/etc/vorn/accounts" --record \
    --history "$root/var/lib/private/vorn/history.sqlite3" >"$work/seed.log" 2>&1 ||
    { cat "$work/seed.log"; echo "FAIL: seeding the history ($days days ago)"; exit 1; }
done

# ---- boot
container_boot || skip_reason=$container_error
if [ -n "${skip_reason:-}" ]; then
  echo "SKIPPED: the container does not boot here: $skip_reason"
  exit 77
fi
echo "booted: systemd $(in_container systemctl --version | sed -n '1s/^systemd \([0-9]*\).*/\1/p') as PID 1 of service-test-$$"
in_container update-ca-certificates >/dev/null 2>&1 || fail "update-ca-certificates"
in_container systemd-run -q --unit=service-test-sim python3 /srv/vorn-test/simulator/vorn_sim.py \
  --cert-dir /srv/vorn-test/sim --hosts-file /srv/vorn-test/hosts ||
  fail "starting the simulator"
in_container timeout 300 sh -c 'apt-get install -y /srv/vorn-test/debs/*.deb' >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: apt-get install"; exit 1; }
# until_answers URL: waits (15 s at most) for URL to answer inside.
until_answers() {
  tries=0
  until in_container curl -sf -m 2 -o /dev/null "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || return 1
    sleep 0.3
  done
}
# rate_security WHAT: systemd-analyze security's rating of vorn.service as
# it stands (WHAT says how) in $level, which must be 1.6 at most.
rate_security() {
  in_container timeout 120 systemd-analyze security vorn.service --no-pager >"$work/security" 2>&1 || true
  level=$(sed -n 's/.*Overall exposure level for vorn.service: \([0-9.]*\).*/\1/p' "$work/security")
  awk -v l="${level:-99}" 'BEGIN { exit !(l <= 1.6) }' ||
    fail "systemd-analyze security rates vorn.service $1 ${level:-?}, worse than 1.6"
  echo "systemd-analyze security vorn.service $1: $level"
}
until_answers http://127.0.0.1:8099/ready || {
  in_container journalctl -u service-test-sim --no-pager | tail -20
  echo "FAIL: the simulator did not start"
  exit 1
}

# ---- the runs
prom=/var/lib/prometheus/node-exporter/vorn.prom
# run_service N: starts vorn.service, its checks delayed by N * 150 ms so
# that the file is this run's own, and checks the run: it succeeded and
# wrote a vorn.prom ($work/runN.prom) that promtool passes, other than run
# N-1's (a run that a condition skipped wrote none), with no temporary file
# left.
run_service() {
  run=$1 delay=$(($1 * 150))
  in_container curl -sf -m 5 -X POST "http://127.0.0.1:8099/delay?ms=$delay" >/dev/null
  in_container timeout 120 systemctl start vorn.service 2>&1 || true
  result=$(in_container systemctl show -P Result vorn.service)
  status=$(in_container systemctl show -P ExecMainStatus vorn.service)
  [ "$result $status" = "success 0" ] || fail "run $run: Result=$result, ExecMainStatus=$status"
  in_container cat "$prom" >"$work/run$run.prom" || fail "run $run: $prom cannot be read"
  promtool check metrics <"$work/run$run.prom" || fail "run $run: promtool check metrics"
  for login in $logins; do
    seconds=$(sed -n "s/^vorn_check_duration_seconds{login=\"$login\"} //p" "$work/run$run.prom")
    awk -v s="${seconds:-0}" -v d="$delay" 'BEGIN { exit !(s * 1000 >= d) }' ||
      fail "run $run: $login's check took '$seconds' s, under the delay of $delay ms: an older file"
  done
  [ "$run" = 1 ] || ! cmp -s "$work/run$((run - 1)).prom" "$work/run$run.prom" ||
    fail "run $run: vorn.prom did not change"
  left=$(in_container ls -A /var/lib/vorn-metrics | tr '\n' ' ')
  [ "$left" = "vorn.prom " ] || fail "run $run: /var/lib/vorn-metrics holds $left"
}
for run in 1 2 3; do
  run_service "$run"
  # Root reads the history between two runs, as README.md shows; the next
  # run must still write to it.
  if [ "$run" = 2 ]; then
    accounts=$(in_container vorn history --json --history /var/lib/vorn/history.sqlite3 | wc -l)
    [ "$accounts" = 3 ] || fail "vorn history lists $accounts accounts, not 3"
  fi
done
grep -q '^vorn_balance{login="load0042"} 42.42$' "$work/run3.prom" ||
  fail "the balance of load0042 is not in vorn.prom"
grep -q '^vorn_balance_runout_timestamp_seconds{login="fall0002"} [0-9]' "$work/run3.prom" ||
  fail "no run-out gauge for fall0002: the history is not used"
owner=$(in_container stat -c '%u %G %a' /var/lib/vorn-metrics/vorn.prom)
case "$owner" in
  6[1-5][0-9][0-9][0-9]" vorn-metrics 644") echo "vorn.prom: owner, group, mode $owner (a dynamic user)" ;;
  *) fail "vorn.prom: owner, group, mode $owner" ;;
esac

# ---- the journal, the node exporter, the timer, the rating
in_container journalctl -u vorn.service -o short-precise --no-pager >"$work/journal" 2>&1
finished=$(grep -c 'Finished vorn.service' "$work/journal" || true)
[ "$finished" = 3 ] || fail "the journal shows $finished finished runs, not 3"
! grep -E 'status=31/SYS|code=killed|Failed' "$work/journal" || fail "the journal shows a failure"
if until_answers http://127.0.0.1:9100/metrics; then
  in_container curl -sf -m 5 http://127.0.0.1:9100/metrics >"$work/exporter" || true
  grep -q '^vorn_balance{login="load0042"} 42.42$' "$work/exporter" &&
    grep -q '^node_textfile_scrape_error 0$' "$work/exporter" ||
    fail "the node exporter does not serve vorn.prom: $(grep -e textfile_scrape -e '^vorn_balance' "$work/exporter")"
else
  fail "the node exporter (prometheus-node-exporter, scripts/install-deps.sh) does not answer"
fi
in_container systemctl enable --now vorn.timer >/dev/null 2>&1 || fail "systemctl enable --now vorn.timer"
next=$(in_container systemctl show -P NextElapseUSecRealtime vorn.timer)
[ -n "$next" ] || fail "vorn.timer has no next run"
rate_security "as shipped"

echo "vorn.timer: next run $next"
echo "== $prom after the third run:"
cat "$work/run3.prom"
echo "== journalctl -u vorn.service:"
cat "$work/journal"

# ---- the accounts as an encrypted credential, through a drop-in
. "$src/tests/release/service_encrypted.sh"

[ "$failed" = 0 ] && echo "vorn.service: three runs right, and the encrypted accounts"
exit "$failed"
