#!/bin/sh
# dlrdemo of a build or an installed tree: the sample copied into a fresh
# folder and DLRLIST started there on it; folders that are not new or empty
# refused; DLRJOIN and the printer working on the copies.
# Usage: sh sample/dlrdemo_test.sh BIN SAMPLE   (the folders of dlrdemo and
# of the sample files it copies)
set -u
bin=$(cd "$1" && pwd)
sample=$(cd "$2" && pwd)
demo=$bin/dlrdemo
. "$(dirname "$0")/../tests/support/shelltest.sh"
cd "$work"
# expect STATUS TEXT COMMAND...: COMMAND ends with STATUS and its output
# (both streams, in out.txt) holds TEXT.
expect() {
  status=$1 text=$2
  shift 2
  timeout 60 "$@" >out.txt 2>&1 </dev/null
  got=$?
  [ "$got" = "$status" ] || fail "$* ended with $got, not $status"
  grep -qF -- "$text" out.txt || { fail "$* did not say \"$text\":"; cat out.txt; }
}
files="DISKLORE.DIR NEWDISKS.DIR DISKLORE.CNF DLRPRINT.DEF LABELS.DEF COMMENTS.TXT GAMES1.IMA TOOLKIT.IMG"
same_as_sample() {
  for f in $files; do
    cmp -s "$sample/$f" "$1/$f" || fail "$1/$f is not the sample's"
  done
}

expect 0 "usage: dlrdemo [FOLDER]" "$demo" --help
expect 0 "usage: dlrdemo [FOLDER]" "$demo" -h
expect 0 "dlrdemo - starts DLRLIST" "$demo" --version
# Its version and licence lines are those the programs end theirs with.
"$bin/dlrlist" --version </dev/null | tail -n 2 >suite.txt
tail -n 2 out.txt | cmp -s - suite.txt || { fail "dlrdemo --version does not end as dlrlist's:"; cat out.txt suite.txt; }
grep -q '^DISKLORE utilities [0-9]' suite.txt || fail "dlrlist --version does not give the suite's version"
expect 2 "usage: dlrdemo" "$demo" one two
expect 2 "usage: dlrdemo" "$demo" -x
expect 2 "usage: dlrdemo" "$demo" ""

# A new folder: the sample's files and DLRLIST at its menu with the sample
# catalogue and configuration loaded, the names from the environment
# ignored. V0NP prints the volume list, which goes to PRINTER.TXT in the
# folder; a key after "Ready printer", then Ctrl-Q ends the program.
printf 'V0NP \021' | DLRICNF=/nonexistent/X.CNF DLRIDIR=/nonexistent/X.DIR timeout 60 "$demo" >out.txt 2>&1
[ $? = 0 ] || fail "dlrdemo did not end with status 0 at Ctrl-Q"
for text in "dlrdemo: the sample is in $work/disklore-demo" "Configuration initialized from file DISKLORE.CNF" \
            "Loading from DISKLORE.DIR..." "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:"; do
  grep -qF -- "$text" out.txt || fail "dlrdemo did not show \"$text\""
done
same_as_sample disklore-demo
grep -qs LETTERS88 disklore-demo/PRINTER.TXT || fail "the volume list did not reach disklore-demo/PRINTER.TXT"

# DLRJOIN merges the two sample catalogues there.
(cd disklore-demo && printf 'DISKLORE.DIR\nNEWDISKS.DIR\nMERGED.DIR\n\n\n' | timeout 60 "$bin/dlrjoin" >../join.txt 2>&1) ||
  fail "dlrjoin on the sample failed: $(cat join.txt)"
grep -qF '** Done **' join.txt || fail "dlrjoin did not say ** Done **"
[ -s disklore-demo/MERGED.DIR ] || fail "dlrjoin wrote no MERGED.DIR"

# DLRSCAN adds the new disk image to the sample catalogue there and
# catalogues GAMES1 again in its place, its comments kept.
(cd disklore-demo && timeout 60 "$bin/dlrscan" TOOLKIT.IMG >../scan.txt 2>&1) || fail "dlrscan failed: $(cat scan.txt)"
grep -q '^TOOLKIT .* subdirectories 1  ARC members 4$' scan.txt || fail "dlrscan did not add TOOLKIT: $(cat scan.txt)"
cmp -s "$sample/DISKLORE.DIR" disklore-demo/DISKLORE.BAK || fail "dlrscan kept no .BAK of the sample catalogue"
(cd disklore-demo && timeout 60 "$bin/dlrscan" --replace GAMES1.IMA >../scan.txt 2>&1) ||
  fail "dlrscan --replace failed: $(cat scan.txt)"
grep -q '^GAMES1 .*(replaced)$' scan.txt || fail "dlrscan did not replace GAMES1: $(cat scan.txt)"
grep -qs 'Asteroids clone' disklore-demo/DISKLORE.DIR || fail "dlrscan --replace lost a comment of GAMES1"

# Without a name the next free one is taken; the earlier folder is left alone.
printf '\021' | timeout 60 "$demo" >out.txt 2>&1 || fail "a second dlrdemo failed"
same_as_sample disklore-demo.2
[ -s disklore-demo/MERGED.DIR ] || fail "a second dlrdemo touched the first folder"

# A named folder must be new or empty.
mkdir empty
printf '\021' | timeout 60 "$demo" empty >out.txt 2>&1 || fail "dlrdemo refused an empty folder"
same_as_sample empty
expect 1 "disklore-demo is not empty" "$demo" disklore-demo
[ -s disklore-demo/MERGED.DIR ] || fail "a refused folder was changed"
touch plain
expect 1 "plain exists and is not a folder" "$demo" plain

# Without the sample beside it, dlrdemo says so.
mkdir -p lone/bin
cp "$demo" "$bin/dlrlist" lone/bin/
expect 1 "DISKLORE.DIR is missing" lone/bin/dlrdemo fresh
[ ! -e fresh ] || fail "dlrdemo made a folder without a sample"

finish dlrdemo
