#!/bin/sh
# make demo: writes the sample catalogues, a configuration, the printer
# definitions and the sample comment file into the scratch folder ./demo/ and
# starts DLRLIST there on them. Usage: sh sample/demo.sh [BUILD-DIRECTORY]
# (default: build)
set -e

sample=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$sample")
build=${1:-build}
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root/$build/bin ;;
esac
for program in mkcatalogue dlrlist; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; build first (make build)" >&2
    exit 1
  fi
done

# The names the programs would take from the environment are the demo's own.
unset DLRICNF DLRIDIR DLRPRINT DLRREADY

demo=$root/demo
rm -rf "$demo"
mkdir -p "$demo"
cd "$demo"

# The collection (about forty disks) and a few disks catalogued later, for
# trying DLRJOIN.
"$bin/mkcatalogue" "$sample/catalogue.txt" DISKLORE.DIR
"$bin/mkcatalogue" "$sample/newdisks.txt" NEWDISKS.DIR

# The configuration is written by DLRLIST itself, through its dialog. With no
# configuration file yet it says so (a key) and shows the defaults; the
# answers below walk once through the questions, keeping every default but
# the duplicate-name flag, and save under the default name; Ctrl-Q then ends
# the program.
keep() {
  i=0
  while [ "$i" -lt "$1" ]; do printf '\r'; i=$((i + 1)); done
}
answers() {
  printf ' '   # "Configuration file ... not found": any key
  printf 'Y'   # make any changes?
  printf 'N'   # read a configuration file?
  keep 13      # drives, limits, .ARC, .BAK, printer size, margin, one line,
               # truncation, pause
  printf 'Y'   # flag duplicate file names?
  keep 16      # printed fields, date style, expert mode, PF keys,
               # exceptions, screen I/O, raw mode, colours
  printf 'N'   # make any (more) changes?
  printf 'Y'   # save configuration info?
  keep 1       # under the default name, DISKLORE.CNF
  printf '\021'
}
echo "Preparing the demo configuration..."
answers | "$bin/dlrlist" >/dev/null 2>&1 || true
# The twenty switches, from the snow check to the category: the defaults with
# the duplicate-name flag on.
switches=$(dd if=DISKLORE.CNF bs=1 skip=75 count=20 2>/dev/null || true)
if [ "$switches" != NNNYNYNNYNYYYYYYYYYY ]; then
  echo "demo: DLRLIST did not write the expected configuration file" >&2
  exit 1
fi

cp "$sample/DLRPRINT.DEF" DLRPRINT.DEF
cp "$sample/LABELS.DEF" LABELS.DEF
cp "$sample/COMMENTS.TXT" COMMENTS.TXT

# Printed reports go to a file in the demo folder, not to a real printer.
if [ -z "$DLRPRN" ]; then
  DLRPRN=$demo/PRINTER.TXT
  export DLRPRN
fi

exec "$bin/dlrlist" DISKLORE.CNF DISKLORE.DIR
