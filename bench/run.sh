#!/bin/sh
# make bench: the benchmarks on generated catalogues, then the whole-process
# comparison, each program against its peer.
# Usage: sh bench/run.sh [BUILD-DIRECTORY [PROGRAM...]]   (default build-bench;
# the programs as compare.sh takes them: join scan find list notes)
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
[ $# -gt 0 ] && shift
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root/$build/bin ;;
esac

"$bin/dlrbench"
echo
sh "$root/bench/compare.sh" "$build" "$@"
