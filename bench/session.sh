#!/usr/bin/env bash
# Times whole sessions of the program on a students file of N rows
# (default 1,000,000) and prints, for each, the median seconds of RUNS runs
# (default 3) and the peak resident memory.
#
#   [RUNS=5] bench/session.sh [N]        after: cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
bin=${BIN:-build/release/bin}
prog=$(realpath "$bin/student-records")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$bin/make-students" "$n" > "$dir/distinct.txt"
"$bin/make-students" "$n" $((n / 2)) > "$dir/shared.txt"
{ echo "1 3"; cat "$dir/distinct.txt"; echo "0"; echo "0"; } > "$dir/typed.txt"

# run NAME FILE INPUT: the session RUNS times (default 3) with FILE as the
# students file; the median time and the largest peak.  No session changes
# the file (an append of the list loaded from it adds nothing), so it is
# copied once, and the writing back of the copy is not timed with the runs.
run() {
  local name=$1 file=$2 input=$3 secs=() most=0
  cp "$dir/$file" "$dir/Student_information.txt"
  sync
  for _ in $(seq "${RUNS:-3}"); do
    local start=$EPOCHREALTIME kib
    kib=$(cd "$dir" && /usr/bin/time -f "%M" "$prog" < "$input" 2>&1 >/dev/null)
    secs+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')")
    ((kib > most)) && most=$kib
  done
  local median
  median=$(printf '%s\n' "${secs[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '| %-48s | %6.3f | %7.1f |\n' "$name" "$median" "$(awk -v k="$most" 'BEGIN { print k / 1024 }')"
}
session() {  # session NAME FILE TEXT
  printf '%s' "$3" > "$dir/input"
  run "$1" "$2" "$dir/input"
}

echo "students file: $n rows"
echo "| session | seconds | peak MiB |"
echo "|---|---:|---:|"
session "start and end" distinct.txt "0"
session "load (1 4)" distinct.txt "1 4 0"
session "load, print to /dev/null (2)" distinct.txt "1 4 2 0"
session "load, rewrite the export file (8 1)" distinct.txt "1 4 8 1 0"
session "load, sort (9), numbers distinct" distinct.txt "1 4 9 0"
session "load, sort (9), half the numbers shared" shared.txt "1 4 9 0"
session "load, statistics (6 1, 6 2, 6 3)" distinct.txt "1 4 6 1 6 2 6 3 0"
session "load, find a missing number (5)" distinct.txt "1 4 5 -1 0"
session "load, append into the same file (8 2)" distinct.txt "1 4 8 2 0"
session "load, destroy (7)" distinct.txt "1 4 7 0"
run "type $n records, ordered build (1 3)" distinct.txt "$dir/typed.txt"
session "whole session: load 9 6 2 print export append 7" distinct.txt \
  "1 4 9 6 1 6 2 6 3 2 8 1 8 2 7 0"
