#!/usr/bin/env bash
# End to end in a real terminal (tmux): mdos shows its prompt, runs a batch
# file that starts a host program with a DOS path argument, the program's
# output appears, ERRORLEVEL is its exit code, the prompt comes back, and
# EXIT ends mdos with code 0. Ctrl+C during a program asks whether to stop
# the batch; a program that leaves the terminal raw and silent hands it
# back as it was, and so does mdos when it is killed while a key question
# holds the terminal raw.
set -euo pipefail
mdos=${ZELK_BUILD:?}/src/mdos-tmp/mdos
[ -x "$mdos" ] || { echo "FAIL: $mdos is not built"; exit 1; }
work=$(mktemp -d)
sock=zelk-tmp-e2e-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

m=$work/machine
mkdir -p "$m/c/data" "$m/c/bin"
cat >"$m/machine.toml" <<'TOML'
ticks_per_second = 10000
system_dir = "C:\\MDOS\\"

[[drive]]
letter = "C"
path = "c"

[[station]]
consoles = 2
TOML
printf 'hello from the DOS file\n' >"$m/c/data/hello.txt"
cat >"$m/c/bin/showfile" <<'SH'
#!/bin/sh
echo "arg=$1"
cat "$1"
exit 3
SH
printf '#!/bin/sh\nexec sleep 60\n' >"$m/c/bin/wait"
printf '#!/bin/sh\nstty raw -echo\n' >"$m/c/bin/noecho"
chmod +x "$m/c/bin/showfile" "$m/c/bin/wait" "$m/c/bin/noecho"
printf '@ECHO OFF\r\nECHO waiting now\r\nWAIT\r\nECHO after the wait\r\n' >"$m/c/long.bat"
printf '@ECHO OFF\r\nPAUSE\r\n' >"$m/c/pause.bat"
printf '@ECHO OFF\r\nECHO looping now\r\n:AGAIN\r\nSET X=1\r\nGOTO AGAIN\r\n' >"$m/c/loop.bat"
printf '@ECHO OFF\r\nECHO batch starts\r\nSHOWFILE C:\\DATA\\HELLO.TXT\r\nIF ERRORLEVEL 3 IF NOT ERRORLEVEL 4 ECHO errorlevel is 3\r\n' >"$m/c/run.bat"

pane() { tmux -L "$sock" capture-pane -p -t e2e; }
# Waits (at most about 20 s) until the pane matches an extended regex.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    if pane | grep -Eq -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: the terminal never showed /$1/; it shows:" >&2
  pane >&2
  exit 1
}

tmux -L "$sock" new-session -d -s e2e -x 100 -y 30 \
  "env MDOS_MACHINE='$m' '$mdos'; echo \"mdos ended rc=\$?\"; sleep 30"
wait_for '^C>'
tmux -L "$sock" send-keys -t e2e 'PATH C:\BIN' Enter
tmux -L "$sock" send-keys -t e2e 'RUN' Enter
wait_for 'errorlevel is 3'
out=$(pane)
# The program got the host path of the DOS file and printed the file.
grep -Fq "arg=$m/c/data/hello.txt" <<<"$out" || { echo "FAIL: no host path argument:"; echo "$out"; exit 1; }
grep -Fq 'hello from the DOS file' <<<"$out" || { echo "FAIL: the program's output is missing:"; echo "$out"; exit 1; }
# The prompt returns after the batch: the last line shown is "C>" again.
for ((i = 0; i < 200; i++)); do
  last=$(pane | grep -v '^$' | tail -n 1)
  [ "$last" = "C>" ] && break
  sleep 0.1
done
[ "$last" = "C>" ] || { echo "FAIL: the prompt did not come back, last line: '$last'"; pane; exit 1; }
prompt_back() {
  local i last=
  for ((i = 0; i < 200; i++)); do
    last=$(pane | grep -v '^$' | tail -n 1)
    [ "$last" = "C>" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the prompt did not come back after $1, last line: '$last'"
  pane
  exit 1
}

# Ctrl+C while a program of a batch runs: the question, then the batch stops.
tmux -L "$sock" send-keys -t e2e 'CLS' Enter
tmux -L "$sock" send-keys -t e2e 'LONG' Enter
wait_for 'waiting now'
# Ctrl+C once the program runs under the command processor.
for ((i = 0; i < 200; i++)); do
  MDOS_MACHINE=$m "$mdos" --show | grep -Eq '^ +[0-9]+ sleep ' && break
  sleep 0.1
done
tmux -L "$sock" send-keys -t e2e C-c
wait_for 'Terminate batch job \(Y/N\)\?'
tmux -L "$sock" send-keys -t e2e y
prompt_back "Ctrl+C"
if pane | grep -q 'after the wait'; then echo "FAIL: the batch went on after Y"; pane; exit 1; fi

# Ctrl+C in a batch that loops over built-in commands: N goes on, Y stops.
tmux -L "$sock" send-keys -t e2e 'CLS' Enter
tmux -L "$sock" send-keys -t e2e 'LOOP' Enter
wait_for 'looping now'
tmux -L "$sock" send-keys -t e2e C-c
wait_for 'Terminate batch job \(Y/N\)\?'
tmux -L "$sock" send-keys -t e2e n
wait_for '\? N$'
tmux -L "$sock" send-keys -t e2e C-c
for ((i = 0; i < 200; i++)); do
  [ "$(pane | grep -c 'Terminate batch job')" -ge 2 ] && break
  sleep 0.1
done
[ "$(pane | grep -c 'Terminate batch job')" -ge 2 ] || { echo "FAIL: no second question"; pane; exit 1; }
tmux -L "$sock" send-keys -t e2e y
prompt_back "Ctrl+C in a loop"

# A program that leaves the terminal raw without echo: what is typed next
# at the prompt shows again.
tmux -L "$sock" send-keys -t e2e 'NOECHO' Enter
prompt_back "NOECHO"
tmux -L "$sock" send-keys -t e2e 'ECHO typed' Enter
wait_for '^C>ECHO typed$'
wait_for '^typed$'

tmux -L "$sock" send-keys -t e2e 'EXIT' Enter
wait_for 'mdos ended rc=0'

tmux -L "$sock" new-session -d -s killed -x 100 -y 30 \
  "env MDOS_MACHINE='$m' '$mdos' 'C:\\PAUSE.BAT'; stty -a >'$work/stty'; sleep 30"
for ((i = 0; i < 200; i++)); do
  tmux -L "$sock" capture-pane -p -t killed | grep -q 'Press any key' && break
  sleep 0.1
done
pid=$(MDOS_MACHINE=$m "$mdos" --show | sed -n 's/^    VC [0-9]*: Tmp[0-9]* (pid \([0-9]*\))$/\1/p' | head -n 1)
[ -n "$pid" ] || { echo "FAIL: no command processor holds a console"; exit 1; }
sleep 0.2
kill -TERM "$pid"
for ((i = 0; i < 200; i++)); do
  [ -s "$work/stty" ] && break
  sleep 0.1
done
grep -Eq '(^| )icanon( |$)' "$work/stty" && grep -Eq '(^| )echo( |$)' "$work/stty" ||
  { echo "FAIL: the terminal stayed raw after mdos was killed:"; cat "$work/stty"; exit 1; }
echo "ok"
