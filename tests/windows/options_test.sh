#!/usr/bin/env bash
# The Windows program's command line: /? as Windows' own programs take it,
# -h and --help alike, the first option deciding, /import and /export as
# --import and --export; into a pipe the texts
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
[ "$usage" = "用法：student-records [--help | /? | --version | --import 文件 | /import 文件 | --export 文件 | /export 文件]" ] || { echo "--help begins: $usage"; exit 1; }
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
# The conversions: /import beside --import, /export beside --export, each
# into a folder of its own, against the Linux program's on the same sheet:
# the same students file, the same export, the same line on standard output.
mkdir "$work/slash" "$work/dashes" "$work/linux"
printf '\xef\xbb\xbf学号,姓名,性别,年龄,成绩\r\n2026001001,张伟,1,19,88.5\r\n2026001002,"Li,Ming",0,20,59.99\r\n2026001001,=1+1,1,19,70\r\n' > "$work/list.csv"
convert() {
  local dir=$1
  shift
  local status=0
  (cd "$work/$dir" && "$@" < /dev/null > "$work/$dir.out" 2> "$work/$dir.err") || status=$?
  [ "$status" = 0 ] || { echo "$dir $*: exit status $status"; iconv -f GBK -t UTF-8 "$work/$dir.err"; exit 1; }
}
convert slash "$wine" "$exe" /import ../list.csv
convert dashes "$wine" "$exe" --import=../list.csv
convert linux env LC_ALL=C "$native" --import ../list.csv
for dir in slash dashes; do
  cmp "$work/$dir/Student_information.txt" "$work/linux/Student_information.txt"
  cmp "$work/$dir.out" "$work/linux.out"
done
[ "$(iconv -f GBK -t UTF-8 "$work/slash.out")" = "已从../list.csv向Student_information.txt加入2条记录，跳过1行：学号2026001001与表中前面的行重复，同一学号只加入第一行" ] ||
  { echo "/import says: $(iconv -f GBK -t UTF-8 "$work/slash.out")"; exit 1; }
convert slash "$wine" "$exe" /export class.csv
convert dashes "$wine" "$exe" --export class.csv
convert linux env LC_ALL=C "$native" --export class.csv
cmp "$work/slash/class.csv" "$work/linux/class.csv"
cmp "$work/dashes/class.csv" "$work/linux/class.csv"
cmp "$work/slash.out" "$work/linux.out"
run refused /import
[ "$(cat "$work/refused.status")" = 2 ] || { echo "/import alone: exit status $(cat "$work/refused.status")"; exit 1; }
echo "Windows options: /?, -h and --help alike, the first option decides; the help ends with the zip's files; /import and /export as the Linux program's conversions"
