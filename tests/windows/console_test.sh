#!/usr/bin/env bash
# The Windows program on a console that is not code page 936 (Wine's console
# in a UTF-8 terminal, driven through tmux): Chinese names typed and shown
# right, the students file GBK, the same as the Linux program's.
#
#   tests/windows/console_test.sh EXE
set -euo pipefail
exe=$(realpath "$1")
wine=${WINE:-wine64}
work=$(mktemp -d)
sock="students-wine-$$"
trap 'tmux -L "$sock" kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true

tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 60 -c "$work" \
  "$wine $exe; echo EXIT=\$?; sleep 60"
. "$(dirname "$0")/../tmux_session.sh"

wait_for "请输入菜单序列:"
type_line "1 2"
wait_for "[学号]"
type_answers "[学号]" "1 陈静 0 20 90" "2 一二三四五六七八九十 1 19 80" "3 笑😀 1 19 80" "4 Li 1 19 70.5"
type_answers "请输入菜单序列:" 0
type_line "8 2 2 0"
wait_for "EXIT=0"
screen > "$work/screen.txt"
for line in "*****一级菜单*****" "姓名超过19个字节，该记录未保存" "姓名含有GBK无法表示的字符，该记录未保存" \
            "     1      陈静        0       20    90.00" "     4        Li        1       19    70.50"; do
  grep -qxF -- "$line" "$work/screen.txt" || { echo "missing on the screen: $line"; cat "$work/screen.txt"; exit 1; }
done
printf '%s\n' "     1      陈静        0       20    90.00" "     4        Li        1       19    70.50" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/Student_information.txt"
echo "Windows console: UTF-8 on screen, GBK in the file"
