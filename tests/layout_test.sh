#!/usr/bin/env bash
# The arrows of the house: every #include of a source under src/ points to
# its own room or to one the README's Layout lets that room use, and inside
# src/files/ only down the list of its rooms.  A header that reaches back up
# is what makes a newcomer lose the way, and nothing else would notice it.
#
#   tests/layout_test.sh SOURCE_DIR
set -euo pipefail
root=$(cd "$1" && pwd)
readme=$root/README.md
cd "$root/src"

# "    files      stats           files → list, …;  stats → list, …" gives
# files: list … and stats: list …
declare -A may
while IFS= read -r rule; do
  room=${rule%% → *}
  may[$room]=" ${rule#* → } "
done < <(sed -n '/^## Layout/,/^## /p' "$readme" | grep '^    .* → ' |
  sed 's/.*   \([a-z]* → .*\)$/\1/' | tr ';' '\n' | sed 's/^ *//; s/,//g; s/ *$//')
((${#may[@]} >= 6)) || { echo "no arrows found in the README's Layout"; exit 1; }

# The rooms of files/, top first, as the README lists them.
files_order=$(sed -n '/^## Layout/,/^## /p' "$readme" | grep '^- `src/files/`' |
  grep -o '`[a-z]*/`' | tr -d '`/' | tr '\n' ' ')
[[ -n $files_order ]] || { echo "no rooms of src/files/ found in the README's Layout"; exit 1; }
rank() {
  local i=0 r
  for r in $files_order; do
    [[ $r == "$1" ]] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}

bad=0
while IFS= read -r source; do
  from=${source%%/*}
  while IFS= read -r target; do
    to=${target%%/*}
    [[ $target == */* ]] || continue  # a header beside it
    if [[ $to != "$from" ]]; then
      # "console → text" is drawn beside its floor; menu holds main too.
      if [[ ${may[$from]-} != *" $to "* ]]; then
        echo "$source includes $target: $from may not use $to"
        bad=1
      fi
    elif [[ $from == files && $source == files/*/* && $target == files/*/* ]]; then
      a=$(cut -d/ -f2 <<<"$source") b=$(cut -d/ -f2 <<<"$target")
      ra=$(rank "$a") rb=$(rank "$b")
      if ((ra < 0 || rb < 0)); then
        echo "$source includes $target: a room of src/files/ the README does not list"
        bad=1
      elif ((rb < ra)); then
        echo "$source includes $target: files/$a lies below files/$b"
        bad=1
      fi
    elif [[ $from == files && $source == files/*/* && $target == files/* && $target != files/*/* ]]; then
      echo "$source includes $target: a room of src/files/ reaches back up to the file commands"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$source")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | grep / | sort)
((bad == 0)) || exit 1
echo "every include points down: ${!may[*]}; files/: $files_order"
