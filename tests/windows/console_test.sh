#!/usr/bin/env bash
# The Windows program on a console that is not code page 936 (Wine's console
# in a UTF-8 terminal, driven through tmux): Chinese names typed and shown
# right, the students file GBK, the same as the Linux program's; the status
# lines on the console, in their place.
#
#   tests/windows/console_test.sh EXE
set -euo pipefail
exe=$(realpath "$1")
wine=${WINE:-wine64}
work=$(mktemp -d)
base="students-wine-$$"
sock="$base"
trap 'for s in "$base" "$base-redirected"; do tmux -L "$s" kill-server 2> /dev/null || true; done
      rm -rf "$work"' EXIT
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
type_line "8 2 12 2 0"
wait_for "EXIT=0"
screen > "$work/screen.txt"
# The status lines of 8 2 and of 12, each just before a main prompt; the
# list was saved, so nothing more at the end.
here="Z:$(realpath "$work" | tr / '\\')"
for line in "已向$here\\Student_information.txt追加2行，没有跳过的记录" \
            "一级菜单没有12；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 -1显示菜单"; do
  grep -A1 -xF -- "$line" "$work/screen.txt" | grep -q '^请输入菜单序列:' ||
    { echo "not on the screen before a prompt: $line"; cat "$work/screen.txt"; exit 1; }
done
if grep -qF "改动没有保存" "$work/screen.txt"; then echo "a saved list was called unsaved"; exit 1; fi
for line in "*****一级菜单*****" "姓名超过19个字节，该记录未保存" "姓名含有GBK无法表示的字符，该记录未保存" \
            "     1      陈静        0       20    90.00" "     4        Li        1       19    70.50"; do
  grep -qxF -- "$line" "$work/screen.txt" || { echo "missing on the screen: $line"; cat "$work/screen.txt"; exit 1; }
done
printf '%s\n' "     1      陈静        0       20    90.00" "     4        Li        1       19    70.50" |
  iconv -f UTF-8 -t GBK > "$work/expected"
cmp "$work/expected" "$work/Student_information.txt"

# Standard input and output in files, standard error alone on the console:
# the line still comes in the console's character set, and the file is GBK.
# A server of its own: the one just killed may still be going away.
tmux -L "$sock" kill-server
sock="$base-redirected"
printf '12\n0\n' > "$work/typed"
tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 60 -c "$work" \
  "$wine $exe < $work/typed > $work/redirected; echo EXIT=\$?; sleep 60"
wait_for "EXIT=0"
screen | grep -qxF "一级菜单没有12；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 -1显示菜单" ||
  { echo "standard error alone on the console showed:"; screen; exit 1; }
iconv -f GBK -t UTF-8 "$work/redirected" | grep -qxF "*****一级菜单*****"
echo "Windows console: UTF-8 on screen, status lines included, GBK in the file"
