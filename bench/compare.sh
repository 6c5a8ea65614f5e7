#!/usr/bin/env bash
# The program beside the tools a user would compare it with, on the same
# generated students file: ratios of medians over paired runs.
#
#   bench/compare.sh [N] [RUNS]      after: cmake --build --preset release
#
# Prints the README's comparison table: load against `wc -l`; load, sort
# and export, and a whole session, against GNU sort (all threads, and one);
# load and append back against load alone; memory per record; and the
# growth per doubling from 250,000 to 4,000,000 rows.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
runs=${2:-5}
bin=${BIN:-build/release/bin}
prog=$(realpath "$bin/student-records")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# seconds COMMAND...: wall time of one run, output discarded.
seconds() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# session INPUT: one run of the program in $dir, whose students file is put
# there beforehand (none of the sessions below changes it: their appends add
# nothing), so that copying it is not timed.  The input comes from a file, so
# that the program is started as the tools are, without a subshell or a pipe
# whose start would be timed with it.
session() {
  local in=$dir/in.${1// /_}
  [[ -e $in ]] || printf '%s' "$1" > "$in"
  "$prog" < "$in"
}

# ratio NAME A B: the median over paired runs of time(A) / time(B), where A
# and B are functions of this script (so that no shell start is timed).
ratio() {
  local name=$1 a=$2 b=$3 r=()
  for _ in $(seq "$runs"); do
    local ta tb
    ta=$(seconds "$a")
    tb=$(seconds "$b")
    r+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f", x / y }')")
  done
  printf '| %-58s | %6.2fx |\n' "$name" "$(printf '%s\n' "${r[@]}" | median)"
}

"$bin/make-students" "$n" > "$dir/file.txt"
cd "$dir"
file=$dir/file.txt
cp "$file" "$dir/Student_information.txt"
echo "students file: $n rows, $(stat -c %s "$file") bytes; $(nproc) cores; medians of $runs paired runs"
echo
echo "| comparison | ratio |"
echo "|---|---:|"
load() { session "1 4 0"; }
load_sort_export() { session "1 4 9 8 1 0"; }
whole() { session "1 4 9 2 8 1 8 2 7 0"; }
load_append() { session "1 4 8 2 0"; }
lines() { wc -l "$file"; }
gnu_sort() { LC_ALL=C sort -s -n -k1,1 "$file"; }
gnu_sort_one() { LC_ALL=C sort --parallel=1 -s -n -k1,1 "$file"; }
ratio "load (1 4) / wc -l" load lines
ratio "load, sort, export (1 4 9 8 1) / GNU sort, all threads" load_sort_export gnu_sort
ratio "load, sort, export / GNU sort --parallel=1" load_sort_export gnu_sort_one
ratio "load, sort, print, export, append, destroy / GNU sort" whole gnu_sort
ratio "load and append into the same file (1 4 8 2) / load" load_append load

# Memory: peak resident bytes a record beyond the program's own start.
kib() { (cd "$dir" && printf '%s' "$1" | /usr/bin/time -f %M "$prog" 2>&1 > /dev/null | tail -1); }
base=$(kib "0")
loaded=$(kib "1 4 0")
sorted=$(kib "1 4 9 0")
echo
echo "| memory | bytes a record |"
echo "|---|---:|"
awk -v b="$base" -v l="$loaded" -v s="$sorted" -v n="$n" 'BEGIN {
  printf "| after the load | %.1f |\n| peak of the sort | %.1f |\n", (l - b) * 1024 / n, (s - b) * 1024 / n }'

# Growth per doubling, for each command alone: bench/table.sh (Google
# Benchmark, 250k to 4M rows for load, sort, export and append).
