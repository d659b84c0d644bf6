#!/bin/sh
# bench/run.sh: the benchmark behind `make bench`.
#
# Runs the one bench program (bench/vorn-bench.cpp) of both builds, step by
# step side by side in one run: vorn-bench.exe with vorn.dll under Wine, and
# the native vorn-bench with libvorn.so.1; beside them the curl floor
# (bench/curl_floor.py) and the simulator's own capacity with curl
# (bench/sim_capacity.py), and the native vorn's balance history at scale
# (bench/history_scale.py), all against the provider simulator inside a
# private network namespace (scripts/netns-run), with a delay before every
# reply standing for a real link. It collects their lines in one results
# file, each marked build=wine or build=native (the curl lines by the build
# whose module's requests they repeat), and turns that into
# docs/performance.md (bench/report.py), whose table it also prints.
#
# Settings (environment):
#   BENCH_BUILD     the Windows build directory    (build/windows)
#   BENCH_LINUX_BUILD  the Linux build directory   (build/linux)
#   BENCH_DELAY_MS  delay before every reply, ms   (20)
#   BENCH_RUNS      checks per latency median      (20)
#   BENCH_SECONDS   seconds per throughput step    (4)
#   BENCH_THREADS   throughput thread counts       (1 4 16 64)
#   BENCH_CPU_CHECKS  checks for the CPU time      (1000)
#   BENCH_OUT       the report                     (docs/performance.md)
#   BENCH_RESULTS   the raw lines it is made from  (build/bench/results.txt)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${VORN_NETNS_ACTIVE:-}" ]; then
  exec "$root/scripts/netns-run" sh "$root/bench/run.sh" "$@"
fi

build=$(cd "$root/${BENCH_BUILD:-build/windows}" && pwd)
linux_build=$(cd "$root/${BENCH_LINUX_BUILD:-build/linux}" && pwd)
delay=${BENCH_DELAY_MS:-20}
runs=${BENCH_RUNS:-20}
seconds=${BENCH_SECONDS:-4}
threads=${BENCH_THREADS:-1 4 16 64}
cpu_checks=${BENCH_CPU_CHECKS:-1000}
out=${BENCH_OUT:-$root/docs/performance.md}
kinds="web realm0 realm1 realm2 realm3"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Kept after the run: bench/report.py RESULTS rewrites the report from it.
results=${BENCH_RESULTS:-$root/build/bench/results.txt}
mkdir -p "$(dirname "$results")"

say() { echo "bench: $*" >&2; }
control() { curl -sf --noproxy '*' -X "$1" "$VORN_SIM_CONTROL$2" >/dev/null; }
bench() { "$root/scripts/wine-run" "$build/vorn-bench.exe" "$@"; }
native() { "$linux_build/vorn-bench" "$@"; }
# vorn-bench with the CPU time of every process in the namespace per phase
phased() { python3 "$root/bench/cpu_phases.py" "$root/scripts/wine-run" "$build/vorn-bench.exe" "$@"; }
native_phased() { python3 "$root/bench/cpu_phases.py" "$linux_build/vorn-bench" "$@"; }
# The build that the next steps' lines belong to: wine or native.
tag=wine
mark() { tag=$1; }
# Runs one step and keeps its lines for the report, marked with the build,
# showing them on stderr. A step that fails is run once more; if it fails
# again, the report says so.
step() {
  for try in 1 2; do
    if "$@" >"$work/step.out"; then
      sed "/^phase /!s/\$/ build=$tag/" "$work/step.out" >>"$results"
      grep -v '^phase ' "$work/step.out" | sed "s/^/[$tag] /" >&2 || true
      return 0
    fi
    say "failed (try $try): $*"
  done
  echo "failed step=$(echo "$*" | sed "s|$root/||g; s| |_|g") build=$tag" >>"$results"
}

[ -f "$build/vorn-bench.exe" ] && [ -f "$build/vorn.dll" ] ||
  { echo "bench: $build has no vorn-bench.exe and vorn.dll; run make windows" >&2; exit 2; }
[ -f "$linux_build/vorn-bench" ] && [ -f "$linux_build/libvorn.so.1" ] ||
  { echo "bench: $linux_build has no vorn-bench and libvorn.so.1; run make linux" >&2; exit 2; }

machine() {
  echo "machine.cpu $(sed -n 's/^model name[^:]*: *//p' /proc/cpuinfo | head -n 1)"
  echo "machine.cores $(nproc)"
  echo "machine.kernel $(uname -sr)"
  echo "machine.wine $(wine --version 2>/dev/null || echo unknown)"
  echo "machine.curl $(curl --version | head -n 1 | cut -d' ' -f1-2,5)"
  echo "machine.python $(python3 --version 2>&1)"
  echo "machine.date $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine.load_before $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "setting delay_ms=$delay runs=$runs seconds=$seconds cpu_checks=$cpu_checks threads=$(echo "$threads" | tr ' ' ,)"
}
machine >"$results"

