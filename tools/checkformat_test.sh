#!/bin/sh
# checkformat.sh on a small tree written here (no git): a file out of the
# style is named and fails the check, --fix formats it and the check then
# passes; build trees are not read. Skipped (77) without clang-format 14.
# Usage: sh tools/checkformat_test.sh
set -u
check=$(cd "$(dirname "$0")" && pwd)/checkformat.sh
style=$(cd "$(dirname "$0")/.." && pwd)/.clang-format
. "$(dirname "$0")/../tests/support/shelltest.sh"
mkdir -p "$work/tree/a" "$work/tree/build/x"
cp "$style" "$work/tree/.clang-format"
printf 'int f(int x) { return x + 1; }\n' >"$work/tree/a/good.cc"
printf 'int   g( int x ){ return x+1; }\n' >"$work/tree/a/bad.h"
printf 'int   h( int x ){ return x+1; }\n' >"$work/tree/build/x/skipped.cc"

sh "$check" "$work/tree" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 77 ] && { cat "$work/err"; exit 77; }
[ "$status" = 1 ] || fail "an unformatted file ended the check with $status, not 1"
grep -q '^a/bad.h: not in the style' "$work/err" || fail "the unformatted file is not named"
grep -q 'good.cc\|skipped.cc' "$work/err" && fail "a formatted file or a build tree's file is named"

sh "$check" "$work/tree" --fix || fail "--fix failed"
[ "$(cat "$work/tree/a/bad.h")" = "int g(int x) { return x + 1; }" ] || fail "--fix did not format the file"
sh "$check" "$work/tree" 2>"$work/err" || { fail "the formatted tree fails the check"; cat "$work/err"; }
finish checkformat_test
