#!/usr/bin/env bash
# The demo machine with the real menu program, in a terminal (tmux): the
# menu loop starts ZELK2, which passes its start-up checks on the demo
# (command processor, user file, security, environment) and runs under the
# console's command processor; F10 on the first command file (CLOCK) hands
# over to its auxiliary batch, which the loop runs before it starts ZELK2
# again; Alt+X leaves it and the loop ends with 0.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
zelk2=$build/src/main/zelk2
for p in "$mdos" "$zelk2"; do
  [ -x "$p" ] || { echo "FAIL: $p is not built"; exit 1; }
done
work=$(mktemp -d)
sock=zelk-demo-loop-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
run=$work/demo
bash "${ZELK_SOURCE:?}/demo/setup.sh" "$run" "$mdos" "$zelk2"
# A short tick: the menu's pauses cost nothing here.
sed -i 's/^ticks_per_second = 60$/ticks_per_second = 10000/' "$run/machine.toml"

pane() { tmux -L "$sock" capture-pane -p -t loop; }
tmux -L "$sock" new-session -d -s loop -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$run' '$mdos' 'C:\\MENU.BAT'; echo \"loop ended rc=\$?\"; sleep 60"

# The menu program runs as a child of the console's command processor.
for ((i = 0; i < 200; i++)); do
  show=$(MDOS_MACHINE=$run "$mdos" --show)
  grep -Eq '^ +[0-9]+ zelk2 ' <<<"$show" && break
  pane | grep -q 'loop ended' && break
  sleep 0.1
done
if ! grep -Eq '^    VC 0: Tmp0 ' <<<"$show" || ! grep -Eq '^ +[0-9]+ zelk2 ' <<<"$show"; then
  echo "FAIL: zelk2 is not running under Tmp0:"
  echo "$show"
  pane
  exit 1
fi
first=$(grep -Eo '^ +[0-9]+ zelk2 ' <<<"$show" | tr -dc '0-9')

wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    pane | grep -Eq -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: the terminal never showed /$1/:"
  pane
  exit 1
}
sleep 0.5
tmux -L "$sock" send-keys -t loop F10
wait_for '^Current time is '
wait_for 'Press any key to continue'
aux=$run/c/temp/aux0.bat
grep -q '^REM Auxiliary .BAT file created by ZELK2' "$aux" || { echo "FAIL: aux batch: $(cat -v "$aux")"; exit 1; }
grep -Fq 'CALL C:\ZELK\CLOCK.BAT' "$aux" || { echo "FAIL: aux batch: $(cat -v "$aux")"; exit 1; }
# The command file's output stays until a key, then the menu comes again.
tmux -L "$sock" send-keys -t loop ' '
for ((i = 0; i < 200; i++)); do
  again=$(MDOS_MACHINE=$run "$mdos" --show | grep -Eo '^ +[0-9]+ zelk2 ' | tr -dc '0-9' || true)
  [ -n "$again" ] && [ "$again" != "$first" ] && break
  sleep 0.1
done
[ -n "$again" ] && [ "$again" != "$first" ] || { echo "FAIL: the menu did not start again"; pane; exit 1; }
sleep 0.5
tmux -L "$sock" send-keys -t loop M-x
for ((i = 0; i < 200; i++)); do
  pane | grep -q 'loop ended' && break
  sleep 0.1
done
pane | grep -q 'loop ended rc=0' || { echo "FAIL: the loop did not end with 0:"; pane; exit 1; }
echo ok
