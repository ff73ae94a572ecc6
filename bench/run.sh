#!/bin/sh
# make bench: the benchmarks on generated catalogues, then the whole-process
# comparison. Usage: sh bench/run.sh [BUILD-DIRECTORY]   (default build-bench)
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root/$build/bin ;;
esac

"$bin/dlrbench"
echo
sh "$root/bench/compare.sh" "$build"
