#!/bin/sh
# The whole-process comparison: DLRFIND querying a catalogue of 16379
# files (every file in tabs and in JSON, the .COM files) against cat of
# the catalogue plus writing as many bytes as it wrote; DLRLIST writing a
# 4-column listing of 16379 files to a disk file against head writing as
# many bytes, without the cost of starting the program; then DLRJOIN and
# DLRSCAN (their section at the end), with DLRSCAN's catalogue of zipped
# images and of 10000 images split over several catalogues. Prints each
# time and the ratio.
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

# ---- DLRJOIN and DLRSCAN ----
# Each ratio as the goals of the programs are set: each side a loop of 20
# runs (fewer where a run is long) inside one sh -c, pinned to one core
# when taskset is there, the two loops taken in turn, the median of 11
# such pairs. Every run writes a file of its own name ($i numbers the runs
# of a loop), removed before the next loop, so that no rm is timed.

export bin
pin=
command -v taskset >/dev/null 2>&1 && pin="taskset -c $(($(nproc) - 1))"

# loop RUNS COMMAND: nanoseconds of one run of COMMAND, from a loop of RUNS.
loop() {
  start=$(now)
  $pin sh -c "i=0; while [ \$i -lt $1 ]; do $2; i=\$((i + 1)); done"
  echo $((($(now) - start) / $1))
}
# median: the middle of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# paired RUNS A B CLEAN: "A B RATIO", the medians of 11 pairs of loops of
# RUNS runs of A and of B, CLEAN (untimed) before each loop.
paired() {
  : >pairs.txt
  for round in 1 2 3 4 5 6 7 8 9 10 11; do
    sh -c "$4"
    a=$(loop "$1" "$2")
    sh -c "$4"
    b=$(loop "$1" "$3")
    echo "$a $b" >>pairs.txt
  done
  sh -c "$4"
  echo "$(cut -d' ' -f1 pairs.txt | median) $(cut -d' ' -f2 pairs.txt | median)" \
    "$(awk '{ printf "%.4f\n", $1 / $2 }' pairs.txt | median)"
}
us() { awk -v ns="$1" 'BEGIN { printf "%8.1f us", ns / 1e3 }'; }

# Both programs make their output durable before it takes its name
# (fsync of the file and its folder), which on a busy disk costs more than
# the whole merge or scan: the runs are made in a memory file system when
# there is one, where it costs nothing, so that the figures are of the
# programs' work. DLRSCAN writes a new catalogue, its configuration and
# printer definition given.
memdir=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memdir=$(mktemp -d /dev/shm/dlrbench.XXXXXX)
  trap 'rm -rf "$work" "$memdir"' EXIT INT TERM
  cp -r IN1.DIR IN2.DIR SMALL1.DIR SMALL2.DIR COLLECTION FLOPPY.IMG HALF.DIR DISKLORE.CNF LIMITS2K.CNF DLRPRINT.DEF \
    "$memdir"
fi
cd "$memdir"

# The merge, of two catalogues of 16000 files and disks and of two of
# 1000, against cat of the two files into a new file. The answers come from
# standard input, not a terminal.
for i in $(seq 0 19); do printf 'IN1.DIR\rIN2.DIR\rOUT%d.DIR\r\r\r' "$i" >"join$i.keys"; done
for i in $(seq 0 19); do printf 'SMALL1.DIR\rSMALL2.DIR\rOUT%d.DIR\r\r\r' "$i" >"small$i.keys"; done
"$bin/dlrjoin" <join0.keys >join.out
if ! grep -q '\*\* Done \*\*' join.out; then
  echo "compare: dlrjoin did not merge" >&2
  exit 1
fi
set -- $(paired 20 '"$bin/dlrjoin" <join$i.keys >/dev/null' 'cat IN1.DIR IN2.DIR >CAT$i.OUT' 'rm -f OUT*.DIR CAT*.OUT')
join=$1 cat=$2 joinratio=$3
set -- $(paired 20 '"$bin/dlrjoin" <small$i.keys >/dev/null' 'cat SMALL1.DIR SMALL2.DIR >CAT$i.OUT' \
  'rm -f OUT*.DIR CAT*.OUT')
small=$1 smallcat=$2 smallratio=$3
echo "DLRJOIN merging two catalogues of 16000 files and disks ($(size IN1.DIR) + $(size IN2.DIR) bytes):"
echo "  dlrjoin     $(ms "$join")"
echo "  cat         $(ms "$cat")   (cat of the two into a new file)"
echo "  ratio       $joinratio   (dlrjoin / cat)"
echo "DLRJOIN merging two catalogues of 1000 files and disks ($(size SMALL1.DIR) + $(size SMALL2.DIR) bytes):"
echo "  dlrjoin     $(ms "$small")"
echo "  cat         $(ms "$smallcat")   (cat of the two into a new file)"
echo "  ratio       $smallratio   (dlrjoin / cat)"
# What each of the 30000 records more costs, against what cat spends on
# their bytes.
echo "  per record  $(awk -v a=$((join - small)) -v b=$((cat - smallcat)) \
  'BEGIN { printf "%.1f ns against %.1f: %.2f (from 1000 to 16000)", a / 30000, b / 30000, a / b }')"

