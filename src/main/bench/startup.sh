#!/usr/bin/env bash
# Start-up of the menu on the demo machine (file security on, 60 ticks a
# second) to its complete first screen, in a tmux terminal of 80 x 25:
# from the exec of zelk2 to its first wait for input, less the time it spent
# in the pauses it takes (the sleeps, each as long as it really lasted).
# strace follows only exec, sleeps and waits (a seccomp filter), so the
# start-up itself runs untraced. Runs STARTUP_RUNS times (default 5) and
# reports each and the least.
#   ZELK_BUILD=build bash src/main/bench/startup.sh
set -euo pipefail
root=${ZELK_SOURCE:-$(cd "$(dirname "$0")/../../.." && pwd)}
build=${ZELK_BUILD:-$root/build}
mdos=$build/src/mdos-tmp/mdos
zelk2=$build/src/main/zelk2
runs=${STARTUP_RUNS:-5}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
sock=zelk-start-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
bash "$root/demo/setup.sh" "$work/m" "$mdos" "$zelk2" >/dev/null
run="env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m'"
tmux -L "$sock" -f /dev/null new-session -d -s keep "sleep 3600"  # the server outlives the runs
best=
for ((r = 1; r <= runs; r++)); do
  log=$work/trace.$r
  tmux -L "$sock" new-session -d -s "s$r" -x 80 -y 25 \
    "$run strace -f -qq --seccomp-bpf -ttt -T -e trace=execve,clock_nanosleep,nanosleep,poll -o '$log' '$mdos' 'C:\\MENU.BAT'"
  for ((i = 0; i < 300; i++)); do
    tmux -L "$sock" capture-pane -p -t "s$r" 2>/dev/null | grep -q 'BAT commands' && break
    sleep 0.1
  done
  sleep 1
  tmux -L "$sock" kill-session -t "s$r"
  # zelk2's lines: its exec, its sleeps, its first wait of a tick or more.
  ms=$(awk -v exe="$zelk2" '
    $3 ~ /^execve\(/ && index($0, "zelk2") && $0 ~ /= 0 </ { pid = $1; t0 = $2; next }
    pid && $1 == pid && $3 ~ /^(clock_)?nanosleep\(/ { d = $NF; gsub(/[<>]/, "", d); slept += d }
    pid && $1 == pid && $3 ~ /^poll\(/ && $0 !~ /, 0\) / { print 1000 * ($2 - t0 - slept); exit }' "$log")
  [ -n "$ms" ] || { echo "run $r: no first screen found" >&2; continue; }
  [ -n "${STARTUP_KEEP:-}" ] && cp "$log" "$STARTUP_KEEP.$r"
  printf 'run %d: %.1f ms beyond the pauses\n' "$r" "$ms"
  best=$(awk -v a="${best:-1e9}" -v b="$ms" 'BEGIN {print (b < a) ? b : a}')
done
printf 'least: %.1f ms beyond the pauses\n' "$best"
