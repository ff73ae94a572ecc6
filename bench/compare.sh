#!/bin/sh
# The whole-process comparison: each row times a program's run against a
# peer that does the least the same work needs (reading the catalogue with
# cat, writing as many bytes), and prints both times, the peer and the
# ratio, with the goal it is held to. One section a program; each section
# is a function, run in the order at the end of the file.
#
# Usage: sh bench/compare.sh [BUILD-DIRECTORY] [PROGRAM...]
#   (default build-bench, and every program: join scan find list notes)
#
# A ratio is measured in pairs: one side runs as a loop of $BENCH_LOOP runs
# (20) inside one sh -c, then the other side likewise, both pinned to the
# processor $BENCH_CPU (the last one by default) with taskset when it is
# there; the ratio of each pair is taken and the median of $BENCH_PAIRS
# pairs (11) printed, so that a change in the machine's load between pairs
# reaches both sides of each. The times printed are the medians of the
# sides' loops, per run.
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
export bin clockdouble terminaldouble
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
"$bin/benchdata" .
cp "$root/sample/DLRPRINT.DEF" DLRPRINT.DEF
# The new files reach the disk before anything is timed.
sync

now() { date +%s%N; }

# loop COMMAND: nanoseconds of $loop runs of the shell command, run one
# after another by one sh -c on the pinned processor.
loop() {
  start=$(now)
  $pin sh -c "i=0; while [ \$i -lt $loop ]; do $1; i=\$((i + 1)); done"
  echo $(($(now) - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair A B: "TA TB RATIO", the medians of A's and B's loops (nanoseconds
# per run) and of the ratios of the $pairs pairs.
pair() {
  : >pair.a
  : >pair.b
  : >pair.r
  p=0
  while [ $p -lt "$pairs" ]; do
    a=$(loop "$1")
    b=$(loop "$2")
    echo "$a" >>pair.a
    echo "$b" >>pair.b
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >>pair.r
    p=$((p + 1))
  done
  echo "$(($(median <pair.a) / loop)) $(($(median <pair.b) / loop)) $(median <pair.r)"
}

ms() { awk -v ns="$1" 'BEGIN { printf "%7.2f ms", ns / 1e6 }'; }
size() { wc -c <"$1" | tr -d ' '; }
fail() {
  echo "compare: $*" >&2
  exit 1
}

# row WHAT GOAL PROGRAM-COMMAND PEER-NAME PEER-COMMAND: measures the pair
# and prints it: the work, both times with the peer's name, the ratio and
# the goal (the most the ratio may be).
row() {
  set -- "$1" "$2" "$3" "$4" "$5" $(pair "$3" "$5")
  echo "$1"
  echo "  program  $(ms "$6")"
  echo "  peer     $(ms "$7")   $4"
  printf '  ratio    %.2f    (goal at most %s)\n' "$8" "$2"
}

# peak COMMAND: the most memory (KB) one run of the command takes, by GNU
# time, when /usr/bin/time is there.
peak() {
  [ -x /usr/bin/time ] || return 0
  kb=$(/usr/bin/time -f %M sh -c "$1" 2>&1 >/dev/null | tail -1)
  echo "  memory   $kb KB at most"
}

# --- DLRJOIN ---------------------------------------------------------------

# The merge of two catalogues of 16000 files and disks against cat of the
# same two files into one. Both sides remove their output first: DLRJOIN
# never overwrites a file.
compare_join() {
  printf 'IN1.DIR\rIN2.DIR\rOUT.DIR\r\r\r' >join.keys
  rm -f OUT.DIR
  "$bin/dlrjoin" <join.keys >join.out
  grep -q '\*\* Done \*\*' join.out || fail "dlrjoin did not merge"
  row "DLRJOIN of two catalogues of 16000 files and disks ($(size IN1.DIR) + $(size IN2.DIR) bytes)" 1.5 \
    'rm -f OUT.DIR; "$bin/dlrjoin" <join.keys >/dev/null' \
    'cat IN1.DIR IN2.DIR >OUT' 'rm -f OUT; cat IN1.DIR IN2.DIR >OUT'
}

# --- DLRSCAN ---------------------------------------------------------------

# DLRSCAN adding a collection of 1000 images of 160K (10 files, 2 folders
# and an archive of 5 members each) to a new catalogue, against cat of the
# same images; and the most memory a run takes for 100 images and for 1000.
compare_scan() {
  printf '%s\n' COLLECTION/*.IMA >images.all
  head -100 images.all >images.100
  scan='rm -f SCAN.DIR; DLRICNF=DISKLORE.CNF "$bin/dlrscan" -q -c SCAN.DIR $(cat images.all)'
  sh -c "$scan" || fail "dlrscan failed"
  row "DLRSCAN adding 1000 floppy images of 160K to a new catalogue ($(size SCAN.DIR) bytes)" 1.0 \
    "$scan" 'cat of the images' 'cat $(cat images.all) >/dev/null'
  if [ -x /usr/bin/time ]; then
    rm -f SCAN.DIR
    small=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN.DIR $(cat images.100) 2>&1 >/dev/null)
    rm -f SCAN.DIR
    large=$(DLRICNF=DISKLORE.CNF /usr/bin/time -f %M "$bin/dlrscan" -q -c SCAN.DIR $(cat images.all) 2>&1 >/dev/null)
    echo "  memory   $small KB for 100 images, $large KB for 1000"
  fi
}

# --- DLRFIND ---------------------------------------------------------------

# DLRFIND '*.*' over the catalogue at the limits (16379 files and disks),
# to a disk file, in each output form, against cat of the catalogue to a
# file. The aligned columns are DLRFIND's form for a terminal: a terminal
# double preloaded into it makes the file read as one.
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
      "$find" 'cat of the catalogue' 'cat LIST.DIR >CAT.OUT'
  done
  peak "DLRICNF=DISKLORE.CNF \"$bin/dlrfind\" -c LIST.DIR '*.*' >FIND.OUT"
}

# --- DLRLIST ---------------------------------------------------------------

# DLRLIST started on the catalogue at the limits up to its menu (then
# Ctrl-Q), against cat of the catalogue as in DLRFIND's rows, and against
# cat of it to /dev/null, where DLRLIST's screen goes (it writes nothing
# else), the stricter peer; and the same run with a 4-column
# listing of every file to a disk file (key 4, the default printer
# definition, every file, no sort, headers) before the Ctrl-Q, against
# loading the catalogue (cat of it to /dev/null) and writing as many bytes
# as the listing has (dd, in one write). The screen goes to /dev/null.
compare_list() {
  printf '\021' >menu.keys
  printf '4\r\r\rDLIST.TXT\rY\021' >list.keys
  lister='LD_PRELOAD="$clockdouble" DLRREADY=1 "$bin/dlrlist" DISKLORE.CNF LIST.DIR'
  rm -f LIST.TXT
  sh -c "$lister <list.keys >/dev/null 2>&1"
  [ -s LIST.TXT ] || fail "dlrlist wrote no listing"
  bytes=$(size LIST.TXT)
  row "DLRLIST started on 16379 files and disks ($(size LIST.DIR) bytes) to its menu" 2 \
    "$lister <menu.keys >/dev/null 2>&1" 'cat of the catalogue' \
    'LD_PRELOAD="$clockdouble" cat LIST.DIR >CAT.OUT'
  row "DLRLIST started on 16379 files and disks to its menu, the stricter peer" 2 \
    "$lister <menu.keys >/dev/null 2>&1" 'cat of the catalogue to /dev/null' \
    'LD_PRELOAD="$clockdouble" cat LIST.DIR >/dev/null'
  row "DLRLIST 4-column listing of 16379 files to a disk file ($bytes bytes), start to end" 2 \
    "rm -f LIST.TXT; $lister <list.keys >/dev/null 2>&1" "cat of the catalogue to /dev/null, dd of $bytes bytes" \
    "LD_PRELOAD=\"\$clockdouble\" cat LIST.DIR >/dev/null; rm -f W.TXT
     LD_PRELOAD=\"\$clockdouble\" dd if=/dev/zero of=W.TXT bs=$bytes count=1 status=none"
  peak "$lister <list.keys >/dev/null 2>&1"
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

echo "Whole processes, $loop runs a loop, the median of $pairs pairs${pin:+, on processor $cpu}:"
for program in $programs; do
  echo
  compare_$program
done
