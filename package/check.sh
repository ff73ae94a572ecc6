#!/bin/sh
# The Debian package of BUILD, checked as far as that goes without root:
# its fields and files (dpkg-deb --info and --contents), stripped programs,
# dependencies no wider than the C libraries and libarchive, lintian's
# verdict when lintian is installed, the same tree as make install
# (INSTALLED, staged with DESTDIR and PREFIX=/usr), then installed with dpkg
# into a private root, tried there (each program with its version, dlrdemo
# and the sample, an archive read by dlrscan, the manual pages, the
# copyright file and the changelog) and removed again without a trace.
# Usage: sh package/check.sh BUILD INSTALLED
set -u
build=$1
installed=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$(ls -t "$build"/disklore-utilities_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  echo "package: no disklore-utilities_*.deb in $build (make package)" >&2
  exit 1
fi
deb=$(readlink -f "$deb")
. "$root/tests/support/shelltest.sh"

# The control fields.
dpkg-deb --field "$deb" >"$work/fields" || fail "dpkg-deb --field $deb"
field() { sed -n "s/^$1: //p" "$work/fields"; }
[ "$(field Package)" = disklore-utilities ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
for f in Version Maintainer Installed-Size; do
  [ -n "$(field $f)" ] || fail "no $f field"
done
[ "$(field Description)" = "catalogue floppy disks and list, annotate, merge and search DISKLORE catalogues" ] ||
  fail "Description is '$(field Description)'"
dpkg-deb --info "$deb" | grep -q '^  dlrdemo starts dlrlist' || fail "the long description is missing"
# What dpkg-shlibdeps found, the C library, at most the C++ runtime; and
# libarchive, which DLRSCAN loads for archives.
depends=$(field Depends)
echo "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -q '^libc6 (>= [0-9.]*)' || fail "Depends is '$depends', without libc6"
echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx 'libarchive13' ||
  fail "Depends is '$depends', without libarchive13"
echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | while read -r dep; do
  case $dep in
    libc6|libarchive13|libarchive13t64|libstdc++6|libgcc-s1) ;;
    *) echo "FAIL: Depends names $dep"; exit 1 ;;
  esac
done || failures=$((failures + 1))

# The files: under /usr, owned by root; every program with its manual page;
# the sample and the copyright file.
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents $deb"
awk '$2 != "root/root" || $6 !~ /^\.\/usr\// { print "FAIL: " $0; bad = 1 } END { exit bad }' "$work/contents" ||
  failures=$((failures + 1))
paths=$(awk '{ print $6 }' "$work/contents")
has() { echo "$paths" | grep -qx "./usr/$1" || fail "the package has no /usr/$1"; }
programs=$(echo "$paths" | sed -n 's|^\./usr/bin/\(.\)|\1|p')
for p in dlrlist dlrnotes dlrjoin dlrscan dlrfind dlrdemo; do
  echo "$programs" | grep -qx "$p" || fail "the package has no /usr/bin/$p"
done
for p in $programs; do
  has "share/man/man1/$p.1.gz"
done
for f in DISKLORE.DIR NEWDISKS.DIR DISKLORE.CNF DLRPRINT.DEF LABELS.DEF COMMENTS.TXT GAMES1.IMA TOOLKIT.IMG; do
  has "share/disklore/$f"
done
has share/doc/disklore-utilities/copyright
has share/doc/disklore-utilities/changelog.Debian.gz

# lintian is not on every build machine: run when installed, its errors fail
# the check and its warnings are shown.
if command -v lintian >/dev/null 2>&1; then
  lintian --no-cfg --fail-on error "$deb" >"$work/lintian" 2>&1
  verdict=$?
  grep -v '^running with root privileges' "$work/lintian"
  [ "$verdict" -eq 0 ] || fail "lintian found errors in $deb"
  linted=", lintian"
else
  echo "package: lintian is not installed; the package is not linted"
  linted=
fi

