#!/usr/bin/env bash
# Instructions executed in whole sessions on a generated students file of N
# rows, counted by Valgrind (cachegrind), for one build, or for two side by
# side with their ratio.  Unlike time, the count does not move from run to
# run, so it shows differences of a percent that timing on a shared machine
# cannot (the cost of the hardening flags, for one).
#
#   bench/instructions.sh N BIN_DIR [OTHER_BIN_DIR]
#   e.g. cmake --preset release -B build/unhardened -DSTUDENTS_HARDEN=OFF &&
#        cmake --build build/unhardened --target student-records make-students &&
#        bench/instructions.sh 200000 build/unhardened/bin build/release/bin
#
# SHAPES="roster spread shared" counts, on a file of each of those shapes
# (make-students), the whole session, a load and sort, a load and append,
# and a load, a change (the first record deleted) and an append, in place
# of the sessions on dense numbers.  make-students comes from the last
# BIN_DIR given.
set -euo pipefail
n=$1
bins=("$(realpath "$2")")
[ $# -ge 3 ] && bins+=("$(realpath "$3")")
make_students=${bins[-1]}/make-students
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

if [ -n "${SHAPES:-}" ]; then
  for shape in $SHAPES; do "$make_students" "$shape" "$n" > "$dir/$shape.txt"; done
else
  "$make_students" "$n" > "$dir/distinct.txt"
  "$make_students" "$n" $((n / 2)) > "$dir/shared.txt"
fi

# count BIN FILE INPUT: instructions of one session with FILE as the
# students file.
count() {
  rm -rf "$dir/run" && mkdir "$dir/run" && cp "$dir/$2" "$dir/run/Student_information.txt"
  (cd "$dir/run" && echo "$3" | valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
    "$1/student-records" 2>&1 > /dev/null | awk '/I *refs:/ { gsub(",", "", $NF); print $NF }')
}

# sessions: a line NAME|FILE|INPUT for each session counted.  None changes
# the file (an append of the list loaded from it adds nothing).
sessions() {
  if [ -n "${SHAPES:-}" ]; then
    for shape in $SHAPES; do
      echo "$shape: whole session (1 4 9 6 1 6 2 6 3 2 8 1 8 2 7)|$shape.txt|1 4 9 6 1 6 2 6 3 2 8 1 8 2 7 0"
      echo "$shape: load, sort (9)|$shape.txt|1 4 9 0"
      echo "$shape: load, append into the same file (8 2)|$shape.txt|1 4 8 2 0"
      echo "$shape: load, delete the first record (4 1 1), append (8 2)|$shape.txt|1 4 4 1 1 8 2 0"
    done
    return
  fi
  cat <<'EOF'
load (1 4)|distinct.txt|1 4 0
load, print (2)|distinct.txt|1 4 2 0
load, export (8 1)|distinct.txt|1 4 8 1 0
load, sort (9), numbers distinct|distinct.txt|1 4 9 0
load, sort (9), half the numbers shared|shared.txt|1 4 9 0
load, append into the same file (8 2)|distinct.txt|1 4 8 2 0
load, statistics (6 1, 6 2, 6 3)|distinct.txt|1 4 6 1 6 2 6 3 0
load, destroy (7)|distinct.txt|1 4 7 0
EOF
}

if [ ${#bins[@]} = 2 ]; then
  echo "| session on $n rows | first build | second build | second / first |"
  echo "|---|---:|---:|---:|"
else
  echo "| session on $n rows | instructions |"
  echo "|---|---:|"
fi
while IFS='|' read -r name file input; do
  first=$(count "${bins[0]}" "$file" "$input")
  if [ ${#bins[@]} = 2 ]; then
    second=$(count "${bins[1]}" "$file" "$input")
    awk -v n="$name" -v a="$first" -v b="$second" 'BEGIN { printf "| %s | %d | %d | %.3f |\n", n, a, b, b / a }'
  else
    echo "| $name | $first |"
  fi
done < <(sessions)
