#!/bin/sh
# The whole-process comparison: DLRJOIN merging two catalogues of 16000
# files (answers read from standard input, not a terminal) against cat of
# the same two files into one output file; DLRFIND querying a catalogue of
# 16379 files (every file in tabs and in JSON, the .COM files) against cat
# of the catalogue plus writing as many bytes as it wrote; DLRLIST writing
# a 4-column listing of 16379 files to a disk file against head writing as
# many bytes, without the cost of starting the program; and DLRSCAN's
# catalogue of a collection of disk images, of zipped images and of 10000
# images split over several catalogues. Prints each time and the ratio.
#
# Usage: sh bench/compare.sh [BUILD-DIRECTORY] [RUNS]   (default build-bench, 10)
# Each time is the best of seven batches, a batch being the mean of RUNS
# runs; the batches of the two sides of a ratio are taken in turn.
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
runs=${2:-10}
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root/$build/bin ;;
esac
for program in benchdata dlrjoin dlrlist dlrscan dlrfind; do
  if [ ! -x "$bin/$program" ]; then
    echo "compare: $bin/$program is missing; build first (make bench)" >&2
    exit 1
  fi
done

unset DLRICNF DLRIDIR DLRPRINT DLRREADY DLRPRN
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
"$bin/benchdata" .
cp "$root/sample/DLRPRINT.DEF" DLRPRINT.DEF
# The new files reach the disk before anything is timed.
sync

now() { date +%s%N; }

# batch COMMAND: nanoseconds of one run of the shell command, the mean of
# a batch of $runs runs.
batch() {
  start=$(now)
  i=0
  while [ $i -lt "$runs" ]; do
    eval "$1"
    i=$((i + 1))
  done
  echo $((($(now) - start) / runs))
}

# pair A B: the best batch of each command, "A B", the batches of the two
# taken in turn so that a change in the machine's load reaches both.
pair() {
  fa= fb=
  for round in 1 2 3 4 5 6 7; do
    a=$(batch "$1")
    b=$(batch "$2")
    if [ -z "$fa" ] || [ "$a" -lt "$fa" ]; then fa=$a; fi
    if [ -z "$fb" ] || [ "$b" -lt "$fb" ]; then fb=$b; fi
  done
  echo "$fa $fb"
}

