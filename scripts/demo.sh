#!/bin/sh
# Shows the module at work: vorn-host.exe loads the real vorn.dll under Wine,
# prints what the module tells a host, and checks two accounts against the
# provider simulator inside a private network namespace; then the native
# command vorn does the same with libvorn.so.1; last, a week of the native
# vorn's balance history in simulated time (scripts/history-week.sh).
# Passwords go in on standard input (--password-stdin), never on the command
# line, where every user of the machine could read them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
host="$root/build/windows/vorn-host.exe"
native="$root/build/linux/vorn"
[ -f "$host" ] || { echo "demo: $host is missing; run make windows first" >&2; exit 1; }
[ -f "$native" ] || { echo "demo: $native is missing; run make linux first" >&2; exit 1; }

if [ -z "${VORN_NETNS_ACTIVE:-}" ]; then
  exec "$root/scripts/netns-run" sh "$0" "$@"
fi

title() { printf '\n== %s\n' "$*"; }

# The same tour for one host: "$@" runs it.
tour() {
  title "The module, as a host sees it (info, hints, menu)"
  "$@" info
  "$@" hints
  "$@" menu || true

  title "Signing in to the personal-account pages (signin; the password masked)"
  printf 'secret\n' | "$@" signin 1234567 --password-stdin
  printf 'demo\n' | "$@" signin 5550000002 --password-stdin

  title "A web-form account: login 1234567 (check)"
  printf 'secret\n' | "$@" check 1234567 --password-stdin

  title "A card account of realm 2: login 5550000002 (check)"
  printf 'demo\n' | "$@" check 5550000002 --password-stdin

  title "A wrong password (check, --json)"
  printf 'wrong\n' | "$@" --json check 1234567 --password-stdin || true

  title "Every account of a file at once (check-all; one login fails, one balance is below 10)"
  "$@" check-all --min-balance 10 "$accounts" || true

  title "The same for node_exporter's textfile collector (check-all --prometheus)"
  "$@" check-all --prometheus "$accounts" || true
}

# An accounts file as a subscriber keeps one: LOGIN<TAB>PASSWORD, the
# owner's alone.
accounts="$VORN_SIM_DIR/accounts"
(umask 077 && printf '# the family\n1234567\tsecret\n5550000002\tdemo\nload0002\tpw0002\nload0900\twrong\n' >"$accounts")

printf '\n#### vorn-host.exe and vorn.dll under Wine (in Russian: scripts/wine-run runs it in ru_RU.UTF-8)\n'
tour "$root/scripts/wine-run" "$host"

printf '\n#### vorn and libvorn.so.1, native\n'
tour "$native"

# The native vorn's balance history: the README's daily crontab line for a
# week of simulated days (faketime), each in a namespace of its own whose
# simulator's falling accounts answer that day's balance, then vorn history.
printf '\n#### A week of the daily crontab line, then the history and its forecast\n'
sh "$root/scripts/history-week.sh"
