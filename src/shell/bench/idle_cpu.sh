#!/usr/bin/env bash
# Idle cost of unattended menus on the demo machine (file security on):
# IDLE_MENUS menus (default 1, at most 64), each with its command processor
# on a console of its own in a tmux terminal of 80 x 25, left alone for
# IDLE_SECONDS (default 60). Reports the processor time of every zelk2 and
# mdos process together (from the scheduler's own count, so that other load
# on the host does not count) and the zelk2 wake-ups a second; with one menu
# also `top -d 1` in the same span for comparison.
#   ZELK_BUILD=build IDLE_MENUS=64 bash src/shell/bench/idle_cpu.sh
set -euo pipefail
root=${ZELK_SOURCE:-$(cd "$(dirname "$0")/../../.." && pwd)}
build=${ZELK_BUILD:-$root/build}
mdos=$build/src/mdos-tmp/mdos
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
seconds=${IDLE_SECONDS:-60}
menus=${IDLE_MENUS:-1}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
[ "$menus" -ge 1 ] && [ "$menus" -le 64 ] || { echo "IDLE_MENUS: 1 to 64" >&2; exit 1; }
work=$(mktemp -d)
sock=zelk-idle-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

bash "$root/demo/setup.sh" "$work/m" "$mdos" "$zelk2" >/dev/null
if [ "$menus" -gt 8 ]; then  # more stations of up to 16 consoles beyond the demo's eight
  for ((left = menus - 8; left > 0; left -= 16)); do
    printf '\n[[station]]\nconsoles = %d\n' $((left > 16 ? 16 : left)) >>"$work/m/machine.toml"
  done
fi
run="env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m'"
tmux -L "$sock" new-session -d -s idle -x 80 -y 25 "$run '$mdos' --vc 0 'C:\\MENU.BAT'"
for ((vc = 1; vc < menus; vc++)); do
  tmux -L "$sock" new-window -d -t idle "$run '$mdos' --vc $vc 'C:\\MENU.BAT'"
done
[ "$menus" -eq 1 ] && tmux -L "$sock" new-window -d -t idle "top -d 1"
server=$(tmux -L "$sock" display -p -t idle '#{pid}')

# Processes below the tmux server whose executable is $1.
procs_of() {
  local want p exe
  want=$(readlink -f "$1")
  for p in /proc/[0-9]*; do
    exe=$(readlink -f "$p/exe" 2>/dev/null) || continue
    [ "$exe" = "$want" ] || continue
    local q=${p#/proc/}
    while [ "$q" -gt 1 ]; do
      [ "$q" = "$server" ] && { echo "${p#/proc/}"; break; }
      q=$(awk '{print $4}' "/proc/$q/stat" 2>/dev/null || echo 1)
    done
  done
}
for ((i = 0; i < 600; i++)); do
  [ "$(procs_of "$zelk2" | wc -l)" -ge "$menus" ] && break
  sleep 0.1
done
sleep 5  # let the menus finish their start
zs=$(procs_of "$zelk2")
ms=$(procs_of "$mdos")
ts=$([ "$menus" -eq 1 ] && procs_of "$(command -v top)" || true)
[ "$(echo "$zs" | wc -w)" -ge "$menus" ] || { echo "only $(echo "$zs" | wc -w) of $menus menus started" >&2; exit 1; }
cpu() { local p n=0; for p in "$@"; do n=$((n + $(awk '{print $1}' "/proc/$p/schedstat"))); done; echo $n; }
wakes() { local p n=0; for p in "$@"; do n=$((n + $(awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$p/status"))); done; echo $n; }
z0=$(cpu $zs); m0=$(cpu $ms); w0=$(wakes $zs); t0=$(cpu $ts)
sleep "$seconds"
z1=$(cpu $zs); m1=$(cpu $ms); w1=$(wakes $zs); t1=$(cpu $ts)
awk -v z=$((z1 - z0)) -v m=$((m1 - m0)) -v w=$((w1 - w0)) -v t=$((t1 - t0)) -v s="$seconds" -v n="$menus" 'BEGIN {
  printf "%d idle menus, %d s: zelk2 %.4f s, mdos %.4f s of processor time: %.4f %% of one core", n, s, z / 1e9, m / 1e9, 100 * (z + m) / 1e9 / s
  printf " (%.4f %% a menu), %.2f wake-ups a second a menu\n", 100 * (z + m) / 1e9 / s / n, w / s / n
  if (n == 1) printf "top -d 1 beside it: %.4f %%\n", 100 * t / 1e9 / s
}'
