#!/usr/bin/env bash
# The Windows program gives the Linux program's bytes: the output and both
# files of a few hundred generated sessions, piped, several at a time.
#
#   tests/windows/matches_linux.sh EXE NATIVE_BIN_DIR [SESSIONS [JOBS]]
set -euo pipefail
exe=$(realpath "$1")
native=$(realpath "$2")
count=${3:-300}
jobs=${4:-1}
wine=${WINE:-wine64}
for tool in "$native/student-records" "$native/make-sessions"; do
  [ -x "$tool" ] || { echo "needs the Linux build first (cmake --workflow --preset release): $tool"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
# One Wine server for all the runs, so that each start costs milliseconds.
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true

"$native/make-sessions" "$work" "$count"

# compare K: session K in both programs, each in a directory of its own;
# prints what differs, and fails, when anything does.
compare() {
  local k=$1 side d same=1
  for side in linux windows; do
    d="$work/$k-$side"
    mkdir "$d"
    [ -e "$work/$k.txt" ] && cp "$work/$k.txt" "$d/Student_information.txt"
    [ -e "$work/$k.csv" ] && cp "$work/$k.csv" "$d/Student_information.csv"
    if [ "$side" = linux ]; then
      (cd "$d" && "$native/student-records" < "$work/$k.in" > "$work/$k-$side.out")
    else
      local status=0
      (cd "$d" && "$wine" "$exe" < "$work/$k.in" > "$work/$k-$side.out" 2> "$work/$k-$side.err") || status=$?
      # Now and then, with the suite's shards busy beside it, Wine starts
      # nothing: not a byte, where the program's first act is its menu.  Such
      # a run is said and made again, in a fresh directory; any other output
      # is compared as it is.
      if [ ! -s "$work/$k-$side.out" ]; then
        echo "session $k: Wine gave no output (status $status): $(head -c 300 "$work/$k-$side.err"), run again"
        rm -rf "$d" && mkdir "$d"
        [ -e "$work/$k.txt" ] && cp "$work/$k.txt" "$d/Student_information.txt"
        [ -e "$work/$k.csv" ] && cp "$work/$k.csv" "$d/Student_information.csv"
        status=0
        (cd "$d" && "$wine" "$exe" < "$work/$k.in" > "$work/$k-$side.out" 2> "$work/$k-$side.err") || status=$?
      fi
    fi
  done
  cmp -s "$work/$k-linux.out" "$work/$k-windows.out" || same=0
  for f in Student_information.txt Student_information.csv; do
    if [ -e "$work/$k-linux/$f" ] || [ -e "$work/$k-windows/$f" ]; then
      cmp -s "$work/$k-linux/$f" "$work/$k-windows/$f" || same=0
    fi
  done
  [ "$(ls "$work/$k-linux")" = "$(ls "$work/$k-windows")" ] || same=0
  if [ "$same" = 0 ]; then
    echo "session $k differs (Wine's status $status):"
    head -c 2000 "$work/$k-windows.err"
    cmp "$work/$k-linux.out" "$work/$k-windows.out" || true
    ls "$work/$k-linux" "$work/$k-windows"
    return 1
  fi
  rm -rf "$work/$k-linux" "$work/$k-windows"
}

# The sessions in `jobs` stripes at once; each stripe counts what differed.
for ((stripe = 0; stripe < jobs; ++stripe)); do
  (
    differ=0
    for ((k = stripe; k < count; k += jobs)); do compare "$k" || differ=$((differ + 1)); done
    echo "$differ" > "$work/differ-$stripe"
  ) &
done
wait
differ=$(cat "$work"/differ-* | awk '{ n += $1 } END { print n + 0 }')
[ "$(ls "$work"/differ-* | wc -l)" = "$jobs" ] || { echo "a stripe of sessions did not finish"; exit 1; }
echo "$count sessions: $((count - differ)) byte-identical, $differ different"
[ "$differ" = 0 ]
