#!/usr/bin/env bash
# Terminal driver figures in tmux at 80 x 25: bytes of a full repaint and
# bytes per changed cell of a list focus move, for a UTF-8 terminal
# (TERM=xterm-256color, LANG=C.UTF-8) and a line-drawing one (TERM=vt100,
# LANG=C); and the CPU time of an idle application over IDLE_SECONDS
# (default 60) on the first.
#   bash src/toolkit/bench/terminal_bench.sh BUILD_DIR
set -euo pipefail
build=${1:-${ZELK_BUILD:?give the build directory}}
bench=$build/src/toolkit/bench_toolkit_TerminalBench
[[ -x $bench ]] || { echo "$bench not built (needs Google Benchmark)"; exit 1; }
idle=${IDLE_SECONDS:-60}
sock=zelk-bench-$$
work=$(mktemp -d)
trap 'for n in 1 2 3; do tmux -L "$sock-$n" kill-server 2>/dev/null || true; done; rm -rf "$work"' EXIT

# run_in_tmux SOCKET TERM LANG COMMAND...
run_in_tmux() {
  local s=$1 term=$2 lang=$3
  shift 3
  tmux -L "$s" -f /dev/null new-session -d -x 80 -y 25 "env -u LC_ALL -u LC_CTYPE TERM=$term LANG=$lang $* ; sleep 5"
}
wait_file() {
  local limit=$2
  for _ in $(seq $((limit * 10))); do
    [[ -s $1 ]] && return 0
    sleep 0.1
  done
  echo "no result in $1"
  exit 1
}

run_in_tmux "$sock-1" xterm-256color C.UTF-8 "$bench" bytes "$work/bytes"
wait_file "$work/bytes" 20
echo "UTF-8 terminal (xterm-256color, C.UTF-8):"
cat "$work/bytes"

run_in_tmux "$sock-3" vt100 C "$bench" bytes "$work/bytes-vt100"
wait_file "$work/bytes-vt100" 20
echo "line-drawing terminal (vt100, C; monochrome):"
cat "$work/bytes-vt100"

run_in_tmux "$sock-2" xterm-256color C.UTF-8 "$bench" idle "$idle" "$work/idle"
wait_file "$work/idle" $((idle + 30))
cat "$work/idle"
