#!/usr/bin/env bash
# A person at a UTF-8 terminal types Chinese names: the students file is the
# GBK one that the same session typed into a pipe gives, the screen shows
# the names in UTF-8 with their columns aligned, and nothing in a name can
# drive the terminal.  Then the same on a GBK terminal, where a GBK locale
# can be made, and the piped program, whose bytes are GBK whatever the
# locale.
#
#   tests/terminal_test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
base="students-terminal-$$"
runs=0
sock="$base-0"
cleanup() {
  for n in $(seq 0 "$runs"); do tmux -L "$base-$n" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir "$work/tty" "$work/pipe"

# Each start has a server of its own: a server just killed may still be
# going away.
start() {
  runs=$((runs + 1))
  sock="$base-$runs"
  tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 60 -c "$1" \
    "$prog; echo EXIT=\$?; sleep 60"
}
. "$(dirname "$0")/tmux_session.sh"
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
  echo "GBK terminal: GBK bytes, the same file"
else
  echo "no GBK locale can be made here (Debian: locales); the decision is unit-tested"
fi

# Piped, under the same UTF-8 locale: the GBK bytes.
printf '0\n' | "$prog" > "$work/piped"
printf '%s\n' "*****一级菜单*****" "0-退出程序" "1-创建学生记录链表" "2-打印全部学生记录" \
  "3-插入一条新的学生记录" "4-按条件删除一条学生记录" "5-按学号查找学生记录" "6-统计" \
  "7-销毁学生链表" "8-将学生信息写入磁盘文件" "******************" "" "请输入菜单序列:" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/piped"
echo "terminal: UTF-8 on screen, GBK in the file; pipe: GBK bytes"
