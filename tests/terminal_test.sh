#!/usr/bin/env bash
# A person at a UTF-8 terminal types Chinese names: the students file is the
# GBK one that the same session typed into a pipe gives, the screen shows
# the names in UTF-8 with their columns aligned, and nothing in a name can
# drive the terminal.  The status lines each where it belongs on the
# terminal, and none when piped.  Then the same on a GBK terminal, where a
# GBK locale can be made, and the piped program, whose bytes are GBK
# whatever the locale.
#
#   tests/terminal_test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
base="students-terminal-$$"
tmux_width=100 tmux_height=60
. "$(dirname "$0")/tmux_session.sh"
cleanup() {
  kill_servers
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir "$work/tty" "$work/pipe"

on_screen() {
  if ! grep -qxF -- "$1" "$work/screen.txt"; then
    echo "missing on the screen: $1"
    cat "$work/screen.txt"
    exit 1
  fi
}

records=("1 陈静 0 20 90" "2 一二三四五六七八九 1 19 80" "3 一二三四五六七八九十 1 19 80"
         "4 笑😀 1 19 80" "5 Li 1 19 70.5")

start "$work/tty"
wait_for "请输入菜单序列:"
type_line 1
wait_for "请输入二级菜单序列:"
type_line 2
wait_for "[学号]"
type_answers "[学号]" "${records[@]}"
type_answers "请输入菜单序列:" 0 "8 2" 2
wait_for "70.50"
type_line 0
wait_for "EXIT=0"
screen > "$work/screen.txt"

rows=("     1      陈静        0       20    90.00"
      "     2 一二三四五六七八九        1       19    80.00"
      "     5        Li        1       19    70.50")
for line in "*****一级菜单*****" "8-将学生信息写入磁盘文件" "1)头插法" \
            "            [姓名][性别][年龄][成绩]" \
            "[学号]    [姓名]   [性别]   [年龄]   [成绩]" \
            "姓名超过19个字节，该记录未保存" \
            "姓名含有GBK无法表示的字符，该记录未保存" "${rows[@]}"; do
  on_screen "$line"
done
# Columns line up: in display columns (a Chinese character takes two, as
# its two GBK bytes do) every row whose name fits its field ends where the
# header ends.
header_width=$(printf '%s' "[学号]    [姓名]   [性别]   [年龄]   [成绩]" | iconv -f UTF-8 -t GBK | wc -c)
for r in "${rows[0]}" "${rows[2]}"; do
  width=$(printf '%s' "$r" | iconv -f UTF-8 -t GBK | wc -c)
  [ "$width" = "$header_width" ] || { echo "row of width $width, header $header_width: $r"; exit 1; }
done

# The same session typed in GBK into a pipe: the same students file.
{
  printf '1 2\n'
  printf '%s\n' "${records[@]}" | grep -v '😀' | iconv -f UTF-8 -t GBK
  printf '0\n8 2 2 0\n'
} | (cd "$work/pipe" && "$prog" > /dev/null)
cmp "$work/pipe/Student_information.txt" "$work/tty/Student_information.txt"
iconv -f GBK -t UTF-8 "$work/tty/Student_information.txt" > /dev/null

# A name that carries escape sequences (a window title, a clipboard write) is
# shown neutralised on the terminal, and goes raw into a pipe.
printf '1 A\033]0;hi\007Z 1 20 80\n2 B\033]52;c;eA==\007 1 20 80\n' > "$work/tty/Student_information.txt"
start "$work/tty"
wait_for "请输入菜单序列:"
type_line "1 4 2 0"
wait_for "EXIT=0"
screen > "$work/screen.txt"
on_screen "     1 A?]0;hi?Z        1       20    80.00"
on_screen "     2 B?]52;c;eA==?        1       20    80.00"
title=$(tmux -L "$sock" display -p '#{pane_title}')
[ "$title" != hi ] || { echo "the name set the terminal's title"; exit 1; }
printf '1 4 2 0\n' | (cd "$work/tty" && "$prog") | grep -qF "$(printf 'A\033]0;hi\007Z')"

# A GBK terminal (where the machine can make a GBK locale): GBK bytes both
# ways, no conversion, the same students file.
mkdir -p "$work/locale"
if localedef -i zh_CN -f GBK "$work/locale/zh_CN.GBK" > /dev/null 2>&1; then
  mkdir "$work/gbk"
  {
    printf '1 2\n'
    printf '%s\n' "${records[@]}" | grep -v '😀' | iconv -f UTF-8 -t GBK
    printf '0\n8 2 2 0\n'
  } > "$work/gbk-input"
  (cd "$work/gbk" && LOCPATH="$work/locale" LC_ALL=zh_CN.GBK script -qec "$prog" /dev/null \
     < "$work/gbk-input" > "$work/gbk-screen")
  cmp "$work/pipe/Student_information.txt" "$work/gbk/Student_information.txt"
  grep -qF "$(printf '%s' "${rows[0]}" | iconv -f UTF-8 -t GBK)" "$work/gbk-screen"
  # Nothing is converted there, but a name's escape sequence is still
  # neutralised on the way to the screen.
  mkdir "$work/gbk-escape"
  printf '1 A\033]0;hi\007Z 1 20 80\n' > "$work/gbk-escape/Student_information.txt"
  printf '1 4 2 0\n' > "$work/gbk-escape-input"
  (cd "$work/gbk-escape" && LOCPATH="$work/locale" LC_ALL=zh_CN.GBK script -qec "$prog" /dev/null \
     < "$work/gbk-escape-input" > "$work/gbk-escape-screen")
  grep -qF 'A?]0;hi?Z' "$work/gbk-escape-screen"
  if grep -qF "$(printf '\033]0;hi')" "$work/gbk-escape-screen"; then
    echo "a name's escape sequence reached a GBK terminal"
    exit 1
  fi
  # And a spreadsheet's name, in the line an import ends with.
  mkdir "$work/gbk-import"
  sheet=$(printf 'a\033]0;hi\007.csv')
  printf '1,A,1,20,80\n' > "$work/gbk-import/$sheet"
  (cd "$work/gbk-import" && LOCPATH="$work/locale" LC_ALL=zh_CN.GBK \
     script -qec "$prog --import '$sheet'" /dev/null < /dev/null > "$work/gbk-import-screen")
  grep -qF 'a?]0;hi?.csv' "$work/gbk-import-screen"
  if grep -qF "$(printf '\033]0;hi')" "$work/gbk-import-screen"; then
    echo "a spreadsheet's name reached a GBK terminal with its escape sequence"
    exit 1
  fi
  # An argument refused in a GBK locale is shown as it came, a byte that is
  # no GBK included.
  arg=$(printf -- '--\xD5\xC5\xFF')
  (LOCPATH="$work/locale" LC_ALL=zh_CN.GBK "$prog" "$arg" 2> "$work/refused" || true)
  LC_ALL=C grep -qF -- "$arg" "$work/refused"
  echo "GBK terminal: GBK bytes, the same file, arguments as they came"
else
  echo "no GBK locale can be made here (Debian: locales); the decision is unit-tested"
fi

# A terminal whose character set has no Chinese (the C locale's ASCII): no
# conversion either way, the bytes as a pipe has them, the same file.
mkdir "$work/ascii"
{
  printf '1 2\n'
  printf '%s\n' "${records[@]}" | grep -v '😀' | iconv -f UTF-8 -t GBK
  printf '0\n8 2 2 0\n'
} > "$work/ascii-input"
(cd "$work/ascii" && LC_ALL=C script -qec "$prog" /dev/null < "$work/ascii-input" > "$work/ascii-screen")
cmp "$work/pipe/Student_information.txt" "$work/ascii/Student_information.txt"
grep -qF "$(printf '%s' "${rows[0]}" | iconv -f UTF-8 -t GBK)" "$work/ascii-screen"
echo "ASCII terminal: GBK bytes both ways, the same file"

# Status lines: on the terminal each comes right after its command's
# submenu prompt (or the blank line after a main-menu number) and right
# before the next prompt; piped, with standard error in a file, none comes
# and standard output has the bytes it has with standard error on the
# terminal and standard output in a file.
mkdir "$work/status"
students_rows=$'     1         A        1       20    80.00\n     2         B        1       20    80.00\n'
status_lines=("1 4" 12 "8 1" "3 2 3 C 1 20 80" "8 2" "8 3")
printf '%s' "$students_rows" > "$work/status/Student_information.txt"
start "$work/status"
wait_for "请输入菜单序列:"
type_answers "请输入菜单序列:" "${status_lines[@]}"
# The file emptied, the list is in no file: the first 0 asks, the second ends.
type_line 0
wait_for "再输入0即退出"
type_line 0
wait_for "EXIT=0"
screen > "$work/screen.txt"
here=$(realpath "$work/status")
prompt="请输入菜单序列:"
placed "已从$here/Student_information.txt载入2条记录" "请输入二级菜单序列:" "$prompt"
placed "一级菜单没有12；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 -1显示菜单" "" "$prompt"
placed "已把2行写入$here/Student_information.csv；学生文件未改动，保存到学生文件请选8再选2" "输入二级菜单序列：" "$prompt"
placed "已向$here/Student_information.txt追加1行，跳过文件中已有的相同记录2行" "输入二级菜单序列：" "$prompt"
placed "学生文件$here/Student_information.txt现在是空文件" "输入二级菜单序列：" "$prompt"
placed "链表中有3条记录不在学生文件中：学号1、2、3；再输入0即退出，不保存" "" "$prompt"
status_shown=$(grep -E '^(已从|一级菜单没有|已把|已向|学生文件/|链表中有)' "$work/screen.txt")
[ "$(printf '%s\n' "$status_shown" | wc -l)" = 6 ] || { echo "not six status lines:"; cat "$work/screen.txt"; exit 1; }
fresh_start() {
  printf '%s' "$students_rows" > "$work/status/Student_information.txt"
  rm -f "$work/status/Student_information.csv"
}
# Standard output in a file, standard error on the terminal: the same lines
# on the screen, and nothing else there.
fresh_start
start "$work/status" "> $work/status-redirected"
for _ in $(seq 400); do
  [ -s "$work/status-redirected" ] && break
  sleep 0.05
done
type_line "${status_lines[*]} 0"
wait_for "再输入0即退出"
type_line 0
wait_for "EXIT=0"
[ "$(screen | grep -v -e '^EXIT=0$' -e '^$' -e '^0$' -e "${status_lines[*]} 0")" = "$status_shown" ] ||
  { echo "with standard output in a file the screen showed:"; screen; exit 1; }
fresh_start
printf '%s\n' "${status_lines[@]}" 0 | (cd "$work/status" && "$prog" > "$work/status-piped" 2> "$work/status-errors")
[ ! -s "$work/status-errors" ] || { echo "piped, standard error got:"; cat "$work/status-errors"; exit 1; }
# Byte for byte what the pipe got, and after the question its prompt again.
{ cat "$work/status-piped"; printf '请输入菜单序列:\n' | iconv -f UTF-8 -t GBK; } > "$work/status-asked"
cmp "$work/status-redirected" "$work/status-asked"
echo "status lines: each on the terminal where it belongs; none piped, and the same output"

# Piped, under the same UTF-8 locale: the GBK bytes.
printf '0\n' | "$prog" > "$work/piped"
printf '%s\n' "*****一级菜单*****" "0-退出程序" "1-创建学生记录链表" "2-打印全部学生记录" \
  "3-插入一条新的学生记录" "4-按条件删除一条学生记录" "5-按学号查找学生记录" "6-统计" \
  "7-销毁学生链表" "8-将学生信息写入磁盘文件" "******************" "" "请输入菜单序列:" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/piped"
echo "terminal: UTF-8 on screen, GBK in the file; pipe: GBK bytes"
