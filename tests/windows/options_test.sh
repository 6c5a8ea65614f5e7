#!/usr/bin/env bash
# The Windows program's command line: /? as Windows' own programs take it,
# -h and --help alike, the first option deciding; into a pipe the texts
# are GBK, the character set of Chinese Windows.  The help is the Linux
# program's but for its usage line, which lists /?, and its end, which says
# what came in the zip instead of naming a manual page.
#
#   tests/windows/options_test.sh EXE NATIVE_BIN_DIR
set -euo pipefail
exe=$(realpath "$1")
native=$(realpath "$2")/student-records
[ -x "$native" ] || { echo "needs the Linux build first (cmake --workflow --preset release): $native"; exit 1; }
wine=${WINE:-wine64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true

# run NAME ARGS...: standard output to NAME.out, standard error to
# NAME.err, the exit status to NAME.status.
run() {
  local name=$1
  shift
  local status=0
  "$wine" "$exe" "$@" < /dev/null > "$work/$name.out" 2> "$work/$name.err" || status=$?
  echo "$status" > "$work/$name.status"
}
run help --help
run h -h
run slash '/?'
run version_first --version --help
run version --version
run unknown /x

for name in help h slash version_first version; do
  [ "$(cat "$work/$name.status")" = 0 ] || { echo "$name: exit status $(cat "$work/$name.status")"; exit 1; }
done
usage=$(head -1 "$work/help.out" | iconv -f GBK -t UTF-8)
[ "$usage" = "用法：student-records [--help | /? | --version]" ] || { echo "--help begins: $usage"; exit 1; }
end="压缩包中的三个文件放在同一个文件夹里：
  student-records.exe  本程序
  使用说明.txt         详细的使用说明
  LICENSE.txt          许可证（MIT）"
LC_ALL=C "$native" --help > "$work/linux.out"
# The Linux help without its first and its last line, which names the
# manual page.
linux_body=$(sed '1d;$d' "$work/linux.out" | iconv -f GBK -t UTF-8)
[ "$(tail -1 "$work/linux.out" | iconv -f GBK -t UTF-8)" = "详见 man student-records。" ] ||
  { echo "the Linux help ends otherwise: $(tail -1 "$work/linux.out" | iconv -f GBK -t UTF-8)"; exit 1; }
[ "$(iconv -f GBK -t UTF-8 "$work/help.out")" = "$usage
$linux_body
$end" ] || { echo "--help on Windows:"; iconv -f GBK -t UTF-8 "$work/help.out"; exit 1; }
[ -z "$(tail -c 1 "$work/help.out")" ] || { echo "--help ends without a line break"; exit 1; }
cmp "$work/help.out" "$work/h.out"
cmp "$work/help.out" "$work/slash.out"
cmp "$work/version.out" "$work/version_first.out"
head -1 "$work/version.out" | grep -qx 'student-records 1.0.0'
[ "$(cat "$work/unknown.status")" = 2 ] || { echo "/x: exit status $(cat "$work/unknown.status")"; exit 1; }
refusal=$(iconv -f GBK -t UTF-8 < "$work/unknown.err")
[ "$refusal" = "student-records：无法识别的参数“/x”；用法见 student-records --help" ] ||
  { echo "/x: $refusal"; exit 1; }
echo "Windows options: /?, -h and --help alike, the first option decides; the help ends with the zip's files"
