#!/bin/sh
# make fuzz: in BUILD, a build tree configured with DLR_FUZZ and its target
# `fuzzers` built, writes the seed corpus and runs every fuzz target for
# SECONDS seconds, JOBS targets at a time. The targets are those the build
# tree lists in BUILD/fuzz/targets. The working corpus of each target grows
# in BUILD/corpus/<target> from run to run; an input that crashed, hung or
# tripped a sanitizer is copied into tests/corpus/<target>/, where make
# check replays it, and the run fails.
# Usage: fuzz/run.sh BUILD SECONDS JOBS
set -e
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-8}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/fuzz
if [ ! -f "$bin/targets" ] || [ ! -x "$bin/fuzzseeds" ]; then
  echo "fuzz/run.sh: $build is not a built fuzz tree (configure it with -DDLR_FUZZ=ON, build the target fuzzers)" >&2
  exit 2
fi
targets=$(cat "$bin/targets")

rm -rf "$build/seeds"
"$bin/fuzzseeds" "$root" "$build/seeds"

run() {
  t=$1
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$root/tests/corpus/$t"
  "$bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "$build/seeds/$t" "$root/tests/corpus/$t" \
    >"$build/$t.log" 2>&1 || true
}

running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=0
printf '%-12s %12s %8s %10s\n' target executions corpus bytes
for t in $targets; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -1)
  files=$(find "$build/corpus/$t" -type f | wc -l)
  bytes=$(du -sb "$build/corpus/$t" | cut -f1)
  printf '%-12s %12s %8s %10s\n' "$t" "${execs:-?}" "$files" "$bytes"
  for a in "$build/artifacts/$t"/*; do
    [ -f "$a" ] || continue
    cp "$a" "$root/tests/corpus/$t/"
    echo "$t: $(basename "$a") kept in tests/corpus/$t (log: $build/$t.log)"
    failed=1
  done
done
exit $failed
