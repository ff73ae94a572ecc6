#!/bin/sh
# checkformat.sh ROOT [--fix]: the C and C++ files of the tree at ROOT
# (those git tracks, else every .cc, .h and .c outside the build trees) in
# the style of its .clang-format. Without --fix it names each file that
# clang-format would change and fails; with --fix it formats them. The
# tree is formatted by clang-format 14: another version may lay out the
# same code otherwise, so with none or another the check is skipped
# (status 77, which ctest reports as skipped) and --fix refuses.
set -u
root=${1:?usage: checkformat.sh ROOT [--fix]}
fix=${2:-}
want=14
cd "$root" || exit 2

tool=
for c in clang-format-$want clang-format; do
  if command -v "$c" >/dev/null 2>&1; then
    v=$("$c" --version 2>/dev/null | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p')
    if [ "$v" = "$want" ]; then tool=$c; break; fi
  fi
done
if [ -z "$tool" ]; then
  echo "checkformat: clang-format $want is not installed; the style is not checked" >&2
  [ "$fix" = --fix ] && exit 2
  exit 77
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cc' '*.h' '*.c')
else
  files=$(find . \( -name 'build*' -o -name demo -o -name .git \) -prune -o \
    -type f \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort)
fi

if [ "$fix" = --fix ]; then
  # shellcheck disable=SC2086 # the names hold no blanks
  printf '%s\n' $files | xargs "$tool" -i
  exit
fi

# One run over every file; each file out of the style is told by its
# first difference ("FILE:LINE:COL: error: code should be clang-formatted").
# shellcheck disable=SC2086 # the names hold no blanks
out=$(printf '%s\n' $files | xargs "$tool" --dry-run --Werror 2>&1)
status=$?
bad=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | uniq)
for f in $bad; do
  echo "$f: not in the style of .clang-format (make format formats the tree)" >&2
done
if [ "$status" -ne 0 ] && [ -z "$bad" ]; then
  # clang-format failed for another reason (a damaged .clang-format, a file it cannot read)
  printf '%s\n' "$out" >&2
  exit 1
fi
[ -z "$bad" ]
