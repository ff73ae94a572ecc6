# The common part of the shell tests, sourced by them: a scratch folder
# $work, removed on every way out; fail MESSAGE, which tells a failed check
# and counts it in $failures; finish NAME, which ends the test by the count.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures checks failed"
    exit 1
  fi
  echo "$1: all passed"
}