control POST "/delay?ms=$delay"
# One wineserver for the whole run: a program started while the previous
# one's server is shutting down can lose it ("wine client error").
wineserver -p >/dev/null 2>&1 || true

# The namespace's hashed certificate folder (the system's roots and the test
# CA): the trust store of libvorn.so.1, libcurl's default folder; and the
# whole CA bundle inside it, Wine's trust store, libcurl's default bundle.
folder=/etc/ssl/certs
bundle=$folder/ca-certificates.crt
# curl_floor.py KIND BUILD SHAPE [TRUST...]: curl repeating the requests of
# the last check of that build's module (TRUST: --cacert FILE or --capath DIR)
floor() {
  floor_log="$work/log-$2-$1.json" floor_kind=$1 floor_shape=$3
  shift 3
  step python3 "$root/bench/curl_floor.py" --log "$floor_log" --kind "$floor_kind" \
    --runs "$runs" --shape "$floor_shape" "$@"
}

say "connections and TLS handshakes per check"
for kind in $kinds; do
  mark wine; step bench connections "$kind"
  mark native; step native connections "$kind"
done

say "latency: the module, pooled and on new sockets, and the curl floor"
for kind in $kinds; do
  mark wine
  step bench latency "$kind" "$runs" pooled
  step bench latency "$kind" "$runs" fresh
  # The last fresh check's requests are the curl floor's templates.
  curl -sf --noproxy '*' "$VORN_SIM_CONTROL/stats" >"$work/log-wine-$kind.json"
  floor "$kind" wine perphase
  floor "$kind" wine shared
  # Every native check opens its own connections, so the listener is not
  # restarted before each one (which costs the next connection time, and
  # which curl does not pay).
  mark native
  step native latency "$kind" "$runs" pooled
  curl -sf --noproxy '*' "$VORN_SIM_CONTROL/stats" >"$work/log-native-$kind.json"
  # curl with the module's own trust store, and with the test CA alone
  floor "$kind" native perphase --capath "$folder"
  floor "$kind" native shared --capath "$folder"
  floor "$kind" native shared
done
# Wine's curl verifying against the whole bundle, for comparison
mark wine
step python3 "$root/bench/curl_floor.py" --log "$work/log-wine-realm0.json" --kind realm0 \
  --runs 5 --shape shared --cacert "$bundle"

say "throughput: ${seconds}s per step, threads $threads"
mark wine
for kind in web card wininet-web wininet-web-nocookies; do
  # shellcheck disable=SC2086
  step phased throughput "$kind" "$seconds" $threads
done
mark native
for kind in web card curl-web; do
  # shellcheck disable=SC2086
  step native_phased throughput "$kind" "$seconds" $threads
done

# what the simulator answers without a module, for comparison: on kept-alive
# connections, and on a new connection per request (as libvorn.so.1's checks)
mark wine
for service in web cards; do
  for connections in kept new; do
    step python3 "$root/bench/sim_capacity.py" --service "$service" --requests 2000 \
      --parallel 64 --connections "$connections"
  done
done

say "footprint"
echo "dll size=$(stat -c %s "$build/vorn.dll")" >>"$results"
i686-w64-mingw32-objdump -p "$build/vorn.dll" | awk '
  /DLL Name:/ { if (dll) print "import " dll " " names; dll = $3; names = ""; next }
  dll && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { names = names (names ? "," : "") $3 }
  /^$/ && dll && names { print "import " dll " " names; dll = ""; names = "" }
  END { if (dll) print "import " dll " " names }' >>"$results"
for _ in 1 2 3 4 5; do step bench load; done
mark native
echo "lib size=$(stat -L -c %s "$linux_build/libvorn.so.1") build=native" >>"$results"
python3 "$root/bench/elf_imports.py" "$linux_build/libvorn.so.1" |
  sed 's/$/ build=native/' >>"$results"
for _ in 1 2 3 4 5; do step native load; done
control POST "/delay?ms=0"
for kind in web card; do
  mark wine
  step phased cpu "$kind" "$cpu_checks"
  step bench heap "$kind" 100
  mark native
  step native_phased cpu "$kind" "$cpu_checks"
done
say "balance history at scale"
mark native
step python3 "$root/bench/history_scale.py" --vorn "$linux_build/vorn" \
  --markdown "$(dirname "$results")/history-scale.md"
control POST "/delay?ms=$delay"

echo "machine.load_after $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results"
mkdir -p "$(dirname "$out")"
python3 "$root/bench/report.py" "$results" >"$out"
python3 "$root/bench/report.py" --table "$results"
say "wrote $out"
