#!/usr/bin/env bash
# The Windows program gives the Linux program's bytes: the output and both
# files of a few hundred generated sessions, piped.
#
#   tests/windows/matches_linux.sh EXE NATIVE_BIN_DIR [SESSIONS]
set -euo pipefail
exe=$(realpath "$1")
native=$2
count=${3:-300}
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
differ=0
for ((k = 0; k < count; ++k)); do
  for side in linux windows; do
    d="$work/$side"
    rm -rf "$d" && mkdir "$d"
    [ -e "$work/$k.txt" ] && cp "$work/$k.txt" "$d/Student_information.txt"
    [ -e "$work/$k.csv" ] && cp "$work/$k.csv" "$d/Student_information.csv"
    if [ "$side" = linux ]; then
      (cd "$d" && "$native/student-records" < "$work/$k.in" > "$work/$side.out")
    else
      (cd "$d" && "$wine" "$exe" < "$work/$k.in" > "$work/$side.out")
    fi
  done
  same=1
  cmp -s "$work/linux.out" "$work/windows.out" || same=0
  for f in Student_information.txt Student_information.csv; do
    if [ -e "$work/linux/$f" ] || [ -e "$work/windows/$f" ]; then
      cmp -s "$work/linux/$f" "$work/windows/$f" || same=0
    fi
  done
  [ "$(ls "$work/linux")" = "$(ls "$work/windows")" ] || same=0
  if [ "$same" = 0 ]; then
    differ=$((differ + 1))
    echo "session $k differs:"
    cmp "$work/linux.out" "$work/windows.out" || true
    ls "$work/linux" "$work/windows"
  fi
done
echo "$count sessions: $((count - differ)) byte-identical, $differ different"
[ "$differ" = 0 ]
