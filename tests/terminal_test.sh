#!/usr/bin/env bash
# A person at a UTF-8 terminal reads the menus in UTF-8; the same program
# piped writes GBK bytes, whatever the locale.
#
#   tests/terminal_test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
sock="students-terminal-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8

tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 60 -c "$work" \
  "$prog; echo EXIT=\$?; sleep 60"

screen() { tmux -L "$sock" capture-pane -p -J -S -100; }
wait_for() {
  for _ in $(seq 200); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "the screen never showed: $1"
  screen
  exit 1
}
type_line() {
  tmux -L "$sock" send-keys -l -- "$1"
  tmux -L "$sock" send-keys Enter
}

wait_for "请输入菜单序列:"
type_line 1
wait_for "请输入二级菜单序列:"
type_line 2
wait_for "[学号]"
type_line "1 Li 1 19 90.5"
type_line 0
type_line 2
wait_for "90.50"
type_line 0
wait_for "EXIT=0"

screen > "$work/screen.txt"
for line in "*****一级菜单*****" "8-将学生信息写入磁盘文件" "1)头插法" \
            "            [姓名][性别][年龄][成绩]" \
            "[学号]    [姓名]   [性别]   [年龄]   [成绩]" \
            "     1        Li        1       19    90.50"; do
  if ! grep -qxF -- "$line" "$work/screen.txt"; then
    echo "missing on the screen: $line"
    cat "$work/screen.txt"
    exit 1
  fi
done

# Piped, under the same UTF-8 locale: the GBK bytes.
printf '0\n' | "$prog" > "$work/piped"
printf '%s\n' "*****一级菜单*****" "0-退出程序" "1-创建学生记录链表" "2-打印全部学生记录" \
  "3-插入一条新的学生记录" "4-按条件删除一条学生记录" "5-按学号查找学生记录" "6-统计" \
  "7-销毁学生链表" "8-将学生信息写入磁盘文件" "******************" "" "请输入菜单序列:" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/piped"
echo "terminal: UTF-8 on screen; pipe: GBK bytes"
