#!/usr/bin/env bash
# Ctrl-Z then Enter at the start of a line ends the input at the Windows
# console (Wine's, in a terminal driven through tmux), read in UTF-16 and in
# code page 936 alike, whatever follows it on that line: the session ends as
# at the end of a file, with the Linux program's bytes for what was typed
# before that line, the files it leaves, exit status 0 and, for a list left
# unsaved, the status line.  Elsewhere on a line Ctrl-Z is a character, and
# in a pipe or a file 0x1A is one everywhere: there the sessions give the
# Linux program's bytes for the same input, 0x1A and all.
#
#   tests/windows/ctrl_z_test.sh EXE NATIVE_BIN_DIR
set -euo pipefail
exe=$(realpath "$1")
native=$(realpath "$2")/student-records
[ -x "$native" ] || { echo "needs the Linux build first (cmake --workflow --preset release): $native"; exit 1; }
wine=${WINE:-wine64}
work=$(mktemp -d)
# A tmux server for each session, since one just killed may still be going
# away; the trap ends the last.
sock="students-ctrl-z-$$"
trap 'tmux -L "$sock" kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true
. "$(dirname "$0")/../tmux_session.sh"

# Each case: its name, whether the list is left unsaved when the input ends
# at the console, then the lines typed, where ^Z is the key Ctrl-Z.  At the
# console a line that starts with ^Z is the last one typed; a pipe gets them
# all, each ^Z as the byte 0x1A.
long=$(printf 'x%.0s' {1..2048})
cases=(
  "at the first prompt|no|^Z|2|0"
  "with more on its line|no|^Zxyz|2|0"
  "in the middle of a dialog|yes|1 2|1 陈静 0 20 90|^Z|0"
  "after a save|no|1 2|2 Li 1 19 70.5|0|8 2|^Z|0"
  "inside a line, after a number|no|2^Z|0"
  "inside a name, saved|no|1 2|3 a^Zb 1 19 80|0|8 2|0"
  "where the console's second piece of a long line starts|no|${long}^Z|2|0"
)

