#!/bin/sh
# The whole-process comparison: each row times a program's run against a
# peer that does the least the same work needs (reading the catalogue or
# the images with cat, writing as many bytes, listing an image with mdir),
# and prints both times, the peer and the ratio, with the goal it is held
# to. One section a program; each section is a function, run in the order
# at the end of the file.
#
# Usage: sh bench/compare.sh [BUILD-DIRECTORY] [PROGRAM...]
#   (default build-bench, and every program: join scan find list notes)
#
# A ratio is measured in pairs: one side runs as a loop of $BENCH_LOOP runs
# (20; fewer where a run is long) inside one sh -c, then the other side
# likewise, both pinned to the processor $BENCH_CPU (the last one by
# default) with taskset when it is there; the ratio of each pair is taken
# and the median of $BENCH_PAIRS pairs (11) printed, so that a change in
# the machine's load between pairs reaches both sides of each. The times
# printed are the medians of the sides' loops, per run. A run that writes a
# file writes one of its own name ($i numbers the runs of a loop), and the
# files are removed between the loops, so that no rm is timed.
#
# Every program that saves makes its file durable before it takes its name
# (fsync of the file and its folder), which on a busy disk costs more than
# a whole run: the runs are made in a memory file system when there is one
# (/dev/shm), where that costs nothing, so that the figures are of the
# programs' work.
#
# DLRLIST and DLRNOTES pause two to three seconds after their banner. The
# pause is left out by a clock double preloaded into them (benchclock.so,
# built beside the programs): its sleeps return at once and the clock
# moves on by the time asked for, so the pause costs only its readings of
# the clock; the program is the one built, not changed. The peers get the
# double preloaded too, so both sides carry the cost of loading it.
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
[ $# -gt 0 ] && shift
programs=${*:-join scan find list notes}
for program in $programs; do
  case $program in
    join | scan | find | list | notes) ;;
    *)
      echo "compare: no rows for $program (join, scan, find, list, notes)" >&2
      exit 2
      ;;
  esac
