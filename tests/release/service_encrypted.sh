# The accounts of vorn.service as an encrypted credential, set up as the
# manual page's "ENCRYPTED CREDENTIAL" says; sourced by service_inside.sh
# after its plain runs, in the booted container, with its helpers
# (in_container, run_service, rate_security, fail) and names ($work, $test,
# $root, $prom, $logins). As root inside: encrypts /etc/vorn/accounts with
# systemd-creds (the host key: the container has no TPM2 chip), removes the
# plain file once the credential gives back the same bytes, and applies the
# drop-in printed in the manual page with `systemctl edit`. Then checks that
# - the credential holds no password in the clear, nor a login (no secret,
#   but the whole list is ciphertext), and no file on the container's disk
#   (the overlay's upper folder) holds a password any more;
# - a run succeeds without the plain file and writes balances of its own;
# - systemd-analyze security still rates the unit 1.6 at most;
# - a credential that was changed, made for another name or with another
#   machine's key fails the run: systemd says why in the journal, the unit
#   fails with status 243/CREDENTIALS, vorn never runs and vorn.prom stays
#   as the last good run left it.

# The drop-in: the example block of the manual page that holds [Service].
awk '/^\.EX$/ { inside = 1; block = ""; next }
     /^\.EE$/ { if (block ~ /\[Service\]/) printf "%s", block; inside = 0; next }
     inside { block = block $0 "\n" }' "$src/man/vorn.1" |
  sed 's/\\-/-/g; s/\\e/\\/g' >"$test/override.conf"
grep -qx 'LoadCredentialEncrypted=accounts:/etc/vorn/accounts.cred' "$test/override.conf" ||
  fail "man/vorn.1 shows no drop-in with LoadCredentialEncrypted=: $(cat "$test/override.conf")"

in_container sh -ec '
  umask 077
  systemd-creds encrypt --name=accounts /etc/vorn/accounts /etc/vorn/accounts.cred
  systemd-creds decrypt --name=accounts /etc/vorn/accounts.cred - | cmp - /etc/vorn/accounts &&
    shred -u /etc/vorn/accounts' >"$work/encrypt.log" 2>&1 ||
  fail "encrypting the accounts: $(cat "$work/encrypt.log")"
# systemctl edit wants a terminal (script gives it one) and an editor: cp
# writes the drop-in as the subscriber would type it.
in_container env SYSTEMD_EDITOR="cp /srv/vorn-test/override.conf" \
  script -qec 'systemctl edit vorn.service' /dev/null </dev/null >"$work/edit.log" 2>&1 ||
  fail "systemctl edit vorn.service: $(cat "$work/edit.log")"

cred=$root/etc/vorn/accounts.cred
for secret in pw0042 pw0002 $logins; do
  ! grep -q -- "$secret" "$cred" && ! base64 -d <"$cred" | grep -qa -- "$secret" ||
    fail "/etc/vorn/accounts.cred shows $secret in the clear"
done

# journal_since TIME FILE [-u UNIT]: the journal from TIME (date +%s.%N)
# on, into FILE.
journal_since() {
  since=$1 file=$2
  shift 2
  in_container journalctl --sync
  in_container journalctl -o short-precise --no-pager --since "@$since" "$@" >"$file" 2>&1
}
start=$(date +%s.%N)
run_service 4
journal_since "$start" "$work/journal.encrypted" -u vorn.service
grep -q '^vorn_balance{login="load0042"} 42.42$' "$work/run4.prom" ||
  fail "the encrypted run wrote no balance of load0042"
rate_security "with the encrypted credential"

# Credentials that must not open: one byte of the ciphertext changed, one
# made for another credential name, one made with another host key (as on
# another machine, or after the key was lost).
python3 -c 'import base64, sys
data = bytearray(base64.b64decode(open(sys.argv[1], "rb").read()))
data[-20] ^= 1
open(sys.argv[2], "wb").write(base64.b64encode(data))' "$cred" "$test/bad-changed.cred"
in_container sh -ec '
  systemd-creds decrypt --name=accounts /etc/vorn/accounts.cred - |
    systemd-creds encrypt --name=other - /srv/vorn-test/bad-name.cred
  mv /var/lib/systemd/credential.secret /root/credential.secret
  printf "load0042\tpw0042\n" | systemd-creds encrypt --name=accounts - /srv/vorn-test/bad-key.cred
  mv /root/credential.secret /var/lib/systemd/credential.secret' >"$work/bad.log" 2>&1 ||
  fail "making the bad credentials: $(cat "$work/bad.log")"
# bad_run KIND REASON: starts vorn.service with the bad credential KIND
# and checks that the run failed before vorn ran, that vorn.prom is as the
# good run left it, and that the journal gives REASON and the status. The
# reason comes from a short-lived helper process of PID1, which journald
# does not always tie to the unit (it reads the sender's cgroup when the
# message comes, and the helper may be gone by then: 1 run in 100 on a
# loaded machine): the journal is read from the start on, not by unit.
bad_run() {
  cp "$test/bad-$1.cred" "$cred"
  # The runs come quicker than systemd's start limit (5 in 10 s) allows; a
  # unit that systemd has unloaded meanwhile has none to reset.
  in_container systemctl reset-failed vorn.service 2>/dev/null || true
  start=$(date +%s.%N)
  in_container timeout 120 systemctl start vorn.service >/dev/null 2>&1 &&
    fail "$1 credential: systemctl start succeeded"
  result=$(in_container systemctl show -P Result vorn.service)
  status=$(in_container systemctl show -P ExecMainStatus vorn.service)
  [ "$result $status $(in_container systemctl is-failed vorn.service)" = "exit-code 243 failed" ] ||
    fail "$1 credential: Result=$result, ExecMainStatus=$status"
  in_container cat "$prom" | cmp -s - "$work/run4.prom" || fail "$1 credential: vorn.prom changed"
  journal_since "$start" "$work/journal.$1"
  grep -q "$2" "$work/journal.$1" && grep -q 'vorn.service: .*status=243/CREDENTIALS' "$work/journal.$1" ||
    fail "$1 credential: the journal does not say '$2' and status=243/CREDENTIALS: $(cat "$work/journal.$1")"
}
while read -r kind reason; do
  bad_run "$kind" "$reason"
done <<EOF
changed Decryption failed
name Embedded credential name 'other' does not match
key Decryption failed
EOF
# Whatever the runs wrote, the container's disk holds no password in the
# clear: the plain file is gone, and nothing else took its place.
plain=$(grep -rlaD skip -e pw0042 -e pw0002 "$container_work/up" || true)
[ -z "$plain" ] || fail "a password lies in plain text on the container's disk: $plain"

echo "systemctl cat vorn.service, the drop-in:"
in_container systemctl cat vorn.service | sed -n '/^# \/etc\/systemd\/system\/vorn.service.d/,$p'
echo "== $prom after the run with the encrypted credential:"
cat "$work/run4.prom"
echo "== journalctl -u vorn.service of that run:"
cat "$work/journal.encrypted"
echo "== journalctl from the start of the run with the changed credential on:"
cat "$work/journal.changed"
