#!/bin/sh
# Runs every libFuzzer target of a VORN_FUZZ build for the given seconds,
# one after another, each on its seed corpus and regressions. New inputs go
# to BUILD/corpus/TARGET (the repository's corpus is only read), crashing
# inputs to BUILD/artifacts/TARGET/, the output to BUILD/logs/TARGET.log.
# Usage: sh fuzz/run.sh BUILD SECONDS [TARGET...]
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-response_text webform_query card_query soap_request}

failed=""
for target in $targets; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
  dirs="$build/corpus/$target $here/corpus/$target"
  [ -d "$here/regressions/$target" ] && dirs="$dirs $here/regressions/$target"
  echo "fuzzing $target for $seconds s (log: $build/logs/$target.log)"
  # shellcheck disable=SC2086
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target/" $dirs \
      >"$build/logs/$target.log" 2>&1; then
    failed="$failed $target"
    tail -n 30 "$build/logs/$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/logs/$target.log" || true
done

if [ -n "$failed" ]; then
  echo "findings in:$failed (inputs in $build/artifacts/)" >&2
  exit 1
fi
