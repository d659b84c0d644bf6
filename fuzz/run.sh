#!/bin/sh
# Runs every libFuzzer target of a VORN_FUZZ build for the given seconds,
# each on its seed corpus and regressions; FUZZ_JOBS targets at a time
# (default: as many as the machine has processors, so that on most
# machines all run at once). New inputs go to BUILD/corpus/TARGET (the
# repository's corpus is only read), crashing inputs to
# BUILD/artifacts/TARGET/, the output to BUILD/logs/TARGET.log.
# Usage: sh fuzz/run.sh BUILD SECONDS [TARGET...]
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-response_text webform_query card_query soap_request code_pages response_head}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}

# One target in the background; its exit status goes to BUILD/logs/TARGET.rc.
start() {
  target=$1
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
  dirs="$build/corpus/$target $here/corpus/$target"
  [ -d "$here/regressions/$target" ] && dirs="$dirs $here/regressions/$target"
  echo "fuzzing $target for $seconds s (log: $build/logs/$target.log)"
  # shellcheck disable=SC2086
  ( rc=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target/" $dirs \
      >"$build/logs/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$build/logs/$target.rc" ) &
}

running=0
for target in $targets; do
  rm -f "$build/logs/$target.rc"
  start "$target"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=""
for target in $targets; do
  if [ "$(cat "$build/logs/$target.rc" 2>/dev/null || echo 1)" != 0 ]; then
    failed="$failed $target"
    echo "---- $target: finding or failure" >&2
    tail -n 30 "$build/logs/$target.log" >&2
  fi
  printf '%s: ' "$target"
  grep -E '^stat::number_of_executed_units' "$build/logs/$target.log" || echo "no stats"
done

if [ -n "$failed" ]; then
  echo "findings in:$failed (inputs in $build/artifacts/)" >&2
  exit 1
fi
