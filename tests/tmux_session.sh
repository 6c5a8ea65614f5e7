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

# Types TEXT and Enter.
type_line() {
  tmux -L "$sock" send-keys -l -- "$1"
  tmux -L "$sock" send-keys Enter
}