# The Windows name of a path, on Wine's drive Z:, which is the root.
windows() { local path=${1//\//\\}; echo "Z:$path"; }

# gbk TEXT...: the lines as the Linux program reads them, each ^Z a 0x1A.
gbk() {
  local line
  for line in "$@"; do printf '%s\n' "${line//^Z/$'\x1a'}"; done | iconv -f UTF-8 -t GBK
}

# linux DIR INPUT OUT: the Linux program in DIR over INPUT.
linux() { (cd "$1" && "$native" < "$2" > "$3"); }

# same NAME WINDOWS_DIR WINDOWS_OUT LINUX_DIR LINUX_OUT: the output, the
# names in the directory and the students file alike, or the test fails.
same() {
  cmp "$5" "$3" || { echo "$1: the output differs from the Linux program's"; exit 1; }
  [ "$(ls "$4")" = "$(ls "$2")" ] || { echo "$1: the files differ: $(ls "$2") / $(ls "$4")"; exit 1; }
  if [ -e "$4/Student_information.txt" ]; then
    cmp "$4/Student_information.txt" "$2/Student_information.txt" ||
      { echo "$1: the students file differs"; exit 1; }
  fi
}

# type_keys LINE: LINE at the console, each ^Z as Ctrl-Z, then Enter.
type_keys() {
  local rest=$1 piece
  while :; do
    piece=${rest%%^Z*}
    [ -n "$piece" ] && tmux -L "$sock" send-keys -l -- "$piece"
    [ "$piece" = "$rest" ] && break
    tmux -L "$sock" send-keys C-z
    rest=${rest#*^Z}
  done
  tmux -L "$sock" send-keys Enter
}

# What the program wrote to FILE last, and the screen, for a case that failed.
show() {
  echo "its output ends:"
  tail -c 300 "$1" | iconv -f GBK -t UTF-8 -c
  echo
  echo "the screen:"
  screen
  exit 1
}

# Waits up to 20 seconds for FILE to grow past SIZE bytes: the program has
# answered what was typed.
wait_grown() {
  for _ in $(seq 400); do
    [ "$(stat -c %s "$1")" -gt "$2" ] && return 0
    screen | grep -q '^EXIT=' && { echo "$name: the session ended before its last line"; show "$1"; }
    sleep 0.05
  done
  echo "$name: no answer to what was typed"
  show "$1"
}

# Waits up to 20 seconds for the session whose output is FILE to end.
wait_ended() {
  for _ in $(seq 400); do
    screen | grep -q '^EXIT=' && return 0
    sleep 0.05
  done
  echo "$name: the session did not end"
  show "$1"
}

# start DIR OUT NAME: the batch file DIR.bat on a console of its own, in
# DIR, on tmux server NAME; true once it writes to OUT, false when it ends
# without a byte.
start() {
  sock="students-ctrl-z-$$-$3"
  tmux -L "$sock" -f /dev/null new-session -d -x 200 -y 60 -c "$1" \
    "stty susp undef; $wine cmd /c '$(windows "$1.bat")'; echo EXIT=\$?; sleep 60"
  for _ in $(seq 400); do
    [ -s "$2" ] && return 0
    screen | grep -q '^EXIT=' && return 1
    sleep 0.05
  done
  echo "$name: nothing written in 20 seconds"
  show "$2"
}

# console CODE_PAGE K: case K typed on a console of CODE_PAGE, standard
# output in a file to compare, standard error on the console for the status
# lines.  The terminal leaves Ctrl-Z to the console, as a Windows console
# window does, instead of suspending Wine.
console() {
  local cp=$1 k=$2 d="$work/$2-$1" out="$work/$2-$1.out" typed=() line size i
  IFS='|' read -r name unsaved lines <<<"${cases[$k]}"
  name="$name (code page $cp)"
  IFS='|' read -r -a all <<<"$lines"
  for line in "${all[@]}"; do
    [ "${line#^Z}" != "$line" ] && break
    typed+=("$line")
  done
  mkdir "$d" "$d-linux"
  gbk "${typed[@]}" > "$d.in"
  linux "$d-linux" "$d.in" "$d-linux.out"
  : > "$out"
  printf '@chcp %s > nul\r\n@"%s" > "%s"\r\n' "$cp" "$(windows "$exe")" "$(windows "$out")" > "$d.bat"
  start "$d" "$out" "$k-$cp" || {
    # Now and then, with other Wine tests busy beside it, Wine's cmd does
    # not find the program and nothing starts (as matches_linux.sh meets
    # it): said, and started again.
    echo "$name: nothing started ($(screen | grep -v '^$' | head -c 300)), started again"
    tmux -L "$sock" kill-server
    start "$d" "$out" "$k-$cp-again" || { echo "$name: nothing started again"; show "$out"; }
  }
  # The last line typed ends the session, by Ctrl-Z or by choice 0.
  for ((i = 0; i < ${#typed[@]}; ++i)); do
    size=$(stat -c %s "$out")
    type_keys "${typed[i]}"
    [ "$i" -lt $((${#all[@]} - 1)) ] && wait_grown "$out" "$size"
  done
  [ "${#typed[@]}" -lt "${#all[@]}" ] && type_keys "${all[${#typed[@]}]}"
  wait_ended "$out"
  screen > "$d.screen"
  grep -qx "EXIT=0" "$d.screen" || { echo "$name: $(grep EXIT= "$d.screen")"; exit 1; }
  same "$name" "$d" "$out" "$d-linux" "$d-linux.out"
  local said=no
  grep -qxF "链表自上次载入或保存以来的改动没有保存" "$d.screen" && said=yes
  [ "$said" = "$unsaved" ] ||
    { echo "$name: the line of an unsaved list: $said, not $unsaved"; cat "$d.screen"; exit 1; }
  tmux -L "$sock" kill-server
}

# piped K: case K through a pipe and from a file, every line and 0x1A as it
# is.
piped() {
  local k=$1 d="$work/$1-pipe" how
  IFS='|' read -r name _ lines <<<"${cases[$k]}"
  IFS='|' read -r -a all <<<"$lines"
  mkdir "$d-linux"
  gbk "${all[@]}" > "$d.in"
  linux "$d-linux" "$d.in" "$d-linux.out"
  for how in pipe file; do
    rm -rf "$d" && mkdir "$d"
    if [ "$how" = pipe ]; then
      (cd "$d" && cat "$d.in" | "$wine" "$exe" > "$d.out")
    else
      (cd "$d" && "$wine" "$exe" < "$d.in" > "$d.out")
    fi
    same "$name (0x1A in a $how)" "$d" "$d.out" "$d-linux" "$d-linux.out"
  done
}

for k in "${!cases[@]}"; do
  for cp in 65001 936; do console "$cp" "$k"; done
  piped "$k"
done
echo "Ctrl-Z: ${#cases[@]} cases at the console in UTF-16 and code page 936, in a pipe and a file"
