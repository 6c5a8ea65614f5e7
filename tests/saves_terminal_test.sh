#!/usr/bin/env bash
# A teacher at a UTF-8 terminal types a class in, corrects it and saves it:
# each save says what it did and did not save, a quit that would lose a
# record asks first and names it, a file keeps its encoding and line ends
# across a clear, and each message says what happened.  Standard output,
# redirected, has the bytes a pipe gets, and after the quit question only
# the prompt again.
#
#   tests/saves_terminal_test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
base="students-saves-$$"
tmux_width=200 tmux_height=60
. "$(dirname "$0")/tmux_session.sh"
cleanup() {
  kill_servers
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
chmod 755 "$work"

prompt="请输入菜单序列:"
# Types each line after the main prompt has shown once more.
type_main() { type_answers "$prompt" "$@"; }
on_screen() {
  if ! screen | grep -qxF -- "$1"; then
    echo "missing on the screen: $1"
    screen
    exit 1
  fi
}
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# A number typed twice into an empty directory: the append says it saves
# the number once, and the quit names it.  Then again with standard output
# in a file, against the same typing into a pipe.
typed=("1 2" "1001 张伟 1 19 88" "1001 李娜 0 19 90" 0 "8 2")
mkdir "$work/repeat" "$work/repeat-redirected" "$work/repeat-piped"
here=$(realpath "$work/repeat")
start "$work/repeat"
wait_for "$prompt"
type_line "${typed[0]}"
wait_for "[学号]"
type_answers "[学号]" "${typed[1]}" "${typed[2]}"
type_main "${typed[3]}" "${typed[4]}"
on_screen "已向$here/Student_information.txt追加1行，跳过1行：学号1001与链表中前面的记录重复，同一学号只保存第一条"
type_line 0
wait_for "再输入0即退出"
on_screen "链表中有1条记录不在学生文件中：学号1001；再输入0即退出，不保存"
type_line 0
wait_for "EXIT=0"
start "$work/repeat-redirected" "> $work/repeat-out"
for _ in $(seq 400); do
  [ -s "$work/repeat-out" ] && break
  sleep 0.05
done
type_line "${typed[*]} 0"
wait_for "再输入0即退出"
type_line 0
wait_for "EXIT=0"
{ printf '%s\n' "${typed[@]}" 0 | iconv -f UTF-8 -t GBK; } |
  (cd "$work/repeat-piped" && "$prog" > "$work/repeat-pipe" 2> "$work/repeat-errors")
[ ! -s "$work/repeat-errors" ]
{ cat "$work/repeat-pipe"; gbk "$prompt"; printf '\n'; } > "$work/repeat-asked"
cmp "$work/repeat-out" "$work/repeat-asked"
cmp "$work/repeat-piped/Student_information.txt" "$work/repeat/Student_information.txt"
echo "a repeat: saved once, said so, named at the quit; standard output the pipe's"

# A corrected record: the append that skips it says so and how to save it;
# clearing and appending saves it, and the quit then asks nothing.
mkdir "$work/fix"
here=$(realpath "$work/fix")
gbk $'1001 张伟 1 19 88\n1002 李娜 0 19 90\n' > "$work/fix/Student_information.txt"
start "$work/fix"
wait_for "$prompt"
type_main "1 4" "4 2 1001" "3 2 1001 张伟 1 19 95" "8 2"
on_screen "已向$here/Student_information.txt追加0行，跳过文件中已有的相同记录1行，跳过1行：学号1001在文件中已有不同的记录；按链表原样保存：先选8再选3，再选8再选2"
type_main "8 3" "8 2"
on_screen "已向$here/Student_information.txt追加2行，没有跳过的记录"
type_line 0
wait_for "EXIT=0"
! screen | grep -qF "再输入0" || { echo "asked although saved:"; screen; exit 1; }
iconv -f GBK -t UTF-8 "$work/fix/Student_information.txt" | grep -qF "95.00"
echo "a correction: skipped and said so, then saved whole by 8 3 8 2"

# Files as editors save them keep their form: vim's UTF-8 with a mark
# across a clear, Notepad's CR LF rows at an append.
mkdir "$work/vim" "$work/notepad"
printf '\xEF\xBB\xBF1 刘德华 1 20 80\n' > "$work/vim/Student_information.txt"
start "$work/vim"
wait_for "$prompt"
type_main "1 4" "8 3" "8 2"
type_line 0
wait_for "EXIT=0"
printf '\xEF\xBB\xBF     1    刘德华        1       20    80.00\n' > "$work/vim-expected"
cmp "$work/vim-expected" "$work/vim/Student_information.txt"
gbk $'1 刘德华 1 20 80\r\n' > "$work/notepad/Student_information.txt"
start "$work/notepad"
wait_for "$prompt"
type_main "1 4" "3 2 2 张伟 1 19 88" "8 2"
type_line 0
wait_for "EXIT=0"
{ gbk $'1 刘德华 1 20 80\r\n'; gbk $'     2      张伟        1       19    88.00\r\n'; } > "$work/notepad-expected"
cmp "$work/notepad-expected" "$work/notepad/Student_information.txt"
echo "vim's marked UTF-8 kept across 8 3 8 2; Notepad's CR LF kept at 8 2"

# Each message says what happened: a UTF-16 file loads nothing, text after a
# record's score leaves that record loaded, GBK behind a UTF-8 mark is no
# UTF-8, a journal in a Chinese directory is named in Chinese, and where no
# file is there and none can be made, none was kept.
mkdir "$work/say" "$work/学生"
here=$(realpath "$work/say")
printf '\xFF\xFE1\0 \0' > "$work/say/Student_information.txt"
start "$work/say"
wait_for "$prompt"
type_main "1 4"
on_screen "Student_information.txt是UTF-16 LE编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码"
on_screen "没有从$here/Student_information.txt载入任何记录，当前链表为空"
printf '1 A 1 20 6x\n' > "$work/say/Student_information.txt"
type_main "1 4"
on_screen "学生文件第1行在一条记录之后的内容无法读取，只载入了到那条记录为止的记录"
{ printf '\xEF\xBB\xBF'; gbk $'1 张伟 1 20 80\n'; } > "$work/say/Student_information.txt"
type_main "1 4"
on_screen "学生文件第1行不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录"
type_line 0
wait_for "EXIT=0"
rm "$work/say/Student_information.txt"
printf '1 A 1 20 80\n' > "$work/学生/名单.txt"
mkdir "$work/学生/名单.txt-journal"
ln -s ../学生/名单.txt "$work/say/Student_information.txt"
start "$work/say"
wait_for "$prompt"
type_main "8 2"
on_screen "../学生/名单.txt-journal不是可信的追加日志，已原样保留，未追加任何记录"
type_line 0
wait_for "EXIT=0"
if [ "$(id -u)" != 0 ]; then
  echo "messages: each says what happened (not as root: the read-only directory skipped)"
  exit 0
fi
mkdir "$work/readonly"
chmod 555 "$work/readonly"
start "$work/readonly" "" "setpriv --reuid 65534 --regid 65534 --clear-groups"
wait_for "$prompt"
type_main "1 2 1 A 1 20 80 0" "8 1" "8 2" "8 3"
on_screen "无法创建文件Student_information.csv，未导出任何记录"
on_screen "无法创建文件Student_information.txt，未追加任何记录"
on_screen "无法创建文件Student_information.txt"
echo "messages: each says what happened"
