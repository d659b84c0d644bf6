#!/bin/sh
# Installs what the build and the tests need on Debian 12, when missing.
# Run as root it uses apt-get; otherwise it only reports what is missing.
set -eu

need=""
have() { command -v "$1" >/dev/null 2>&1; }
pkg_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

have i686-w64-mingw32-g++ || need="$need g++-mingw-w64-i686"
have wine || need="$need wine"
pkg_installed wine32:i386 || need="$need wine32:i386"
have cmake || need="$need cmake"
have g++ || need="$need g++"
have make || need="$need make"
have python3 || need="$need python3"
have openssl || need="$need openssl"
have unshare && have setpriv || need="$need util-linux"  # setpriv: the history read as nobody
have ip || need="$need iproute2"
have curl || need="$need curl"
[ -f /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/openssl/md5.h ] || need="$need libssl-dev"
# libvorn.so's internet client: libcurl built with OpenSSL (also the native
# end-to-end tests' control client); nlohmann/json, with which the hosts
# write their JSON and the end-to-end tests of both builds read the
# simulator's (header-only, so the cross-compiler uses it too).
pkg_installed libcurl4-openssl-dev || need="$need libcurl4-openssl-dev"
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
# The XML parser with which the soap_request and card_query fuzz targets read
# envelopes.
[ -f /usr/include/libxml2/libxml/parser.h ] || need="$need libxml2-dev"
pkg_installed locales || need="$need locales"
# The hosts' translations (po/): msgfmt compiles each catalog at build time;
# xgettext, msgmerge and msgcmp keep the template and the catalogs whole
# (scripts/update-po.sh); python3's gettext reads a compiled catalog for
# the Windows build (scripts/catalog-source.py).
have msgfmt && have xgettext && have msgmerge && have msgcmp || need="$need gettext"
# The check-all tests read its Prometheus output with the client library's
# own parser.
pkg_installed python3-prometheus-client || need="$need python3-prometheus-client"
# The history chart's tests: headless Chromium draws the SVG, Pillow reads
# the PNG; DejaVu Sans, the chart's font, has Cyrillic glyphs.
have chromium || need="$need chromium"
pkg_installed python3-pil || need="$need python3-pil"
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need="$need fonts-dejavu-core"
# The native vorn's balance history: libsqlite3 to build it; its tests lint
# the run-out gauge with promtool (Debian ships it with prometheus), and the
# demo records a week in simulated time with faketime.
[ -f /usr/include/sqlite3.h ] || need="$need libsqlite3-dev"
have promtool || need="$need prometheus"
have faketime || need="$need faketime"
# The shipped alerting rules: promtool checks and unit-tests them; a test
# runs them over what Debian's node_exporter reads from vorn's file, and
# reads their names with python3-yaml. The test starts node_exporter in a
# namespace of its own; on a machine booted with systemd, apt also starts
# the package's service, as it does prometheus' own.
have prometheus-node-exporter || need="$need prometheus-node-exporter"
pkg_installed python3-yaml || need="$need python3-yaml"
# The check-all tests watch --output sync its folder with strace.
have strace || need="$need strace"
# The native vorn's passwords in the Secret Service: libsecret to build it;
# its tests run a gnome-keyring-daemon of their own on a private session bus
# (dbus-run-session, dbus-send), look its entries up with secret-tool, and
# run the host as another user (setpriv) and the password commands under
# flock (util-linux).
[ -f /usr/include/libsecret-1/libsecret/secret.h ] || need="$need libsecret-1-dev"
have gnome-keyring-daemon || need="$need gnome-keyring"
have secret-tool || need="$need libsecret-tools"
have dbus-run-session || need="$need dbus-daemon"
have dbus-send || need="$need dbus-bin"
have setpriv || need="$need util-linux"
have flock || need="$need util-linux"
# The release: the manual page checked with man (groff formats it), the
# packages made with tar, gzip and Python's zipfile.
have man || need="$need man-db"
have groff || need="$need groff-base"
have tar || need="$need tar"
have gzip || need="$need gzip"
have git || need="$need git"
# vorn's bash completion is tested with bash-completion's own functions.
[ -f /usr/share/bash-completion/bash_completion ] || need="$need bash-completion"
# The release's checks: the manual page linted with mandoc, the hardening of
# the Linux binaries with hardening-check (devscripts), the PE headers read
# with pefile, the units verified with systemd-analyze; vorn.pc read with
# pkg-config; the Debian packages made with debhelper and dpkg-buildpackage
# and checked with lintian.
have mandoc || need="$need mandoc"
have hardening-check || need="$need devscripts"
pkg_installed python3-pefile || need="$need python3-pefile"
have systemd-analyze || need="$need systemd"
have pkg-config || need="$need pkg-config"
have dh || need="$need debhelper"
have dpkg-buildpackage || need="$need dpkg-dev"
have lintian || need="$need lintian"
# The source package is built in a clean Debian root that debootstrap
# makes; the packaged service runs under a real systemd booted in a
# container (systemd-nspawn), where the node exporter reads its file.
have debootstrap || need="$need debootstrap"
have systemd-nspawn || need="$need systemd-container"
have prometheus-node-exporter || need="$need prometheus-node-exporter"
# The fuzz targets' input splitter and libFuzzer itself; the replay of the
# corpora in make test needs the header.
ls /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h >/dev/null 2>&1 ||
  need="$need libclang-rt-14-dev"
if [ "${VORN_WITH_CLANG:-0}" = 1 ]; then
  have clang++ || need="$need clang"
fi

if [ -n "$need" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages:$need (run as root to install them)" >&2
    exit 1
  fi
  echo "installing:$need"
  case "$need" in *":i386"*)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $need
fi

# Wine's ANSI code page follows the locale: ru_RU.UTF-8 gives 1251; the
# native vorn speaks Russian in it (glibc takes no LC_MESSAGES that is not
# there).
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing locale ru_RU.UTF-8 (run as root to generate it)" >&2
    exit 1
  fi
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