# dpkg into a private root: the files land as make install puts them.
dpkg=$work/root
mkdir -p "$dpkg/var/lib/dpkg/info" "$dpkg/var/lib/dpkg/updates" "$dpkg/var/lib/dpkg/triggers"
touch "$dpkg/var/lib/dpkg/status" "$dpkg/var/lib/dpkg/available"
PATH=$PATH:/usr/sbin:/sbin
dpkgin() { HOME=$work dpkg --root="$dpkg" --force-not-root --log=/dev/null "$@"; }
if ! dpkgin --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  fail "dpkg -i $deb"
fi
dpkgin -s disklore-utilities 2>/dev/null | grep -qx 'Status: install ok installed' || fail "dpkg does not list the package as installed"
diff -r "$installed/usr" "$dpkg/usr" >"$work/diff" || { cat "$work/diff"; fail "make install and the package install different trees"; }

# --version ends with the suite's version, which is the package's without its
# Debian revision, and the licence; the manual pages' headers carry it too.
version=$(field Version)
suite="DISKLORE utilities ${version%-*}"
for p in $programs; do
  f=$dpkg/usr/bin/$p
  if [ "$(head -c 4 "$f")" = "$(printf '\177ELF')" ]; then
    readelf -S --wide "$f" | grep -q ' \.symtab \| \.debug_' && fail "/usr/bin/$p is not stripped"
  fi
  timeout 10 "$f" --version >"$work/version" 2>&1 </dev/null || fail "$p --version failed"
  [ -s "$work/version" ] || fail "$p --version said nothing"
  [ "$(tail -n 2 "$work/version" | head -n 1)" = "$suite" ] || fail "$p --version does not say $suite"
  tail -n 1 "$work/version" | grep -q 'MIT licence' || fail "$p --version does not end with the licence"
  gzip -dc "$dpkg/usr/share/man/man1/$p.1.gz" | head -n 1 | grep -qF "\"$suite\"" ||
    fail "the manual page of $p does not name $suite in its header"
  warnings=$(MANWIDTH=80 man --warnings -l "$dpkg/usr/share/man/man1/$p.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $p: $warnings"
done

# The copyright file: machine-readable, the MIT licence with the text of
# LICENSE (below its title and copyright lines) as its standalone paragraph.
doc=$dpkg/usr/share/doc/disklore-utilities
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
awk 'text { sub(/^ /, ""); if ($0 == ".") $0 = ""; print } /^License: MIT$/ && blank { text = 1 } { blank = $0 == "" }' \
  "$doc/copyright" >"$work/licence"
sed '1,4d' "$root/LICENSE" | cmp -s - "$work/licence" || fail "the licence in the copyright file is not LICENSE's"
# The changelog's first entry is this package's version, by its maintainer.
gzip -dc "$doc/changelog.Debian.gz" >"$work/changelog" || fail "changelog.Debian.gz cannot be read"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's first entry is not version $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(field Maintainer)" ] ||
  fail "the changelog's first entry is not signed by the package's maintainer"

# DLRSCAN loads libarchive when it meets an archive: a gzipped image of the
# sample is catalogued by the installed program.
mkdir "$work/scan"
gzip -c "$dpkg/usr/share/disklore/GAMES1.IMA" >"$work/scan/GAMES1.IMA.gz"
(cd "$work/scan" && "$dpkg/usr/bin/dlrscan" -q -c SCAN.DIR GAMES1.IMA.gz) >"$work/scan.log" 2>&1 && [ -s "$work/scan/SCAN.DIR" ] ||
  { cat "$work/scan.log"; fail "the installed dlrscan cannot read a gzipped image"; }
sh "$root/sample/dlrdemo_test.sh" "$dpkg/usr/bin" "$dpkg/usr/share/disklore" || fail "dlrdemo of the installed package"

# dpkg -r takes every file and folder of the package away.
dpkgin -r disklore-utilities >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r disklore-utilities"; }
left=$(find "$dpkg" -path "$dpkg/var" -prune -o ! -path "$dpkg" -print)
[ -z "$left" ] || fail "dpkg -r left $left"

if [ "$failures" -ne 0 ]; then
  echo "package: $failures checks failed for $deb"
  exit 1
fi
echo "package: $(basename "$deb") checked: fields, files$linted, install and removal"