scan='"$bin/dlrscan" -q -c SCAN$i.DIR'
images=$(ls COLLECTION/*.IMA | head -100 | tr '\n' ' ')

# One nearly full 1.44M image (6 folders, 120 files, 240 .ARC members)
# into a new catalogue, against mdir listing it.
if command -v mdir >/dev/null 2>&1; then
  export MTOOLS_SKIP_CHECK=1
  set -- $(paired 20 "DLRICNF=DISKLORE.CNF $scan --arc FLOPPY.IMG" 'mdir -/ -a -i FLOPPY.IMG :: >/dev/null' 'rm -f SCAN*.DIR')
  echo "DLRSCAN of one 1.44M image into a new catalogue:"
  echo "  dlrscan     $(ms "$1")"
  echo "  mdir        $(ms "$2")   (mdir -/ -a of the image)"
  echo "  ratio       $3   (dlrscan / mdir)"
fi

# 1000 images of 160K (10 files, 2 folders and an archive of 5 members
# each) into a new catalogue, against cat of the images; 5 runs a loop.
set -- $(paired 5 "DLRICNF=DISKLORE.CNF $scan COLLECTION/*.IMA" 'cat COLLECTION/*.IMA >/dev/null' 'rm -f SCAN*.DIR')
echo "DLRSCAN of 1000 floppy images of 160K into a new catalogue:"
echo "  dlrscan     $(ms "$1")"
echo "  cat         $(ms "$2")   (reading every image whole)"
echo "  ratio       $3   (dlrscan / cat)"

# A disk added: what 100 images cost beyond one, per image, into a new
# catalogue and into one of 8000 files and disks, under limits of 16379
# and of 2000. Each round times the four loops of a pair of settings in
# turn; the ratio is the median of the rounds' ratios.
# added CONFIGURATION CLEAN: nanoseconds per image beyond the first, in
# one round.
added() {
  sh -c "$2"
  many=$(loop 10 "DLRICNF=$1 $scan $images")
  sh -c "$2"
  one=$(loop 10 "DLRICNF=$1 $scan COLLECTION/DISK0.IMA")
  echo $(((many - one) / 99))
}
# perdisk CONFIGURATION CLEAN: "BASE OTHER RATIO" of the new catalogue
# under limits of 16379 against that setting.
perdisk() {
  : >disks.txt
  for round in 1 2 3 4 5 6 7 8 9 10 11; do
    base=$(added DISKLORE.CNF 'rm -f SCAN*.DIR')
    other=$(added "$1" "$2")
    echo "$base $other" >>disks.txt
  done
  sh -c 'rm -f SCAN*.DIR'
  echo "$(cut -d' ' -f1 disks.txt | median) $(cut -d' ' -f2 disks.txt | median)" \
    "$(awk '{ printf "%.2f\n", $2 / $1 }' disks.txt | median)"
}
echo "DLRSCAN per disk added (100 images of 160K less one, per image):"
set -- $(perdisk DISKLORE.CNF 'for i in $(seq 0 9); do cp HALF.DIR SCAN$i.DIR; done')
echo "  new catalogue, limits 16379    $(us "$1")"
echo "  8000 files and disks           $(us "$2")   ratio $3   (to the new catalogue)"
set -- $(perdisk LIMITS2K.CNF 'rm -f SCAN*.DIR')
echo "  new catalogue, limits 2000     $(us "$2")   ratio $3   (to the new catalogue, $(us "$1") in these rounds)"
if [ -x /usr/bin/time ]; then
  rm -f SCAN0.DIR
  small=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN0.DIR $images 2>&1 >/dev/null)
  rm -f SCAN0.DIR
  large=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN0.DIR COLLECTION/*.IMA 2>&1 >/dev/null)
  rm -f SCAN0.DIR
  echo "  memory      $small KB for 100 images, $large KB for 1000 (the tables grow with the disks)"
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
# The 9000 more images stay on the disk ($work): 1.4 GB is too much for
# the memory file system.
splitrun() { rm -f SPLIT*.DIR; DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q --split -c SPLIT.DIR COLLECTION/*.IMA "$work"/MORE/*.IMA; }
splitrun || { echo "compare: dlrscan --split failed" >&2; exit 1; }
saved=$runs
runs=1
set -- $(pair 'splitrun' 'cat COLLECTION/*.IMA "$work"/MORE/*.IMA >/dev/null')
runs=$saved
echo "DLRSCAN --split of 10000 floppy images of 160K into $(ls SPLIT*.DIR | wc -l | tr -d ' ') new catalogues:"
echo "  dlrscan     $(ms "$1")"
echo "  cat         $(ms "$2")   (reading every image whole)"
echo "  ratio       $(ratio "$1" "$2")   (dlrscan / cat)"
