# Shared parts of the end-to-end test scripts (sourced, not run):
#   source "$ZELK_SOURCE/scripts/e2e.sh"; e2e_init NAME
# gives a work directory $work with a machine whose drive C: is $work/c and
# drive Z: the folder of the zelk2 executable, a private tmux server, checks
# that count and report, and the closing "N passed, N failed" line.

build=${ZELK_BUILD:?ZELK_BUILD names the build tree}
mdos=$build/src/mdos-tmp/mdos
failures=0
checks=0

# e2e_init NAME: the work directory, the tmux socket and the clean-up.
e2e_init() {
  command -v tmux > /dev/null || { echo "tmux is missing"; exit 1; }
  work=$(mktemp -d)
  sock="zelk-$1-$$"
  trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
  mkdir -p "$work/c/tmp"
}

# e2e_machine [TICKS]: machine.toml with C: and Z:, security off, one station.
e2e_machine() {
  cat > "$work/machine.toml" <<TOML
ticks_per_second = ${1:-1000}
lastdrive = "Z"
[security]
enabled = false
[[drive]]
letter = "C"
path = "$work/c"
kind = "fixed"
[[drive]]
letter = "Z"
path = "$build/src/main"
kind = "fixed"
[[station]]
consoles = 4
TOML
}

# e2e_start: the command processor in an 80 x 25 tmux pane, current drive C:.
e2e_start() {
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work/c" \
    "env TERM=xterm-256color MDOS_MACHINE=$work $mdos; sleep 30"
  wait_for "C>" || echo "no prompt"
}

pane() { tmux -L "$sock" capture-pane -p -t t; }
keys() { tmux -L "$sock" send-keys -t t "$@"; }

# wait_until COMMAND...: up to 20 s until COMMAND succeeds.
wait_until() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# wait_for TEXT: up to 10 s until the pane shows TEXT.
wait_for() { wait_grep -F "$1"; }
# wait_match REGEX: up to 10 s until a line of the pane matches REGEX (grep -E).
wait_match() { wait_grep -E "$1"; }
wait_grep() {
  for _ in $(seq 100); do
    pane | grep -q "$1" -- "$2" && return 0
    sleep 0.1
  done
  return 1
}

# Several terminals in one session: window WINDOW of session t.
win() { tmux -L "$sock" capture-pane -p -t "t:$1"; }
# win_shows WINDOW TEXT [SECONDS]: up to SECONDS (default 60) until the
# window shows TEXT.
win_shows() {
  for _ in $(seq $((${3:-60} * 10))); do
    win "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}

# wait_prompt: up to 10 s until the pane's last line with text is the bare
# prompt, so that the program before it has ended and no longer takes keys.
wait_prompt() {
  for _ in $(seq 100); do
    [ "$(pane | grep -v '^ *$' | tail -n 1)" = "C>" ] && return 0
    sleep 0.1
  done
  return 1
}

# check WHAT COMMAND...: runs the command; on failure shows the pane.
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
    [ -n "${sock:-}" ] && tmux -L "$sock" capture-pane -p -t t 2>/dev/null | sed 's/^/     | /'
  fi
}

# e2e_summary: the closing line; the script's status.
e2e_summary() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
