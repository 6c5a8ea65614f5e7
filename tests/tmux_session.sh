# Sourced by the terminal tests: reading and typing into the tmux server
# named by $sock, as a person at that terminal would.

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
