#!/bin/sh
# scripts/history-week.sh: a week of the README's daily crontab line in
# simulated time, then `vorn history` and its chart, as a new user would
# see them.
#
# Each day at 7:30 (UTC, Debian's faketime) a private namespace of its own
# (scripts/netns-run) starts the simulator, whose falling accounts answer
# that day's balance, and runs the crontab line as cron would: what it
# prints is what cron would mail. The history is a new one in a temporary
# $XDG_DATA_HOME. Settings (environment): WEEK_START (2027-01-04),
# WEEK_DAYS (7), VORN (build/linux/vorn), WEEK_CHART (the chart that
# `vorn history --svg` draws: build/demo/history-week.svg).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
vorn=${VORN:-$root/build/linux/vorn}
start=${WEEK_START:-2027-01-04}
days=${WEEK_DAYS:-7}
chart=${WEEK_CHART:-$root/build/demo/history-week.svg}
[ -x "$vorn" ] || { echo "history-week: $vorn is missing; run make linux first" >&2; exit 1; }
command -v faketime >/dev/null || { echo "history-week: faketime is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-week.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$vorn" "$work/bin/vorn"
ln -s "$(dirname "$vorn")/libvorn.so.1" "$work/bin/libvorn.so.1"
export XDG_DATA_HOME="$work/share"
A="$work/vorn-accounts"
(umask 077 && printf 'fall0002\tpw0002\nfall0005\tpw0005\nfall0008\tpw0008\nload0150\tpw0150\n' >"$A")

# The daily crontab of README.md, as cron runs its command (sh -c, with the
# crontab's variables), with this run's accounts file and vorn.
command=$(sed -n 's/^    30 7 \* \* \* //p' "$root/README.md")
options=$(sed -n 's/^    O=//p' "$root/README.md")
[ -n "$command" ] && [ -n "$options" ] ||
  { echo "history-week: README.md has no daily crontab line" >&2; exit 1; }
echo "crontab (README.md's):"
printf '    PATH=%s\n    A=%s\n    O=%s\n    30 7 * * * %s\n' "$work/bin:/usr/bin:/bin" "$A" \
  "$options" "$command"

day=0
while [ "$day" -lt "$days" ]; do
  date=$(date -u -d "$start + $day days" +%F)
  echo
  echo "== $date 07:30 UTC, cron runs the line; what it prints (cron's mail):"
  # A namespace of its own, with a simulator that lives on this day's clock.
  env -u VORN_NETNS_ACTIVE -u VORN_SIM_CONTROL TZ=UTC faketime "$date 07:30:00" \
    "$root/scripts/netns-run" env PATH="$work/bin:/usr/bin:/bin" A="$A" \
    O="$options" sh -c "$command" 2>&1 |
    grep -v -e '^netns-run:' -e '^vorn_sim:' || true
  day=$((day + 1))
done

last=$(date -u -d "$start + $((days - 1)) days" +%F)
echo
echo "== $last 08:00 UTC: vorn history --svg $chart"
mkdir -p "$(dirname "$chart")"
TZ=UTC faketime "$last 08:00:00" "$work/bin/vorn" history --svg "$chart"
echo "(the chart: $chart; open it in a browser)"
