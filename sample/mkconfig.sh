#!/bin/sh
# The sample's configuration file, written by DLRLIST itself through its
# dialog: the defaults, with information extracted from .ARC files (the
# sample's disks were catalogued so, and DLRSCAN lists members by it) and
# duplicate file names flagged.
# Usage: sh sample/mkconfig.sh DLRLIST OUTPUT
set -e
dlrlist=$1
out=$2
if [ $# -ne 2 ] || [ ! -x "$dlrlist" ]; then
  echo "usage: mkconfig.sh DLRLIST OUTPUT" >&2
  exit 2
fi
case $dlrlist in /*) ;; *) dlrlist=$PWD/$dlrlist ;; esac
case $out in /*) ;; *) out=$PWD/$out ;; esac

# The names the program would take from the environment are the sample's own.
unset DLRICNF DLRIDIR DLRPRINT DLRREADY DLRPRN
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# With no configuration file yet DLRLIST says so (a key) and shows the
# defaults; the answers below walk once through the questions, keeping every
# default but the .ARC switch and the duplicate-name flag, and save under
# the default name; Ctrl-Q then ends the program.
keep() {
  i=0
  while [ "$i" -lt "$1" ]; do printf '\r'; i=$((i + 1)); done
}
answers() {
  printf ' '   # "Configuration file ... not found": any key
  printf 'Y'   # make any changes?
  printf 'N'   # read a configuration file?
  keep 5       # drives, limits
  printf 'Y'   # extract info from .ARC files?
  keep 7       # .BAK, printer size, margin, one line, truncation, pause
  printf 'Y'   # flag duplicate file names?
  keep 16      # printed fields, date style, expert mode, PF keys,
               # exceptions, screen I/O, raw mode, colours
  printf 'N'   # make any (more) changes?
  printf 'Y'   # save configuration info?
  keep 1       # under the default name, DISKLORE.CNF
  printf '\021'
}
answers | "$dlrlist" >/dev/null 2>&1 || true
# The twenty switches, from the snow check to the category: the defaults with
# the .ARC switch and the duplicate-name flag on.
switches=$(dd if=DISKLORE.CNF bs=1 skip=75 count=20 2>/dev/null || true)
if [ "$switches" != NNNYYYNNYNYYYYYYYYYY ]; then
  echo "mkconfig: DLRLIST did not write the expected configuration file" >&2
  exit 1
fi
cp DISKLORE.CNF "$out.tmp"
mv "$out.tmp" "$out"
