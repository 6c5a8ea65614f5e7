#!/usr/bin/env bash
# Every manual page under the given directory renders at 80 columns without
# a single troff warning (groff -ww) and without a line wider than 80 display
# columns: both read from the source (man -l) and installed, where man loads
# the macros of the page's language (Chinese line breaking, for zh_CN).
#
#   tests/manual_test.sh MAN_DIR
set -euo pipefail
src=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 MANWIDTH=80 MANROFFOPT=-ww
unset MANOPT MANPATH MANPAGER PAGER

# `man` with its warnings kept apart; fails on any warning or a wide line.
check() {
  local what=$1
  shift
  "$@" > "$work/page.txt" 2> "$work/warnings.txt" || true
  if [ ! -s "$work/page.txt" ]; then
    echo "$what: rendered nothing"
    cat "$work/warnings.txt"
    return 1
  fi
  if [ -s "$work/warnings.txt" ]; then
    echo "$what: $(wc -l < "$work/warnings.txt") warnings"
    cat "$work/warnings.txt"
    return 1
  fi
  local widest
  widest=$(wc -L < "$work/page.txt")
  if [ "$widest" -gt 80 ]; then
    echo "$what: a line of $widest columns"
    while IFS= read -r line; do
      [ "$(printf '%s' "$line" | wc -L)" -le 80 ] || printf '%s\n' "$line"
    done < "$work/page.txt"
    return 1
  fi
}

pages=$(cd "$src" && find . -name '*.[1-9]' | sed 's|^\./||' | sort)
[ -n "$pages" ] || { echo "no manual page under $src"; exit 1; }
failed=0
for page in $pages; do
  dir=$(dirname "$page")
  file=$(basename "$page")
  section=${file##*.}
  name=${file%.*}
  lang=$([ "$dir" = . ] && echo C || echo "$dir")
  mkdir -p "$work/man/$dir/man$section"
  gzip -9 -n -c "$src/$page" > "$work/man/$dir/man$section/$file.gz"
  check "$page (source)" man -l "$src/$page" || failed=1
  cp "$work/page.txt" "$work/source.txt"
  check "$page (installed, $lang)" env MANPATH="$work/man" man -L "$lang" "$section" "$name" || failed=1
  # The same page, found where man looks for the language.
  cmp -s "$work/source.txt" "$work/page.txt" || { echo "$page: man -L $lang shows another page"; failed=1; }
done
[ "$failed" = 0 ]
echo "manual pages: $(echo "$pages" | wc -l), no warning, at most 80 columns"
