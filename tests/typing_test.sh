#!/usr/bin/env bash
# A person types at a UTF-8 terminal, with the full-width digits, point and
# blank of a Chinese input method: the records read as their ASCII twins
# would, and the screen shows the help for typing and the list commands'
# status lines, each where it belongs.  With standard output in a file and
# standard error on the terminal, that file is byte for byte what a pipe
# gets from the ASCII twin, and so is the students file; piped, standard
# error gets nothing.  Then the same typed on a GBK terminal, where a GBK
# locale can be made.
#
#   tests/typing_test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
base="students-typing-$$"
tmux_width=160 tmux_height=80
. "$(dirname "$0")/tmux_session.sh"
cleanup() {
  kill_servers
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir "$work/tty" "$work/redirected" "$work/pipe"

# The session as typed, a line each: the build's menu numbers parted by an
# ideographic space, a tail build whose records are parted so or written in
# full-width digits (with a sex, an age and a score refused, and a number
# typed again), a sort, a print, a deletion by number, an insert at the
# front, where the number's first record was, a print, an append, a
# destroy.  Each answer is typed once its prompt shows, as a person would,
# so that every status line starts a line of its own.
records=("1001　张伟　1　19　88.5" "１００２　李四　０　２０　５９．５" "1003 王五 男 19 70"
         "1004 赵六 1 十九 70" "1005 钱七 1 19 优" "1001 张三 1 20 80")
typed=("１　２" "${records[@]}" "０" "９" "２" "４" "２" "１００２" "３" "１" "1001 周九 1 19 60" "１"
       "２" "８ ２" "７" "０")
# Its twin in ASCII, what a pipe would bring.
ascii=("1 2" "1001 张伟 1 19 88.5" "1002 李四 0 20 59.5" "${records[@]:2}" "0" "9" "2" "4" "2" "1002"
       "3" "1" "1001 周九 1 19 60" "1" "2" "8 2" "7" "0")

prompt="请输入菜单序列:"
sub="输入二级菜单序列："
start "$work/tty"
wait_for "$prompt"
type_line "${typed[0]}"
wait_for "[学号]"
type_answers "[学号]" "${records[@]}"
type_answers "$prompt" "０" "９" "２"
type_answers "$sub" "４"
type_answers "输入指定学号：" "２"
type_answers "$prompt" "１００２"
type_answers "$sub" "３"
type_answers "[学号]" "１"
type_answers "输入插入链表位置的位置：" "1001 周九 1 19 60"
type_answers "$prompt" "１" "２" "８ ２" "７"
# The destroy left the file a record the list lacks: a 0 asks, a second ends.
type_line "０"
wait_for "再输入0即退出"
type_line "０"
wait_for "EXIT=0"
screen > "$work/screen.txt"

placed "学号输入0结束输入" "请输入二级菜单序列:" "            [姓名][性别][年龄][成绩]"
placed "性别请输入整数，如1或0" "性别输入无效，该记录未保存" "[学号]"
placed "年龄请输入整数，如19" "年龄输入无效，该记录未保存" "[学号]"
placed "成绩请输入数字，如88.5" "成绩输入无效，该记录未保存" "[学号]"
placed "学号1001已有记录（张伟）；追加学生文件时此学号只写入链表中的第一条，即已有的那条" \
  "[学号]1001 张三 1 20 80" "[学号]"
placed "新链表共有3条记录" "[学号]０" "$prompt"
placed "已按学号排序，链表共有3条记录" "" "$prompt"
placed "已删除学号1002的记录（李四）" "输入指定学号：１００２" "$prompt"
placed "学号1001已有记录（张伟）；追加学生文件时此学号只写入链表中的第一条，即刚输入的这条" \
  "输入插入链表位置的位置：１" "$prompt"
placed "已销毁链表，删除了3条记录" "" "$prompt"
placed "链表中删除的1条记录仍在学生文件中；再输入0即退出，不保存" "" "$prompt０"
# The records typed in full-width forms, as the table shows them.
for row in "  1001      张伟        1       19    88.50" "  1002      李四        0       20    59.50" \
           "  1001      周九        1       19    60.00"; do
  grep -qxF -- "$row" "$work/screen.txt" || { echo "missing on the screen: $row"; cat "$work/screen.txt"; exit 1; }
done
# The line said that the record typed last, in front, is the one an append
# writes, and it is.
[ "$(iconv -f GBK -t UTF-8 "$work/tty/Student_information.txt")" = "  1001      周九        1       19    60.00" ] ||
  { echo "the append wrote:"; iconv -f GBK -t UTF-8 "$work/tty/Student_information.txt"; exit 1; }
echo "typed in full-width forms: read as meant, each status line in its place"

# Standard output in a file, standard error on the terminal: the file is
# what the ASCII twin gives a pipe, and so is the students file.
start "$work/redirected" "> $work/redirected-out"
for _ in $(seq 400); do
  [ -s "$work/redirected-out" ] && break
  sleep 0.05
done
for line in "${typed[@]}"; do type_line "$line"; done
wait_for "再输入0即退出"
type_line "０"
wait_for "EXIT=0"
printf '%s\n' "${ascii[@]}" | iconv -f UTF-8 -t GBK |
  (cd "$work/pipe" && "$prog" > "$work/pipe-out" 2> "$work/pipe-errors")
[ ! -s "$work/pipe-errors" ] || { echo "piped, standard error got:"; cat "$work/pipe-errors"; exit 1; }
# After the question only the prompt came again, and the 0's new line.
{ cat "$work/pipe-out"; printf '%s\n' "$prompt" | iconv -f UTF-8 -t GBK; } > "$work/pipe-asked"
cmp "$work/pipe-asked" "$work/redirected-out" ||
  { echo "standard output in a file is not what the pipe got"; exit 1; }
cmp "$work/pipe/Student_information.txt" "$work/redirected/Student_information.txt" ||
  { echo "the students file is not what the pipe's session left"; exit 1; }
# The screen had the status lines, and nothing of standard output.
screen > "$work/screen.txt"
grep -qxF "新链表共有3条记录" "$work/screen.txt" || { echo "no status line on the screen:"; cat "$work/screen.txt"; exit 1; }
if grep -qF "$prompt" "$work/screen.txt"; then echo "standard output reached the screen"; exit 1; fi
# Piped, the full-width forms are not read so (the first is no number), and
# standard error gets nothing.
mkdir "$work/pipe-wide-dir"
printf '%s\n' "${typed[@]}" | iconv -f UTF-8 -t GBK |
  (cd "$work/pipe-wide-dir" && "$prog" > "$work/pipe-wide" 2> "$work/pipe-errors")
[ ! -s "$work/pipe-errors" ] || { echo "piped, standard error got:"; cat "$work/pipe-errors"; exit 1; }
iconv -f GBK -t UTF-8 "$work/pipe-wide" | grep -qF "请输入整数" ||
  { echo "piped, the full-width forms read as numbers"; exit 1; }
echo "standard output in a file: the pipe's bytes; piped: nothing on standard error"

# A GBK terminal (where the machine can make a GBK locale): the full-width
# forms come as GBK bytes, unconverted, and read the same.
mkdir -p "$work/locale" "$work/gbk"
if localedef -i zh_CN -f GBK "$work/locale/zh_CN.GBK" > /dev/null 2>&1; then
  printf '%s\n' "${typed[@]}" | iconv -f UTF-8 -t GBK > "$work/gbk-input"
  (cd "$work/gbk" && LOCPATH="$work/locale" LC_ALL=zh_CN.GBK script -qec "$prog" /dev/null \
     < "$work/gbk-input" > "$work/gbk-screen")
  cmp "$work/pipe/Student_information.txt" "$work/gbk/Student_information.txt" ||
    { echo "on a GBK terminal the students file is not the pipe's"; exit 1; }
  grep -qF "$(printf '新链表共有3条记录' | iconv -f UTF-8 -t GBK)" "$work/gbk-screen" ||
    { echo "on a GBK terminal no status line showed"; exit 1; }
  echo "GBK terminal: the same records, the status lines in GBK"
else
  echo "no GBK locale can be made here (Debian: locales); the readers are unit-tested"
fi
