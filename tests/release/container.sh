# Boots Debian's systemd as PID 1 of a container whose root is a throwaway
# overlay of this machine's /, with systemd-nspawn; sourced by the tests
# that need a real systemd (tests/release/service_inside.sh). The caller
# runs in a private mount namespace (unshare -m --propagation private) as
# root, and calls container_stop on every way out (a trap).
#
#   container_prepare WORK NAME  the overlay at WORK/root (the upper folder
#                                on a tmpfs over WORK), the machine's
#                                enabled units masked in it but the node
#                                exporter, a new machine ID; $root names it
#   container_boot               boots it (in cgroups named NAME), waits
#                                until systemd is up; false when it does not
#                                boot, with the reason in $container_error
#   in_container CMD...          runs CMD inside, as root, in a clean
#                                environment
#   container_stop               powers it off, removes the cgroups and
#                                unmounts the overlay and the tmpfs
#
# The container has only lo (--private-network): whatever it talks to runs
# inside it. --register=no --keep-unit: there is no systemd on the host to
# register with; --console=read-only: with a passive console the container
# hangs writing to it; the unified hierarchy and a BPF system-call filter:
# without them IPAddressDeny= and the device filters are silently ignored.
# The machine's enabled units that a fresh Debian would not start (servers,
# apt's timers) are masked; the host's /run/systemd gets a tmpfs, since
# nspawn would leave /run/systemd/nspawn behind on disk.

container_prepare() {
  container_work=$1 container_name=$2
  mount -t tmpfs -o mode=0755 tmpfs "$container_work"
  mkdir "$container_work/up" "$container_work/wk" "$container_work/root"
  root=$container_work/root
  mount -t overlay overlay -o "lowerdir=/,upperdir=$container_work/up,workdir=$container_work/wk" \
    "$root"
  # nspawn writes /run/systemd/nspawn on the host side; /run is disk here.
  mkdir -p /run/systemd
  mount -t tmpfs tmpfs /run/systemd
  systemctl --root="$root" list-unit-files --state=enabled --no-legend |
    awk '$1 !~ /\.target$/ && $1 != "prometheus-node-exporter.service" { print $1 }' |
    xargs -r systemctl --root="$root" mask >/dev/null 2>&1
  systemd-id128 new >"$root/etc/machine-id"
  container_pid="" container_pid1="" container_error=""
}

container_boot() {
  for hierarchy in unified systemd; do
    mkdir -p "/sys/fs/cgroup/$hierarchy/$container_name"
    echo $$ >"/sys/fs/cgroup/$hierarchy/$container_name/cgroup.procs"
  done
  SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn -q -b -D "$root" -M "$container_name" \
    --register=no --keep-unit --private-network --system-call-filter=bpf \
    --console=read-only </dev/null >"$container_work/console.log" 2>&1 &
  container_pid=$!
  # PID 1 inside: the child of nspawn whose command is systemd.
  tries=0
  while [ -z "$container_pid1" ]; do
    for child in $(cat /proc/"$container_pid"/task/*/children 2>/dev/null); do
      [ "$(cat /proc/"$child"/comm 2>/dev/null)" = systemd ] && container_pid1=$child
    done
    [ -n "$container_pid1" ] && break
    tries=$((tries + 1))
    if ! kill -0 "$container_pid" 2>/dev/null || [ "$tries" -gt 300 ]; then
      container_error="systemd-nspawn did not start systemd: $(tail -5 "$container_work/console.log")"
      return 1
    fi
    sleep 0.1
  done
  tries=0
  until [ -S "/proc/$container_pid1/root/run/systemd/private" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
      container_error="systemd inside made no /run/systemd/private within 30 s"
      return 1
    fi
    sleep 0.1
  done
  state=$(in_container timeout 60 systemctl is-system-running --wait 2>&1) || true
  case "$state" in
    running) return 0 ;;
    degraded)
      echo "container: degraded; failed units: $(in_container systemctl --failed --no-legend | tr '\n' ' ')"
      return 0 ;;
  esac
  container_error="systemd inside is $state"
  return 1
}

in_container() {
  nsenter -t "$container_pid1" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LC_ALL=C.UTF-8 "$@"
}

container_stop() {
  # Safe under set -e: every step may find its work done already.
  if [ -n "$container_pid" ]; then
    [ -z "$container_pid1" ] || kill -s RTMIN+4 "$container_pid1" 2>/dev/null || true
    tries=0
    while kill -0 "$container_pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -9 "$container_pid" 2>/dev/null || true
    wait "$container_pid" 2>/dev/null || true
  fi
  container_pid=""
  # The folders that nspawn and the container's systemd made inside go
  # first, deepest first.
  for hierarchy in unified systemd; do
    [ -d "/sys/fs/cgroup/$hierarchy/$container_name" ] || continue
    echo $$ >"/sys/fs/cgroup/$hierarchy/cgroup.procs" || true
    find "/sys/fs/cgroup/$hierarchy/$container_name" -depth -type d -exec rmdir {} + 2>/dev/null ||
      true
  done
  umount -l "$root" 2>/dev/null || true
  umount -l "$container_work" 2>/dev/null || true
  umount -l /run/systemd 2>/dev/null || true
}