ms() { awk -v ns="$1" 'BEGIN { printf "%8.2f ms", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
size() { wc -c <"$1" | tr -d ' '; }

# The merge. Both sides remove their output first: DLRJOIN never
# overwrites a file.
printf 'IN1.DIR\rIN2.DIR\rOUT.DIR\r\r\r' >join.keys
rm -f OUT.DIR
"$bin/dlrjoin" <join.keys >join.out
if ! grep -q '\*\* Done \*\*' join.out; then
  echo "compare: dlrjoin did not merge" >&2
  exit 1
fi
set -- $(pair 'rm -f OUT.DIR; "$bin/dlrjoin" <join.keys >/dev/null' 'rm -f CAT.OUT; cat IN1.DIR IN2.DIR >CAT.OUT')
join=$1 cat=$2
echo "Merge of two catalogues of 16000 files and disks ($(size IN1.DIR) + $(size IN2.DIR) bytes):"
echo "  dlrjoin     $(ms "$join")"
echo "  cat         $(ms "$cat")"
echo "  ratio       $(ratio "$join" "$cat")   (dlrjoin / cat)"

# The query over the catalogue at the limits, to a disk file: every file
# in tabs and in JSON, and the .COM files. Writing the output is timed as
# head -c of as many bytes less head -c 0, so that cat alone carries the
# start of a process.
for form in tabs json com; do
  option=
  [ $form = json ] && option=--json
  [ $form = com ] && option="'*.COM'"
  if ! eval "DLRICNF=DISKLORE.CNF \"\$bin/dlrfind\" -c LIST.DIR $option >FIND.OUT"; then
    echo "compare: dlrfind found nothing" >&2
    exit 1
  fi
  found=$(size FIND.OUT)
  set -- $(pair "DLRICNF=DISKLORE.CNF \"\$bin/dlrfind\" -c LIST.DIR $option >FIND.OUT" 'cat LIST.DIR >CAT.OUT')
  find=$1 catalogue=$2
  set -- $(pair "rm -f W.TXT; head -c $found /dev/zero >W.TXT" "rm -f W.TXT; head -c 0 /dev/zero >W.TXT")
  write=$(($1 - $2))
  what="every file"
  [ $form = com ] && what="the .COM files"
  echo "Query of $what of a catalogue of 16379 files and disks ($(size LIST.DIR) bytes), $form ($found bytes):"
  echo "  dlrfind     $(ms "$find")"
  echo "  cat         $(ms "$catalogue")   (of the catalogue)"
  echo "  head -c     $(ms "$write")   (head -c of the output's bytes less head -c 0)"
  echo "  ratio       $(ratio "$find" $((catalogue + write)))   (dlrfind / (cat + writing the output))"
done

# The listing. DLRLIST's start-up waits for the clock's seconds to change,
# so each run starts just after a second begins and the cost of the
# listings is what a run with K of them takes beyond the same run without.
K=10
keys() {
  printf '4\r'  # the printer definition's name: the default
  k=1
  while [ $k -le "$1" ]; do
    [ $k -gt 1 ] && printf '4'
    printf '\r\rDOUT%d.TXT\rY' "$k"
    k=$((k + 1))
  done
  printf '\021'
}
keys "$K" >list.keys
printf '\021' >none.keys

# Waits until the current second is less than 20 ms old.
second() {
  while :; do
    msec=$((1$(date +%3N) - 1000))
    [ $msec -lt 20 ] && return
    [ $msec -lt 950 ] && sleep "$(printf '0.%03d' $((970 - msec)))"
  done
}
lister() {
  rm -f OUT*.TXT
  second
  start=$(now)
  DLRICNF=DISKLORE.CNF DLRREADY=1 "$bin/dlrlist" DISKLORE.CNF LIST.DIR <"$1" >/dev/null
  echo $(($(now) - start))
}
# lowest KEYS: the fastest of three runs on those answers.
lowest() {
  low=
  for r in 1 2 3; do
    t=$(lister "$1")
    if [ -z "$low" ] || [ "$t" -lt "$low" ]; then low=$t; fi
  done
  echo "$low"
}
with=$(lowest list.keys)
bytes=$(size OUT1.TXT)
for k in $(seq 2 $K); do
  if ! cmp -s OUT1.TXT "OUT$k.TXT"; then
    echo "compare: the listings differ" >&2
    exit 1
  fi
done
without=$(lowest none.keys)
listing=$(((with - without) / K))
# Writing the bytes K times over, likewise without the cost of starting
# the program.
set -- $(pair "rm -f W.TXT; head -c $((K * bytes)) /dev/zero >W.TXT" "rm -f W.TXT; head -c 0 /dev/zero >W.TXT")
write=$((($1 - $2) / K))
echo "4-column listing of 16379 files and disks to a disk file ($bytes bytes):"
echo "  dlrlist     $(ms "$listing")   (a run with $K listings less one without, per listing)"
echo "  head -c     $(ms "$write")   (head -c of $K times the bytes less head -c 0, per listing)"
echo "  ratio       $(ratio "$listing" "$write")   (listing / writing the bytes)"

# DLRSCAN adding a collection of 1000 images of 160K (10 files, 2 folders
# and an archive of 5 members each) to a new catalogue, against cat of the
# same images; and the most memory a run takes for 100 images and for 1000
# (GNU time's maximum resident size, when /usr/bin/time is there).
scan() { rm -f SCAN.DIR; DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q -c SCAN.DIR COLLECTION/*.IMA; }
scan || { echo "compare: dlrscan failed" >&2; exit 1; }
set -- $(pair 'scan' 'cat COLLECTION/*.IMA >/dev/null')
echo "DLRSCAN adding 1000 floppy images of 160K to a new catalogue ($(size SCAN.DIR) bytes):"
echo "  dlrscan     $(ms "$1")"
echo "  cat         $(ms "$2")   (reading every image whole)"
if [ -x /usr/bin/time ]; then
  first=$(ls COLLECTION/*.IMA | head -100)
  rm -f SCAN.DIR
  small=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN.DIR $first 2>&1 >/dev/null)
  rm -f SCAN.DIR
  large=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN.DIR COLLECTION/*.IMA 2>&1 >/dev/null)
  echo "  memory      $small KB for 100 images, $large KB for 1000 (the tables for 16379 disks, subdirectories and files)"
fi

# DLRSCAN reading archives: a zip of the nearly full 1.44M image against
# unzip -p of it; the 1000 floppies of the collection zipped one a zip
# against unzip -p of all of them (one process); and the 10000 images of
# the large collection in one --split run, into catalogues of 16379
# records each, against cat of the images.
if command -v zip >/dev/null && command -v unzip >/dev/null; then
  zip -q -j FLOPPY.ZIP FLOPPY.IMG
  mkdir -p ZIPS
  for image in COLLECTION/*.IMA; do
    zip -q -j "ZIPS/$(basename "$image" .IMA).ZIP" "$image"
  done
  zipped() { rm -f ZIP.DIR; DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q -c ZIP.DIR "$@"; }
  zipped FLOPPY.ZIP || { echo "compare: dlrscan failed on FLOPPY.ZIP" >&2; exit 1; }
  set -- $(pair 'zipped FLOPPY.ZIP' 'unzip -p FLOPPY.ZIP >/dev/null')
  echo "DLRSCAN of a zip of a nearly full 1.44M image ($(size FLOPPY.ZIP) bytes):"
  echo "  dlrscan     $(ms "$1")"
  echo "  unzip -p    $(ms "$2")   (to /dev/null)"
  echo "  ratio       $(ratio "$1" "$2")   (dlrscan / unzip -p)"
  set -- $(pair 'zipped ZIPS/*.ZIP' "unzip -p 'ZIPS/*.ZIP' >/dev/null")
  echo "DLRSCAN of 1000 zipped floppies of 160K, a zip each:"
  echo "  dlrscan     $(ms "$1")"
  echo "  unzip -p    $(ms "$2")   (every zip in one process, to /dev/null)"
  echo "  ratio       $(ratio "$1" "$2")   (dlrscan / unzip -p)"
else
  echo "compare: zip or unzip missing; the archives are not timed" >&2
fi
splitrun() { rm -f SPLIT*.DIR; DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q --split -c SPLIT.DIR COLLECTION/*.IMA MORE/*.IMA; }
splitrun || { echo "compare: dlrscan --split failed" >&2; exit 1; }
saved=$runs
runs=1
set -- $(pair 'splitrun' 'cat COLLECTION/*.IMA MORE/*.IMA >/dev/null')
runs=$saved
echo "DLRSCAN --split of 10000 floppy images of 160K into $(ls SPLIT*.DIR | wc -l | tr -d ' ') new catalogues:"
echo "  dlrscan     $(ms "$1")"
echo "  cat         $(ms "$2")   (reading every image whole)"
echo "  ratio       $(ratio "$1" "$2")   (dlrscan / cat)"
