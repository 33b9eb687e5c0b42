#!/usr/bin/env bash
# Host logins at scale: LOGINS (default 64) `mdos --login` in terminals of
# their own on one login machine (the demo with a login pool, security on).
# Prints the time from starting a login to its complete first menu screen
# (the first login alone, then the last of all), and the processor time all
# the logins' processes (guards, command processors, menus) use together
# while every menu sits idle for IDLE_SECONDS (default 60).
#   ZELK_BUILD=build bash src/mdos-tmp/bench/logins_idle.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${ZELK_BUILD:-$root/build}
mdos=$build/src/mdos-tmp/mdos
zelk2=$build/src/main/zelk2
n=${LOGINS:-64}
seconds=${IDLE_SECONDS:-60}
work=$(mktemp -d)
sock=zelk-logins-bench-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; sleep 1; rm -rf "$work"' EXIT
bash "$root/demo/setup.sh" "$work/demo" "$mdos" "$zelk2" >/dev/null
"$mdos" --create "$work/m" --from "$work/demo" --login-pool "$n" >/dev/null
m=$work/m
cmd="env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP TERM=xterm-256color '$mdos' --machine '$m' --login; sleep 3600"
now() { date +%s%N; }
# Up to 60 s until window $1 shows the complete first screen (list and status line).
shown() {
  for _ in $(seq 6000); do
    local s
    s=$(tmux -L "$sock" capture-pane -p -t "t:$1")
    grep -qF "WORKDIR: Show the files" <<<"$s" && grep -qF "CalcF8" <<<"$s" && return 0
    sleep 0.01
  done
  echo "window $1 showed no menu" >&2
  exit 1
}
t0=$(now)
tmux -L "$sock" -f /dev/null new-session -d -s t -n w1 -x 80 -y 25 "$cmd"
shown w1
t1=$(now)
for i in $(seq 2 "$n"); do tmux -L "$sock" new-window -d -t t -n "w$i" "$cmd"; done
t2=$(now)
shown "w$n"
t3=$(now)
for i in $(seq 2 "$n"); do shown "w$i"; done
printf 'login to first menu screen: %.0f ms alone; the last of %d started at once: %.0f ms\n' \
  "$(((t1 - t0) / 1000))e-3" "$n" "$(((t3 - t2) / 1000))e-3"
sleep 5  # let the menus finish their start
server=$(tmux -L "$sock" display -p -t t '#{pid}')
# Every process below the tmux server but the shells' sleeps and env.
procs() {
  local p q
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    case "$(cat "/proc/$p/comm" 2>/dev/null)" in mdos|zelk2) ;; *) continue ;; esac
    q=$p
    while [ "$q" -gt 1 ]; do
      [ "$q" = "$server" ] && { echo "$p"; break; }
      q=$(sed 's/.*) . \([0-9]*\).*/\1/' "/proc/$q/stat" 2>/dev/null || echo 1)
    done
  done
}
ps=$(procs)
zs=$(for p in $ps; do [ "$(cat "/proc/$p/comm")" = zelk2 ] && echo "$p"; done || true)
cpu() { local p s=0; for p in "$@"; do s=$((s + $(awk '{print $1}' "/proc/$p/schedstat" 2>/dev/null || echo 0))); done; echo $s; }
c0=$(cpu $ps)
z0=$(cpu $zs)
sleep "$seconds"
c1=$(cpu $ps)
z1=$(cpu $zs)
awk -v c=$((c1 - c0)) -v z=$((z1 - z0)) -v s="$seconds" -v n="$n" -v k="$(echo "$ps" | wc -w)" 'BEGIN {
  printf "%d idle logins (%d processes), %d s: %.4f s of processor time, %.4f %% of one core together", n, k, s, c / 1e9, 100 * c / 1e9 / s
  printf " (the menus %.4f %%, guards and command processors %.4f %%)\n", 100 * z / 1e9 / s, 100 * (c - z) / 1e9 / s
}'
