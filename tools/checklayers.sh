#!/bin/sh
# checklayers.sh [ROOT]: the layering of the source tree at ROOT (default:
# the current folder). The layers are the ```layers block of HACKING.md,
# else of README.md: one layer a line, bottom first, each the folders it
# holds; `#` begins a comment. A .cc or .h file may include (#include "...")
# the headers of its own folder and of the folders of lower layers; a line
# `also PATTERN FOLDER...` lets the files whose name matches PATTERN (a
# shell pattern) include those folders too. Every other include, up the map
# or sideways to another folder of the same layer, is told as FILE:LINE,
# and so is a file or an include in a folder the map does not name.
# Exit status: 0 when every include keeps to the map, 1 when one does not,
# 2 when there is no map.
set -u
root=${1:-.}
cd "$root" || exit 2
map=
for f in HACKING.md README.md; do
  if [ -f "$f" ] && grep -q '^```layers[[:space:]]*$' "$f"; then
    map=$f
    break
  fi
done
if [ -z "$map" ]; then
  echo "checklayers: no \`\`\`layers block in HACKING.md or README.md of $root" >&2
  exit 2
fi

# The sources; build trees and the demo folder left out.
find . \( -path ./.git -o -path './build*' -o -path ./demo \) -prune -o \
     -type f \( -name '*.cc' -o -name '*.h' \) -exec awk -v map="$map" '
    # The folder of a path: the longest folder of the map it lies in.
    function folderof(path,   f) {
      f = path
      while (f ~ /\//) {
        sub(/\/[^\/]*$/, "", f)
        if (f in level) return f
      }
      return ""
    }
    # A shell pattern as an anchored regular expression.
    function globre(p,   r, c, i) {
      r = "^"
      for (i = 1; i <= length(p); i++) {
        c = substr(p, i, 1)
        if (c == "*") r = r ".*"
        else if (c == "?") r = r "."
        else if (c ~ /[.+^$()}{|\\\[\]]/) r = r "\\" c
        else r = r c
      }
      return r "$"
    }
    function allowed(file, to,   base, k) {
      base = file
      sub(/.*\//, "", base)
      for (k = 1; k <= nalso; k++)
        if (base ~ alsore[k] && ((k, to) in alsoto)) return 1
      return 0
    }
    NR == FNR {
      if ($0 ~ /^```layers[ \t]*$/) { inblock = 1; next }
      if (inblock && $0 ~ /^```/) { inblock = 0; done = 1; next }
      if (!inblock || done) next
      sub(/#.*/, "")
      if (NF == 0) next
      if ($1 == "also") {
        alsore[++nalso] = globre($2)
        for (i = 3; i <= NF; i++) { f = $i; sub(/\/$/, "", f); alsoto[nalso, f] = 1 }
        next
      }
      ++layers
      for (i = 1; i <= NF; i++) { f = $i; sub(/\/$/, "", f); level[f] = layers }
      next
    }
    FNR == 1 {
      name = FILENAME
      sub(/^\.\//, "", name)
      from = folderof(name)
      if (from == "") {
        printf "%s: its folder is not on the map in %s\n", name, map
        bad = 1
      }
    }
    from != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
      target = $0
      sub(/^[^"]*"/, "", target)
      sub(/".*/, "", target)
      # A name without a folder is beside the file that includes it.
      if (target !~ /\//) { dir = name; sub(/\/[^\/]*$/, "", dir); target = dir "/" target }
      to = folderof(target)
      if (to == "") {
        printf "%s:%d: #include \"%s\": its folder is not on the map in %s\n", name, FNR, target, map
        bad = 1
      } else if (to != from && level[to] >= level[from] && !allowed(name, to)) {
        printf "%s:%d: #include \"%s\" points %s, from %s (layer %d) to %s (layer %d)\n", name, FNR, target,
               (level[to] > level[from] ? "up" : "sideways"), from, level[from], to, level[to]
        bad = 1
      }
    }
    END { exit bad }
  ' "$map" {} + || {
  echo "checklayers: includes that break the layers of $map (above)" >&2
  exit 1
}
