#!/usr/bin/env bash
# Terminal driver figures in tmux at 80 x 25 with TERM=xterm-256color:
# bytes of a full repaint, bytes per changed cell of a list focus move, and
# the CPU time of an idle application over IDLE_SECONDS (default 60).
#   bash src/toolkit/bench/terminal_bench.sh BUILD_DIR
set -euo pipefail
build=${1:-${ZELK_BUILD:?give the build directory}}
bench=$build/src/toolkit/bench_toolkit_TerminalBench
[[ -x $bench ]] || { echo "$bench not built (needs Google Benchmark)"; exit 1; }
idle=${IDLE_SECONDS:-60}
sock=zelk-bench-$$
work=$(mktemp -d)
trap 'tmux -L "$sock-1" kill-server 2>/dev/null || true; tmux -L "$sock-2" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

run_in_tmux() {
  local s=$1
  shift
  tmux -L "$s" -f /dev/null new-session -d -x 80 -y 25 "env TERM=xterm-256color $* ; sleep 5"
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

run_in_tmux "$sock-1" "$bench" bytes "$work/bytes"
wait_file "$work/bytes" 20
cat "$work/bytes"

run_in_tmux "$sock-2" "$bench" idle "$idle" "$work/idle"
wait_file "$work/idle" $((idle + 30))
cat "$work/idle"
