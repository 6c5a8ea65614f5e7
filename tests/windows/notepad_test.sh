#!/usr/bin/env bash
# Students files as Notepad saves them (UTF-8 with and without a byte-order
# mark, ANSI, which is GBK on a Chinese Windows, and "Unicode", UTF-16),
# CR LF throughout: the Windows program loads, prints and appends to each
# exactly as the Linux program does; a UTF-8 file shows the table of its
# GBK twin and stays valid UTF-8, its mark once at the start.
#
#   tests/windows/notepad_test.sh EXE NATIVE_BIN_DIR
set -euo pipefail
exe=$(realpath "$1")
native=$(realpath "$2")/student-records
wine=${WINE:-wine64}
[ -x "$native" ] || { echo "needs the Linux build first (cmake --workflow --preset release): $native"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true

rows=$'1001 张伟 1 19 88\r\n1002 一二三四五六七八九 0 20 59.5\r\n1003 阿依古丽·买买提 0 19 75\r\n'
bom=$'\xEF\xBB\xBF'
printf '%s' "$rows" > "$work/utf8"
printf '%s%s' "$bom" "$rows" > "$work/utf8-bom"
printf '%s' "$rows" | iconv -f UTF-8 -t GBK > "$work/ansi"
printf '%s' "$rows" | iconv -f UTF-8 -t UTF-16 > "$work/unicode"  # with its mark
printf '\xFE\xFF' > "$work/unicode-be"
printf '%s' "$rows" | iconv -f UTF-8 -t UTF-16BE >> "$work/unicode-be"
# Load, print, insert in order, append, load and print again: typed in GBK,
# as a pipe carries it.
printf '1 4 2 3 2 2001 李雷 1 20 80 8 2 1 4 2 0\n' | iconv -f UTF-8 -t GBK > "$work/in"

# run SIDE FILE: one session in a directory of its own.
run() {
  local d="$work/$1-$2"
  mkdir "$d"
  cp "$work/$2" "$d/Student_information.txt"
  if [ "$1" = linux ]; then
    (cd "$d" && "$native" < "$work/in" > out)
  else
    (cd "$d" && "$wine" "$exe" < "$work/in" > out)
  fi
}

failed=0
for file in utf8 utf8-bom ansi unicode unicode-be; do
  run linux "$file"
  run windows "$file"
  for f in out Student_information.txt; do
    cmp -s "$work/linux-$file/$f" "$work/windows-$file/$f" || { echo "$file: $f differs"; failed=1; }
  done
done
# The UTF-8 files show the ANSI file's tables, and stay UTF-8.
for file in utf8 utf8-bom; do
  cmp -s "$work/windows-ansi/out" "$work/windows-$file/out" || { echo "$file: not the table of its GBK twin"; failed=1; }
  after="$work/windows-$file/Student_information.txt"
  iconv -f UTF-8 -t UTF-8 "$after" > /dev/null || { echo "$file: no longer UTF-8"; failed=1; }
  [ "$(grep -c "$bom" "$after" || true)" = "$([ "$file" = utf8-bom ] && echo 1 || echo 0)" ] ||
    { echo "$file: the byte-order mark is not where it was"; failed=1; }
  grep -qxF "  2001      李雷        1       20    80.00" "$after" || { echo "$file: no UTF-8 row appended"; failed=1; }
done
for file in unicode unicode-be; do
  grep -qF "$(printf 'UTF-16 %s编码，未追加任何记录' "$([ "$file" = unicode ] && echo LE || echo BE)" | iconv -f UTF-8 -t GBK)" \
    "$work/windows-$file/out" || { echo "$file: not refused"; failed=1; }
  cmp -s "$work/$file" "$work/windows-$file/Student_information.txt" || { echo "$file: changed"; failed=1; }
done
[ "$failed" = 0 ] && echo "Notepad's files: the Windows program reads and appends to each as the Linux program does"
exit "$failed"
