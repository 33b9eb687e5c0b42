#!/usr/bin/env bash
# Idle cost of an unattended menu: the processor time the zelk2 process uses
# while its menu sits on the demo machine for IDLE_SECONDS (default 60),
# beside the time `top -d 1` uses in the same span, each in its own tmux
# terminal of 80 x 25.
#   ZELK_BUILD=build bash src/shell/bench/idle_cpu.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${ZELK_BUILD:-$root/build}
mdos=$build/src/mdos-tmp/mdos
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
seconds=${IDLE_SECONDS:-60}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
work=$(mktemp -d)
menu=zelk-idle-$$
topses=zelk-idle-top-$$
trap 'tmux kill-session -t "$menu" 2>/dev/null || true; tmux kill-session -t "$topses" 2>/dev/null || true; rm -rf "$work"' EXIT

"$mdos" --create "$work/m" --from "$root/demo" >/dev/null
mkdir -p "$work/m/c/osutils" "$work/m/c/temp"
ln -s "$zelk2" "$work/m/c/osutils/zelk2"
sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"
tmux new-session -d -s "$menu" -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m' '$mdos' 'C:\\MENU.BAT'"
tmux new-session -d -s "$topses" -x 80 -y 25 "top -d 1"

pid_of() {  # the newest process whose executable is $1 under the tmux server
  local i p
  for ((i = 0; i < 100; i++)); do
    for p in $(pgrep -f -- "$1"); do
      [ "$(readlink -f /proc/$p/exe 2>/dev/null)" = "$(readlink -f "$2")" ] && { echo "$p"; return; }
    done
    sleep 0.1
  done
  echo "no process of $2" >&2
  exit 1
}
zp=$(pid_of zelk2 "$zelk2")
tp=$(pid_of "top -d 1" "$(command -v top)")
sleep 3  # let the menu finish its start
cpu() { awk '{print $1}' "/proc/$1/schedstat"; }  # nanoseconds on a processor
wakes() { awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
z0=$(cpu "$zp"); t0=$(cpu "$tp"); w0=$(wakes "$zp")
sleep "$seconds"
z1=$(cpu "$zp"); t1=$(cpu "$tp"); w1=$(wakes "$zp")
awk -v z=$((z1 - z0)) -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v s="$seconds" 'BEGIN {
  printf "idle menu (zelk2):  %.4f s CPU in %d s (%.4f %%), %.1f wake-ups a second\n", z / 1e9, s, 100 * z / 1e9 / s, w / s
  printf "top -d 1:           %.4f s CPU in %d s (%.4f %%)\n", t / 1e9, s, 100 * t / 1e9 / s
}'
