#!/bin/sh
# make demo: writes the sample catalogue, a configuration and the printer
# definition into the scratch folder ./demo/ and starts DLRLIST there on
# them. Usage: sh sample/demo.sh [BUILD-DIRECTORY]   (default: build)
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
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

"$bin/mkcatalogue" "$root/sample/catalogue.txt" DISKLORE.DIR

# The configuration is written by DLRLIST itself, through its dialog: with
# no configuration file yet it says so (a key), shows the defaults, is told
# "no changes" and "save" under the default name, and Ctrl-Q ends it.
echo "Preparing the demo configuration..."
printf ' NY\r\021' | "$bin/dlrlist" >/dev/null 2>&1 || true
if [ ! -f DISKLORE.CNF ]; then
  echo "demo: DLRLIST did not write its configuration file" >&2
  exit 1
fi

if [ -f "$root/sample/DLRPRINT.DEF" ]; then
  cp "$root/sample/DLRPRINT.DEF" DLRPRINT.DEF
fi

# Printed reports go to a file in the demo folder, not to a real printer.
if [ -z "$DLRPRN" ]; then
  DLRPRN=$demo/PRINTER.TXT
  export DLRPRN
fi

exec "$bin/dlrlist" DISKLORE.CNF DISKLORE.DIR
