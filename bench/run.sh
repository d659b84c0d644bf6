#!/bin/sh
# bench/run.sh: the benchmark behind `make bench`.
#
# Runs vorn-bench.exe (bench/vorn-bench.cpp) under Wine, the curl floor
# (bench/curl_floor.py) and the simulator's own capacity with curl
# (bench/sim_capacity.py) against the provider simulator inside a private
# network namespace (scripts/netns-run), with a delay before every reply
# standing for a real link, collects their lines in one results file, and
# turns that into docs/performance.md (bench/report.py), whose table it
# also prints.
#
# Settings (environment):
#   BENCH_BUILD     the Windows build directory    (build/windows)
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
# vorn-bench with the CPU time of every process in the namespace per phase
phased() { python3 "$root/bench/cpu_phases.py" "$root/scripts/wine-run" "$build/vorn-bench.exe" "$@"; }
# Runs one step and keeps its lines for the report, showing them on stderr.
# A step that fails is run once more; if it fails again, the report says so.
step() {
  for try in 1 2; do
    if "$@" >"$work/step.out"; then
      cat "$work/step.out" >>"$results"
      grep -v '^phase ' "$work/step.out" >&2 || true
      return 0
    fi
    say "failed (try $try): $*"
  done
  echo "failed step=$(echo "$*" | sed "s|$root/||g; s| |_|g")" >>"$results"
}

[ -f "$build/vorn-bench.exe" ] && [ -f "$build/vorn.dll" ] ||
  { echo "bench: $build has no vorn-bench.exe and vorn.dll; run make windows" >&2; exit 2; }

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

say "connections and TLS handshakes per check"
for kind in $kinds; do step bench connections "$kind"; done

say "latency: the module, pooled and on new sockets, and the curl floor"
for kind in $kinds; do
  step bench latency "$kind" "$runs" pooled
  step bench latency "$kind" "$runs" fresh
  # The last fresh check's requests are the curl floor's templates.
  curl -sf --noproxy '*' "$VORN_SIM_CONTROL/stats" >"$work/log-$kind.json"
  for shape in perphase shared; do
    step python3 "$root/bench/curl_floor.py" --log "$work/log-$kind.json" --kind "$kind" \
      --runs "$runs" --shape "$shape"
  done
done
# curl verifying against the namespace's whole CA bundle, for comparison
step python3 "$root/bench/curl_floor.py" --log "$work/log-realm0.json" --kind realm0 --runs 5 \
  --shape shared --cacert /etc/ssl/certs/ca-certificates.crt

say "throughput: ${seconds}s per step, threads $threads"
for kind in web card wininet-web wininet-web-nocookies; do
  # shellcheck disable=SC2086
  step phased throughput "$kind" "$seconds" $threads
done

# what the simulator answers without Wine, for comparison
for service in web cards; do
  step python3 "$root/bench/sim_capacity.py" --service "$service" --requests 2000 --parallel 64
done

say "footprint"
echo "dll size=$(stat -c %s "$build/vorn.dll")" >>"$results"
i686-w64-mingw32-objdump -p "$build/vorn.dll" | awk '
  /DLL Name:/ { if (dll) print "import " dll " " names; dll = $3; names = ""; next }
  dll && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { names = names (names ? "," : "") $3 }
  /^$/ && dll && names { print "import " dll " " names; dll = ""; names = "" }
  END { if (dll) print "import " dll " " names }' >>"$results"
for _ in 1 2 3 4 5; do step bench load; done
control POST "/delay?ms=0"
for kind in web card; do
  step phased cpu "$kind" "$cpu_checks"
  step bench heap "$kind" 100
done
control POST "/delay?ms=$delay"

echo "machine.load_after $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results"
mkdir -p "$(dirname "$out")"
python3 "$root/bench/report.py" "$results" >"$out"
python3 "$root/bench/report.py" --table "$results"
say "wrote $out"
