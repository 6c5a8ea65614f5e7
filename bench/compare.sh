#!/usr/bin/env bash
# The program beside the tools a user would compare it with, on generated
# students files of three shapes (make-students: roster, spread, dense), as
# medians of paired runs: each round runs the program and what it is
# compared with one right after the other, so that a busy machine slows
# both alike.
#
#   bench/compare.sh [N] [RUNS]              after: cmake --build --preset release
#   GROWTH=1 bench/compare.sh                growth up to 8,000,000 rows too
#   SHAPES="roster spread" bench/compare.sh  some shapes only
#   BIN=/tmp/bin bench/compare.sh            the program and make-students
#                                            from there (a copy, so that a
#                                            build meanwhile cannot replace
#                                            them in the middle of a run)
#
# For each shape it prints:
# - load (1 4) / `wc -l`;
# - load, sort, export (1 4 9 8 1) / GNU `sort -s -n -k1,1`, all threads and
#   one, its output written to a file as the export is;
# - the whole session (load, sort, statistics, print, export, append,
#   destroy) / GNU sort, all threads;
# - load and append (1 4 8 2) / load, or "noise" when the median is below 1;
# - bytes a record at the peak of a load and of the whole session, of the
#   whole process and beyond what the program holds when it starts;
# - the growth per doubling of load, sort, export and append (each the
#   median of its session's time less the session without it): 125k to 1M
#   rows, where the list leaves the last-level cache, always; 1M to 8M with
#   GROWTH=1 (some minutes: the files of 8M rows are 0.4 GB each).
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
runs=${2:-9}
bin=${BIN:-build/release/bin}
prog=$(realpath "$bin/student-records")
make_students=$(realpath "$bin/make-students")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# seconds COMMAND...: wall time of one run, output discarded.
seconds() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# session INPUT: one run of the program in $dir on the students file put
# there beforehand (no session below changes it: their appends add nothing).
# The input comes from a file, so that the program starts as the tools do,
# without a pipe whose start would be timed with it.
session() {
  local in=$dir/in.${1// /_}
  [[ -e $in ]] || printf '%s' "$1" > "$in"
  "$prog" < "$in"
}
start_end() { session "0"; }
load() { session "1 4 0"; }
load_sort() { session "1 4 9 0"; }
load_export() { session "1 4 8 1 0"; }
load_append() { session "1 4 8 2 0"; }
load_sort_export() { session "1 4 9 8 1 0"; }
whole() { session "1 4 9 6 1 6 2 6 3 2 8 1 8 2 7 0"; }
lines() { wc -l Student_information.txt; }
gnu_sort() { LC_ALL=C sort -s -n -k1,1 -o sorted.txt Student_information.txt; }
gnu_sort_one() { LC_ALL=C sort --parallel=1 -s -n -k1,1 -o sorted.txt Student_information.txt; }

# paired A B: RUNS lines of "time(A) time(B)", A and B run one after the
# other in each round, B first in every other round: a run finds the memory
# the one before it gave back, and should not always find the same one's.
# A and B are functions of this script, so that no shell start is timed.
paired() {
  local ta tb round
  for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
      ta=$(seconds "$1")
      tb=$(seconds "$2")
    else
      tb=$(seconds "$2")
      ta=$(seconds "$1")
    fi
    echo "$ta $tb"
  done
}

# ratio NAME A B [noise]: the median of time(A) / time(B) over paired runs;
# with "noise", a median below 1 is printed as that word.
ratio() {
  local median_ratio
  median_ratio=$(paired "$2" "$3" | awk '{ printf "%.4f\n", $1 / $2 }' | median)
  if [[ ${4:-} == noise ]] && awk -v r="$median_ratio" 'BEGIN { exit !(r < 1) }'; then
    printf '| %-62s | %7s |\n' "$1" noise
  else
    printf '| %-62s | %6.2fx |\n' "$1" "$median_ratio"
  fi
}

# made SHAPE ROWS: the students file of that shape and size in place.
made() { "$make_students" "$1" "$2" > Student_information.txt; }

# kib INPUT: the peak resident KiB of one session.
kib() { printf '%s' "$1" | /usr/bin/time -f %M "$prog" 2>&1 > /dev/null | tail -1; }

memory() {
  local base loaded peak
  base=$(kib "0")
  loaded=$(kib "1 4 0")
  peak=$(kib "1 4 9 6 1 6 2 6 3 2 8 1 8 2 7 0")
  awk -v b="$base" -v l="$loaded" -v p="$peak" -v n="$n" 'BEGIN {
    printf "| bytes a record, peak of a load, with the process / beyond its start | %.1f / %.1f |\n", l * 1024 / n, (l - b) * 1024 / n
    printf "| bytes a record, peak of the whole session, likewise | %.1f / %.1f |\n", p * 1024 / n, (p - b) * 1024 / n }'
}

# command_ms WITH WITHOUT: the median over paired runs of time(WITH) -
# time(WITHOUT), in milliseconds: what the one command WITH adds costs.
command_ms() {
  paired "$1" "$2" | awk '{ printf "%.4f\n", ($1 - $2) * 1000 }' | median
}

# growth SHAPE SIZES...: each command's time at each size and its growth
# over each doubling.
growth() {
  local shape=$1 sizes=("${@:2}") cmd
  declare -A ms
  for rows in "${sizes[@]}"; do
    made "$shape" "$rows"
    ms[load,$rows]=$(command_ms load start_end)
    ms[sort,$rows]=$(command_ms load_sort load)
    ms[export,$rows]=$(command_ms load_export load)
    ms[append,$rows]=$(command_ms load_append load)
  done
  local header="| $shape: command |" rule="|---|"
  for rows in "${sizes[@]}"; do header+=" $rows ms |"; rule+="---:|"; done
  for ((i = 1; i < ${#sizes[@]}; ++i)); do header+=" ×${sizes[i - 1]}→${sizes[i]} |"; rule+="---:|"; done
  echo "$header"
  echo "$rule"
  for cmd in load sort export append; do
    local line="| $cmd |"
    for rows in "${sizes[@]}"; do line+=" $(printf '%.1f' "${ms[$cmd,$rows]}") |"; done
    for ((i = 1; i < ${#sizes[@]}; ++i)); do
      line+=" $(awk -v a="${ms[$cmd,${sizes[i - 1]}]}" -v b="${ms[$cmd,${sizes[i]}]}" \
        'BEGIN { if (a <= 0 || b <= 0) print "noise"; else printf "%.2fx", b / a }') |"
    done
    echo "$line"
  done
}

echo "$(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); medians of $runs paired runs"
for shape in ${SHAPES:-roster spread dense}; do
  made "$shape" "$n"
  echo
  echo "## $shape: $n rows, $(stat -c %s Student_information.txt) bytes"
  echo
  echo "| figure | value |"
  echo "|---|---:|"
  ratio "load (1 4) / wc -l" load lines
  ratio "load, sort, export (1 4 9 8 1) / GNU sort, all threads" load_sort_export gnu_sort
  ratio "load, sort, export / GNU sort --parallel=1" load_sort_export gnu_sort_one
  ratio "whole session / GNU sort, all threads" whole gnu_sort
  ratio "load and append (1 4 8 2) / load" load_append load noise
  memory
  echo
  sizes=(125000 250000 500000 1000000)
  [[ -n ${GROWTH:-} ]] && sizes+=(2000000 4000000 8000000)
  growth "$shape" "${sizes[@]}"
done
