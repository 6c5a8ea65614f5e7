#!/usr/bin/env bash
# A person types at the Windows program's console (Wine's, in a UTF-8
# terminal, driven through tmux) with the full-width digits, point and blank
# of a Chinese input method: the records read as their ASCII twins would,
# the console shows the help for typing and the list commands' status lines,
# and the students file is GBK.  With standard output in a file and the
# console typing, that file is byte for byte what the same program writes
# for the ASCII twin piped, and so is the students file.
#
#   tests/windows/typing_console_test.sh EXE
set -euo pipefail
exe=$(realpath "$1")
wine=${WINE:-wine64}
work=$(mktemp -d)
base="students-wine-typing-$$"
sock="$base"
trap 'for s in "$base" "$base-redirected"; do tmux -L "$s" kill-server 2> /dev/null || true; done
      rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true
mkdir "$work/console" "$work/redirected" "$work/piped"

# The session: the build's menu numbers parted by an ideographic space, a
# tail build whose records are parted so or written in full-width digits
# and point, a sex refused, a number typed again, then a print and an
# append; and its twin in ASCII.
records=("1001　张伟　1　19　88.5" "１００２　李四　０　２０　５９．５" "1003 王五 男 19 70" "1001 张三 1 20 80")
typed=("１　２" "${records[@]}" "０" "２" "８ ２" "０")
ascii=("1 2" "1001 张伟 1 19 88.5" "1002 李四 0 20 59.5" "${records[@]:2}" "0" "2" "8 2" "0")

tmux -L "$sock" -f /dev/null new-session -d -x 160 -y 60 -c "$work/console" \
  "$wine $exe; echo EXIT=\$?; sleep 60"
. "$(dirname "$0")/../tmux_session.sh"

prompt="请输入菜单序列:"
wait_for "$prompt"
type_line "${typed[0]}"
wait_for "[学号]"
type_answers "[学号]" "${records[@]}"
type_answers "$prompt" "０" "２" "８ ２"
# The second 1001 is not in the file: a 0 asks, a second ends.
type_line "０"
wait_for "再输入0即退出"
type_line "０"
wait_for "EXIT=0"
screen > "$work/screen.txt"
# Each line just before what follows it on the console.
followed() {
  grep -A1 -xF -- "$1" "$work/screen.txt" | tail -n +2 | grep -qF -- "$2" ||
    { echo "not on the console before \"$2\": $1"; cat "$work/screen.txt"; exit 1; }
}
followed "学号输入0结束输入" "            [姓名][性别][年龄][成绩]"
followed "性别请输入整数，如1或0" "[学号]"
followed "学号1001已有记录（张伟）；追加学生文件时此学号只写入链表中的第一条，即已有的那条" "[学号]"
followed "新链表共有3条记录" "$prompt"
followed "链表中有1条记录不在学生文件中：学号1001；再输入0即退出，不保存" "$prompt"
for row in "  1001      张伟        1       19    88.50" "  1002      李四        0       20    59.50"; do
  grep -qxF -- "$row" "$work/screen.txt" || { echo "missing on the console: $row"; cat "$work/screen.txt"; exit 1; }
done
printf '%s\n' "  1001      张伟        1       19    88.50" "  1002      李四        0       20    59.50" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/console/Student_information.txt" ||
  { echo "the students file is not the GBK rows"; exit 1; }
echo "Windows console: full-width forms read as meant, the status lines in their place"

# Standard output in a file, the console typing: the file holds what the
# program writes for the ASCII twin piped.  A server of its own: the one
# just killed may still be going away.
tmux -L "$sock" kill-server
sock="$base-redirected"
tmux -L "$sock" -f /dev/null new-session -d -x 160 -y 60 -c "$work/redirected" \
  "$wine $exe > $work/redirected-out; echo EXIT=\$?; sleep 60"
for _ in $(seq 400); do
  [ -s "$work/redirected-out" ] && break
  sleep 0.05
done
for line in "${typed[@]}"; do type_line "$line"; done
wait_for "再输入0即退出"
type_line "０"
wait_for "EXIT=0"
printf '%s\n' "${ascii[@]}" | iconv -f UTF-8 -t GBK > "$work/twin"
(cd "$work/piped" && "$wine" "$exe" < "$work/twin" > "$work/piped-out" 2> "$work/piped-errors")
[ ! -s "$work/piped-errors" ] || { echo "piped, standard error got:"; cat "$work/piped-errors"; exit 1; }
# After the question only the prompt came again, and the 0's new line.
{ cat "$work/piped-out"; printf '%s\n' "$prompt" | iconv -f UTF-8 -t GBK; } > "$work/piped-asked"
cmp "$work/piped-asked" "$work/redirected-out" ||
  { echo "standard output in a file is not what the pipe got"; exit 1; }
cmp "$work/piped/Student_information.txt" "$work/redirected/Student_information.txt" ||
  { echo "the students file is not what the pipe's session left"; exit 1; }
screen | grep -qxF "新链表共有3条记录" || { echo "no status line on the console:"; screen; exit 1; }
echo "Windows console typing, standard output in a file: the pipe's bytes"
