#!/bin/sh
# checklayers.sh on small trees written here: a tree that keeps to its map
# passes; includes up and sideways, into and from folders off the map, are
# told with their file and line; HACKING.md's map comes before README.md's;
# build trees are not read; a tree without a map is an error.
# Usage: sh tools/checklayers_test.sh
set -u
check=$(cd "$(dirname "$0")" && pwd)/checklayers.sh
. "$(dirname "$0")/../tests/support/shelltest.sh"
# put FILE LINE...: writes the lines into FILE below the tree.
put() {
  f=$work/tree/$1
  shift
  mkdir -p "$(dirname "$f")"
  printf '%s\n' "$@" >"$f"
}
# expect STATUS [LINE...]: checklayers.sh on the tree ends with STATUS and
# prints exactly the lines (in any order) on standard output.
expect() {
  status=$1
  shift
  sh "$check" "$work/tree" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$status" ] || { fail "ended with $got, not $status"; cat "$work/out" "$work/err"; }
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; fi | LC_ALL=C sort >"$work/want"
  LC_ALL=C sort "$work/out" | diff "$work/want" - || fail "not the lines expected"
}

put README.md '# A project' '' 'Its layers:' '' '```layers' '# bottom first' 'base' \
  'left right/   # two folders of one layer' 'top' 'also *_test.cc top' '```' '' '```' 'not a map' '```'
put base/a.h '#pragma once' '#include "base/b.h"' '#include <vector>'
put base/b.h '#pragma once'
put left/l.h '#pragma once' '#include "base/a.h"'
put left/l.cc '#include "left/l.h"' '#  include "l.h"' '// #include "top/t.h" is no include'
put left/l_test.cc '#include "top/t.h"' '#include "left/l.h"'
put right/r.cc ' #include "base/a.h"'
put top/t.h '#pragma once' '#include "left/l.h"' '#include "right/r.h"'
put build-asan/gen.cc '#include "top/t.h"'
expect 0

# The planted includes: up, sideways, up from a file that is no unit test,
# into a folder the map does not name; and a file in such a folder.
put base/a.h '#pragma once' '#include "base/b.h"' '#include "left/l.h"'
put right/r.cc ' #include "base/a.h"' '#include "left/l.h"'
put left/l.cc '#include "left/l.h"' '#include "top/t.h"' '#include "vendor/v.h"'
put extra/e.cc '#include "base/a.h"'
expect 1 \
  'base/a.h:3: #include "left/l.h" points up, from base (layer 1) to left (layer 2)' \
  'right/r.cc:2: #include "left/l.h" points sideways, from right (layer 2) to left (layer 2)' \
  'left/l.cc:2: #include "top/t.h" points up, from left (layer 2) to top (layer 3)' \
  'left/l.cc:3: #include "vendor/v.h": its folder is not on the map in README.md' \
  'extra/e.cc: its folder is not on the map in README.md'
grep -q 'checklayers: includes that break the layers of README.md' "$work/err" || fail "no summary on standard error"

# HACKING.md's map holds when it has one: there base is above left.
put HACKING.md '```layers' 'left right top extra vendor' 'base' '```'
put left/l.cc '#include "left/l.h"'
expect 1 \
  'left/l.h:2: #include "base/a.h" points up, from left (layer 1) to base (layer 2)' \
  'right/r.cc:1: #include "base/a.h" points up, from right (layer 1) to base (layer 2)' \
  'right/r.cc:2: #include "left/l.h" points sideways, from right (layer 1) to left (layer 1)' \
  'extra/e.cc:1: #include "base/a.h" points up, from extra (layer 1) to base (layer 2)' \
  'top/t.h:2: #include "left/l.h" points sideways, from top (layer 1) to left (layer 1)' \
  'top/t.h:3: #include "right/r.h" points sideways, from top (layer 1) to right (layer 1)' \
  'left/l_test.cc:1: #include "top/t.h" points sideways, from left (layer 1) to top (layer 1)'

# No map at all.
rm "$work/tree/README.md" "$work/tree/HACKING.md"
expect 2

finish checklayers_test