done
case $build in
  /*) ;;
  *) build=$root/$build ;;
esac
bin=$build/bin
clockdouble=$build/lib/benchclock.so
terminaldouble=$build/lib/benchterminal.so
for program in benchdata dlrjoin dlrlist dlrnotes dlrscan dlrfind; do
  if [ ! -x "$bin/$program" ]; then
    echo "compare: $bin/$program is missing; build first (make bench)" >&2
    exit 1
  fi
done
for double in "$clockdouble" "$terminaldouble"; do
  if [ ! -f "$double" ]; then
    echo "compare: $double is missing; build first (make bench)" >&2
    exit 1
  fi
done

loop=${BENCH_LOOP:-20}
pairs=${BENCH_PAIRS:-11}
cpu=${BENCH_CPU:-$(($(getconf _NPROCESSORS_ONLN) - 1))}
pin=
if command -v taskset >/dev/null && taskset -c "$cpu" true 2>/dev/null; then
  pin="taskset -c $cpu"
fi

unset DLRICNF DLRIDIR DLRPRINT DLRREADY DLRPRN
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
work=$(mktemp -d)
memdir=
trap 'rm -rf "$work" $memdir' EXIT INT TERM
cd "$work"
"$bin/benchdata" .
cp "$root/sample/DLRPRINT.DEF" DLRPRINT.DEF
# The 9000 more images of the large collection (1.4 GB) stay on the disk;
# everything else goes to the memory file system.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memdir=$(mktemp -d /dev/shm/dlrbench.XXXXXX)
  cp -r IN1.DIR IN2.DIR SMALL1.DIR SMALL2.DIR LIST.DIR HALF.DIR COMMENTS.TXT COLLECTION FLOPPY.IMG \
    DISKLORE.CNF LIMITS2K.CNF DLRPRINT.DEF "$memdir"
  cd "$memdir"
fi
# The new files reach the disk before anything is timed.
sync
export bin clockdouble terminaldouble work

now() { date +%s%N; }

# loop RUNS COMMAND: nanoseconds per run of a loop of RUNS runs of the
# shell command ($i the number of the run), one after another in one sh -c
# on the pinned processor.
loop() {
  start=$(now)
  $pin sh -c "i=0; while [ \$i -lt $1 ]; do $2; i=\$((i + 1)); done"
  echo $((($(now) - start) / $1))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# rounds A B: "MA MB RATIO", $pairs rounds each running the shell code A,
# then B, which print a time each: the medians of A's and B's times and of
# the rounds' ratios A / B.
rounds() {
  : >rounds.txt
  p=0
  while [ $p -lt "$pairs" ]; do
    ra=$(eval "$1")
    rb=$(eval "$2")
    echo "$ra $rb" >>rounds.txt
    p=$((p + 1))
  done
  echo "$(cut -d' ' -f1 rounds.txt | median) $(cut -d' ' -f2 rounds.txt | median)" \
    "$(awk '{ printf "%.4f\n", $1 / $2 }' rounds.txt | median)"
}

# cleanloop RUNS COMMAND CLEAN: loop, with the untimed shell command CLEAN
# before it.
cleanloop() {
  sh -c "$3"
  loop "$1" "$2"
}

# pair RUNS A B CLEAN: "TA TB RATIO", the rounds of loops of RUNS runs of A
# and of B (nanoseconds per run), CLEAN before each loop and at the end.
pair() {
  pruns=$1 pa=$2 pb=$3 pclean=$4
  rounds 'cleanloop "$pruns" "$pa" "$pclean"' 'cleanloop "$pruns" "$pb" "$pclean"'
  sh -c "$pclean"
}

ms() { awk -v ns="$1" 'BEGIN { printf "%8.2f ms", ns / 1e6 }'; }
us() { awk -v ns="$1" 'BEGIN { printf "%8.1f us", ns / 1e3 }'; }
size() { wc -c <"$1" | tr -d ' '; }
fail() {
  echo "compare: $*" >&2
  exit 1
}

# row WHAT GOAL PROGRAM PEER-NAME PEER [RUNS [CLEAN]]: measures the pair
# (loops of RUNS runs, $loop by default; CLEAN as pair takes it) and
# prints it: the work, both times with the peer's name, the ratio and the
# goal (the most the ratio may be; "-" for a row that has none). The two
# times stay in rowprogram and rowpeer.
row() {
  set -- "$1" "$2" "$3" "$4" "$5" "${6:-$loop}" "${7:-:}"
  set -- "$@" $(pair "$6" "$3" "$5" "$7")
  rowprogram=$8 rowpeer=$9
  echo "$1"
  echo "  program  $(ms "$8")"
  echo "  peer     $(ms "$9")   $4"
  if [ "$2" = - ]; then
    printf '  ratio    %.2f\n' "${10}"
  else
    printf '  ratio    %.2f    (goal at most %s)\n' "${10}" "$2"
  fi
}

# peak COMMAND: the most memory (KB) one run of the command takes, by GNU
# time, when /usr/bin/time is there.
peak() {
  [ -x /usr/bin/time ] || return 0
  kb=$(/usr/bin/time -f %M sh -c "$1" 2>&1 >/dev/null | tail -1)
  echo "  memory   $kb KB at most"
}

# --- DLRJOIN ---------------------------------------------------------------

# The merge of two catalogues of 16000 files and disks, and of two of 1000,
# against cat of the same two files into a new file; and what each of the
# 30000 records more costs against what cat spends on their bytes. The
# answers come from standard input, not a terminal.
compare_join() {
  i=0
  while [ $i -lt "$loop" ]; do
    printf 'IN1.DIR\rIN2.DIR\rOUT%d.DIR\r\r\r' "$i" >"join$i.keys"
    printf 'SMALL1.DIR\rSMALL2.DIR\rOUT%d.DIR\r\r\r' "$i" >"small$i.keys"
    i=$((i + 1))
  done
  rm -f OUT0.DIR
  "$bin/dlrjoin" <join0.keys >join.out
  grep -q '\*\* Done \*\*' join.out || fail "dlrjoin did not merge"
  merged='rm -f OUT*.DIR CAT*.OUT'
  row "DLRJOIN of two catalogues of 16000 files and disks ($(size IN1.DIR) + $(size IN2.DIR) bytes)" 1.5 \
    '"$bin/dlrjoin" <join$i.keys >/dev/null' 'cat a b > out' 'cat IN1.DIR IN2.DIR >CAT$i.OUT' "" "$merged"
  join=$rowprogram cat=$rowpeer
  row "DLRJOIN of two catalogues of 1000 files and disks ($(size SMALL1.DIR) + $(size SMALL2.DIR) bytes)" 1.5 \
    '"$bin/dlrjoin" <small$i.keys >/dev/null' 'cat a b > out' 'cat SMALL1.DIR SMALL2.DIR >CAT$i.OUT' "" "$merged"
  echo "  per record $(awk -v a=$((join - rowprogram)) -v b=$((cat - rowpeer)) \
    'BEGIN { printf "%.1f ns against %.1f of cat: %.2f (from 1000 to 16000; goal: flat)", a / 30000, b / 30000, a / b }')"
}

# --- DLRSCAN ---------------------------------------------------------------

# What 100 images cost beyond one, per image, in one round: into a new
# catalogue under the configuration $1, CLEAN $2 before each loop.
added() {
  sh -c "$2"
  many=$(loop 10 "DLRICNF=$1 $scan $images")
  sh -c "$2"
  one=$(loop 10 "DLRICNF=$1 $scan COLLECTION/DISK0.IMA")
  echo $(((many - one) / 99))
}

# perdisk CONFIGURATION CLEAN: "OTHER BASE RATIO", a disk added under that
# setting against one into a new catalogue under limits of 16379, each
# round timing the four loops in turn.
perdisk() {
  config=$1 setting=$2
  rounds 'added "$config" "$setting"' "added DISKLORE.CNF 'rm -f SCAN*.DIR'"
  sh -c 'rm -f SCAN*.DIR'
}

# One nearly full 1.44M image (6 folders, 120 files, 240 .ARC members) into
# a new catalogue, against mdir listing it; 1000 images of 160K (10 files,
# 2 folders and an archive of 5 members each) against cat of the images; a
# disk added into catalogues of several sizes and limits; the most memory
# a run takes; then archives: a zip of the 1.44M image against unzip -p of
# it, the 1000 floppies zipped one a zip against unzip -p of all of them
# (one process), and the 10000 images of the large collection in one
# --split run, into catalogues of 16379 records each, against cat of the
# images.
compare_scan() {
  scan='"$bin/dlrscan" -q -c SCAN$i.DIR'
  images=$(ls COLLECTION/*.IMA | head -100 | tr '\n' ' ')
  sh -c "i=0; DLRICNF=DISKLORE.CNF $scan COLLECTION/*.IMA" || fail "dlrscan failed"
  scanned=$(size SCAN0.DIR)
  if command -v mdir >/dev/null 2>&1; then
    export MTOOLS_SKIP_CHECK=1
    row "DLRSCAN of one nearly full 1.44M image into a new catalogue" 1.2 \
      "DLRICNF=DISKLORE.CNF $scan --arc FLOPPY.IMG" 'mdir -/ -a of the image' \
      'mdir -/ -a -i FLOPPY.IMG :: >/dev/null' "" 'rm -f SCAN*.DIR'
  fi
  row "DLRSCAN adding 1000 floppy images of 160K to a new catalogue ($scanned bytes)" 1.0 \
    "DLRICNF=DISKLORE.CNF $scan COLLECTION/*.IMA" 'cat of the images' 'cat COLLECTION/*.IMA >/dev/null' \
    5 'rm -f SCAN*.DIR'

  echo "DLRSCAN per disk added (100 images of 160K less one, per image)"
  set -- $(perdisk DISKLORE.CNF 'for i in $(seq 0 9); do cp HALF.DIR SCAN$i.DIR; done')
  echo "  new catalogue, limits 16379   $(us "$2")"
  printf '  8000 files and disks          %s   ratio %.2f to the new catalogue (goal: 1)\n' "$(us "$1")" "$3"
  set -- $(perdisk LIMITS2K.CNF 'rm -f SCAN*.DIR')
  printf '  new catalogue, limits 2000    %s   ratio %.2f to the new catalogue, %s in these rounds (goal: 1)\n' \
    "$(us "$1")" "$3" "$(us "$2")"
  if [ -x /usr/bin/time ]; then
    rm -f SCAN0.DIR
    small=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN0.DIR $images 2>&1 >/dev/null)
    rm -f SCAN0.DIR
    large=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN0.DIR COLLECTION/*.IMA 2>&1 >/dev/null)
    rm -f SCAN0.DIR
    echo "  memory   $small KB for 100 images, $large KB for 1000 (the tables grow with the disks)"
  fi

  if command -v zip >/dev/null && command -v unzip >/dev/null; then
    zip -q -j FLOPPY.ZIP FLOPPY.IMG
    mkdir -p ZIPS
    for image in COLLECTION/*.IMA; do
      zip -q -j "ZIPS/$(basename "$image" .IMA).ZIP" "$image"
    done
    sh -c "i=0; DLRICNF=DISKLORE.CNF $scan FLOPPY.ZIP" || fail "dlrscan failed on FLOPPY.ZIP"
    row "DLRSCAN of a zip of the nearly full 1.44M image ($(size FLOPPY.ZIP) bytes)" - \
      "DLRICNF=DISKLORE.CNF $scan FLOPPY.ZIP" 'unzip -p of it to /dev/null' 'unzip -p FLOPPY.ZIP >/dev/null' \
      "" 'rm -f SCAN*.DIR'
    row "DLRSCAN of 1000 zipped floppies of 160K, a zip each" - \
      "DLRICNF=DISKLORE.CNF $scan ZIPS/*.ZIP" 'unzip -p of every zip in one process, to /dev/null' \
      "unzip -p 'ZIPS/*.ZIP' >/dev/null" 5 'rm -f SCAN*.DIR'
  else
    echo "compare: zip or unzip missing; the archives are not timed" >&2
  fi
  split='DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q --split -c SPLIT$i.DIR COLLECTION/*.IMA "$work"/MORE/*.IMA'
  sh -c "i=0; $split" || fail "dlrscan --split failed"
  parts=$(ls SPLIT0*.DIR | wc -l | tr -d ' ')
  row "DLRSCAN --split of 10000 floppy images of 160K into $parts new catalogues" - \
    "$split" 'cat of the images (in the page cache)' 'cat COLLECTION/*.IMA "$work"/MORE/*.IMA >/dev/null' \
    1 'rm -f SPLIT*.DIR'
}

# --- DLRFIND ---------------------------------------------------------------

# DLRFIND '*.*' over the catalogue at the limits (16379 files and disks),
# to a file, in each output form, against cat of the catalogue to a file.
# The aligned columns are DLRFIND's form for a terminal: a terminal double
# preloaded into it makes the file read as one.
compare_find() {
  for form in tabs csv json columns; do
    option= preload=
    case $form in
      csv) option=--csv ;;
      json) option=--json ;;
      columns) preload="LD_PRELOAD=\"\$terminaldouble\"" ;;
    esac
    find="$preload DLRICNF=DISKLORE.CNF \"\$bin/dlrfind\" -c LIST.DIR $option '*.*' >FIND.OUT"
    sh -c "$find" || fail "dlrfind found nothing"
    row "DLRFIND '*.*' of 16379 files and disks ($(size LIST.DIR) bytes), $form ($(size FIND.OUT) bytes)" 3 \
      "$find" 'cat of the catalogue to a file' 'cat LIST.DIR >CAT.OUT'
  done
  peak "DLRICNF=DISKLORE.CNF \"$bin/dlrfind\" -c LIST.DIR '*.*' >FIND.OUT"
}

# --- DLRLIST ---------------------------------------------------------------

# DLRLIST started on the catalogue at the limits up to its menu (then
# Ctrl-Q), against cat of the catalogue as in DLRFIND's rows, and against
# cat of it to /dev/null, where DLRLIST's screen goes (it writes nothing
# else), the stricter peer; and the same run with a 4-column listing of
# every file to a disk file (key 4, the default printer definition, every
# file, no sort, headers) before the Ctrl-Q, against loading the catalogue
# (cat of it to /dev/null) and writing as many bytes as the listing has
# (dd, in one write). The screen goes to /dev/null; the listing is saved as
# every report file is, whole or not at all.
compare_list() {
  printf '\021' >menu.keys
  i=0
  while [ $i -lt "$loop" ]; do
    printf '4\r\r\rDLIST%d.TXT\rY\021' "$i" >"list$i.keys"
    i=$((i + 1))
  done
  lister='LD_PRELOAD="$clockdouble" DLRREADY=1 "$bin/dlrlist" DISKLORE.CNF LIST.DIR'
  rm -f LIST0.TXT
  sh -c "$lister <list0.keys >/dev/null 2>&1"
  [ -s LIST0.TXT ] || fail "dlrlist wrote no listing"
  bytes=$(size LIST0.TXT)
  row "DLRLIST started on 16379 files and disks ($(size LIST.DIR) bytes) to its menu" 2 \
    "$lister <menu.keys >/dev/null 2>&1" 'cat of the catalogue to a file' \
    'LD_PRELOAD="$clockdouble" cat LIST.DIR >CAT.OUT'
  row "DLRLIST started on 16379 files and disks to its menu, the stricter peer" 2 \
    "$lister <menu.keys >/dev/null 2>&1" 'cat of the catalogue to /dev/null' \
    'LD_PRELOAD="$clockdouble" cat LIST.DIR >/dev/null'
  row "DLRLIST 4-column listing of 16379 files to a disk file ($bytes bytes), start to end" 2 \
    "$lister <list\$i.keys >/dev/null 2>&1" "cat of the catalogue to /dev/null, dd of $bytes bytes" \
    "LD_PRELOAD=\"\$clockdouble\" cat LIST.DIR >/dev/null
     LD_PRELOAD=\"\$clockdouble\" dd if=/dev/zero of=W\$i.TXT bs=$bytes count=1 status=none" \
    "" 'rm -f LIST*.TXT W*.TXT'
  peak "$lister <list0.keys >/dev/null 2>&1"
}

# --- DLRNOTES --------------------------------------------------------------

# DLRNOTES importing 20000 comment lines (the columns of a DIR listing,
# replacing comments) into a copy of the catalogue at the limits and
# saving it with a .BAK, against cp of the catalogue, cat of the copy and
# the comment file into one file, and sync of that file. Both sides start
# from a fresh copy.
compare_notes() {
  printf 'NOTES.DIR\rCOMMENTS.TXT\rN\r\r\rY\rN\r' >notes.keys
  notes='cp LIST.DIR NOTES.DIR; LD_PRELOAD="$clockdouble" DLRICNF=DISKLORE.CNF "$bin/dlrnotes" <notes.keys >/dev/null 2>&1'
  rm -f NOTES.BAK
  sh -c "$notes"
  [ -s NOTES.BAK ] && ! cmp -s NOTES.DIR LIST.DIR || fail "dlrnotes did not save"
  row "DLRNOTES import of 20000 comment lines into 16379 files and disks, saved with .BAK" 2 \
    "$notes" 'cp; cat DIR COMMENTS > T; sync T' \
    'cp LIST.DIR NOTES.DIR; LD_PRELOAD="$clockdouble" cat NOTES.DIR COMMENTS.TXT >T; sync T'
  peak "$notes"
}

# ---------------------------------------------------------------------------

where=
[ -n "$memdir" ] && where=", in a memory file system"
echo "Whole processes, $loop runs a loop, the median of $pairs pairs${pin:+, on processor $cpu}$where:"
for program in $programs; do
  echo
  compare_$program
done
