#!/bin/sh
# The second half of tests/release/deb_install.sh, in its private mount
# and network namespaces: mounts the overlay of / over WORK/merged (the upper folder on
# a tmpfs of its own), chroots into it and installs, uses and purges the
# packages of WORK/debs there.
#
# Usage: deb_install_inside.sh WORK VERSION ARCH
set -eu
work=$1 version=$2 arch=$3
mount --make-rprivate /
mkdir "$work/layers" "$work/merged"
mount -t tmpfs tmpfs "$work/layers"
mkdir "$work/layers/upper" "$work/layers/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/layers/upper,workdir=$work/layers/work" \
  "$work/merged"
root=$work/merged
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
cp -r "$work/debs" "$root/tmp/debs"
chmod -R a+rX "$root/tmp/debs"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

debs=""
for package in libvorn1 libvorn-dev vorn; do
  debs="$debs /tmp/debs/${package}_${version}_$arch.deb"
done
# shellcheck disable=SC2086
if ! in_root apt-get install -y $debs >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: apt-get install of the packages"
  exit 1
fi
echo "installed: $(in_root dpkg-query -W -f '${Package} ${Version}, ' libvorn1 libvorn-dev vorn)"

info=$(in_root vorn --json info 2>&1) || true
case "$info" in
  *'"ok":true,"module":"'*/lib/*/libvorn.so.*) echo "vorn info: $info" ;;
  *) fail "vorn info: $info" ;;
esac
page=$(in_root env MANWIDTH=80 man vorn 2>&1) || true
case "$page" in
  *"check the balances of VORN internet and telephone accounts"*) echo "man vorn shows the page" ;;
  *) fail "man vorn: $(printf '%s' "$page" | head -5)" ;;
esac
# The packaged catalog, found by the installed vorn (the overlay's root
# has the ru_RU.UTF-8 locale of the machine).
said=$(in_root env LC_ALL=ru_RU.UTF-8 vorn nosuch 2>&1) || true
case "$said" in
  *"неизвестная команда «nosuch»"*) echo "vorn speaks Russian: $(printf '%s' "$said" | head -1)" ;;
  *) fail "vorn in ru_RU.UTF-8: $said" ;;
esac
# In a Russian locale, the Russian page (LANG alone, as a desktop sets it).
page=$(chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=ru_RU.UTF-8 MANWIDTH=80 \
  man vorn 2>&1) || true
case "$page" in
  *"проверка балансов учётных записей интернета и телефонии ВОРН"*)
    echo "man vorn in ru_RU.UTF-8 shows the Russian page" ;;
  *) fail "man vorn in ru_RU.UTF-8: $(printf '%s' "$page" | head -5)" ;;
esac
modversion=$(in_root pkg-config --modversion vorn 2>&1) || true
[ "$modversion" = "$version" ] || fail "pkg-config --modversion vorn: $modversion"
in_root systemd-analyze verify /lib/systemd/system/vorn.service /lib/systemd/system/vorn.timer ||
  fail "systemd-analyze verify on the installed units"
# The service's folder for vorn.prom, made by the package's sysusers.d and
# tmpfiles.d files: the group's to write, setgid; the node exporter's link
# leads to a file there from the start.
folder=$(chroot "$root" stat -c '%a %U %G' /var/lib/vorn-metrics 2>&1) || true
[ "$folder" = "2775 root vorn-metrics" ] || fail "/var/lib/vorn-metrics: $folder"
chroot "$root" test -f /var/lib/prometheus/node-exporter/vorn.prom ||
  fail "the link /var/lib/prometheus/node-exporter/vorn.prom leads to no file"
# Disabled until the administrator enables it: no link in any .wants folder.
wanted=$(chroot "$root" find /etc/systemd -name 'vorn.*')
[ -z "$wanted" ] || fail "the units are enabled after the install: $wanted"

# shellcheck disable=SC2086
in_root apt-get purge -y libvorn1 libvorn-dev vorn >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt-get purge"; }
left=$(in_root dpkg-query -W -f '${Package} ${Status}\n' libvorn1 libvorn-dev vorn 2>/dev/null |
  grep -v 'not-installed' || true)
[ -z "$left" ] || fail "dpkg still knows: $left"
# What the install and the purge left in the upper folder: a path that /
# itself lacks was added, a whiteout (a character device 0,0) stands for a
# file of / that was removed. Only apt's and dpkg's own records, caches and
# logs, and the mounted folders, may differ.
(cd "$work/layers/upper" && find . \( -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt \
  -o -path ./var/lib/dpkg -o -path ./tmp -o -path ./run -o -path ./dev -o -path ./proc \) -prune \
  -o ! -path . -print) | LC_ALL=C sort >"$work/upper"
: >"$work/left"
while IFS= read -r path; do
  if [ -c "$work/layers/upper/$path" ]; then
    [ -e "${path#.}" ] && echo "removed: ${path#.}" >>"$work/left"
  elif [ ! -e "${path#.}" ] && [ ! -L "${path#.}" ]; then
    echo "added: ${path#.}" >>"$work/left"
  fi
done <"$work/upper"
if [ -s "$work/left" ]; then
  cat "$work/left"
  fail "the install and purge left / different"
else
  echo "purged: nothing left behind, nothing of / removed ($(wc -l <"$work/upper") paths of the upper folder compared with /)"
fi
exit "$failed"
