# Sourced by the terminal tests: starting $prog at a terminal of its own
# (servers named after $base), reading and typing into it as a person at
# that terminal would.

# A test that names its server itself keeps that name until it starts one
# here.
: "${runs:=0}"
: "${sock:=${base:-students}-0}"
# START DIR [REDIRECTION] [PREFIX]: $prog at a terminal of $tmux_width by
# $tmux_height, on a server of its own: a server just killed may still be
# going away.
start() {
  runs=$((runs + 1))
  sock="$base-$runs"
  tmux -L "$sock" -f /dev/null new-session -d -x "${tmux_width:-160}" -y "${tmux_height:-60}" \
    -c "$1" "${3:-} $prog ${2:-}; echo EXIT=\$?; sleep 60"
}
# Ends every server the test started.
kill_servers() {
  for n in $(seq 0 "$runs"); do tmux -L "$base-$n" kill-server 2>/dev/null || true; done
}

# The screen, with its scrollback.
screen() { tmux -L "$sock" capture-pane -p -J -S -200; }

# Waits up to 20 seconds for TEXT on the screen; fails the test without it.
wait_for() {
  for _ in $(seq 400); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "the screen never showed: $1"
  screen
  exit 1
}

# Waits up to 20 seconds until TEXT shows COUNT times: a person types the
# next line only after the program has answered the last, so that the echo
# of what is typed never lands inside the program's reply.
wait_for_count() {
  for _ in $(seq 400); do
    if [ "$(screen | grep -oF -- "$1" | wc -l)" -ge "$2" ]; then return 0; fi
    sleep 0.05
  done
  echo "the screen never showed $2 times: $1"
  screen
  exit 1
}

# Types each line after the program's prompt PROMPT has shown once more.
type_answers() {
  local prompt=$1 seen
  shift
  # A prompt not shown yet counts none (grep finding nothing is no failure).
  seen=$(screen | { grep -oF -- "$prompt" || true; } | wc -l)
  for line in "$@"; do
    type_line "$line"
    seen=$((seen + 1))
    wait_for_count "$prompt" "$seen"
  done
}

# Types TEXT and Enter.
type_line() {
  tmux -L "$sock" send-keys -l -- "$1"
  tmux -L "$sock" send-keys Enter
}

# Checks that LINE is on the screen as saved in $work/screen.txt, after the
# line BEFORE and before a line that starts with AFTER.
placed() {
  if ! awk -v line="$1" -v before="$2" -v after="$3" '
      { text[NR] = $0 }
      END {
        for (i = 2; i < NR; ++i)
          if (text[i] == line && text[i - 1] == before && index(text[i + 1], after) == 1) exit 0
        exit 1
      }' "$work/screen.txt"; then
    echo "not on the screen between \"$2\" and \"$3...\": $1"
    cat "$work/screen.txt"
    exit 1
  fi
}
