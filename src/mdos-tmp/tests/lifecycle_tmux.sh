#!/usr/bin/env bash
# Everything a console starts ends with it. In a real terminal, with the
# menu, a dialog of the menu or a host program in front, and programs that
# an earlier program left behind (a grandchild, a child in a session of its
# own, an orphan whose parent has gone), mdos is ended by TERM, HUP or
# SIGKILL (its command processor, its guard, or the terminal going away).
# Afterwards no process of the console is left, the console is free, the
# terminal is usable again, and a new mdos claims the console and starts
# the menu.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init lifecycle
e2e_machine
mkdir -p "$work/c/bin" "$work/c/zelk"
printf '@ECHO OFF\r\nREM Say hello\r\nECHO HELLO\r\n' > "$work/c/zelk/hello.bat"
# SPAWNER [wait]: leaves work behind and, with "wait", stays in front.
cat > "$work/c/bin/spawner" <<EOF
#!/bin/sh
d=$work/pids.\${CASE##*-}
sleep 3600 &
echo \$! > \$d.grandchild
setsid sh -c 'echo \$\$ > '\$d'.session; exec sleep 3600' &
( setsid sh -c 'echo \$\$ > '\$d'.orphan; exec sleep 3600' & )
echo \$\$ > \$d.program
while [ ! -s \$d.session ] || [ ! -s \$d.orphan ]; do sleep 0.05; done
echo SPAWNED
[ "\${1:-}" = wait ] && wait
exit 0
EOF
chmod +x "$work/c/bin/spawner"

S() { tmux -L "$sock" "$@"; }
# The pane of session $1.
shown() { S capture-pane -p -t "$1"; }
shows() { shown "$1" | grep -qF -- "$2"; }  # SESSION TEXT
wait_on() { wait_until shows "$@"; }
in_use() { "$mdos" --machine "$work" --in-use; }
console_free() { ! in_use > /dev/null; }
wait_free() { wait_until console_free; }
# A process that runs (not gone, not a zombie that its parent never reaped).
running() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2> /dev/null)" != Z ]; }
# Every running process whose environment names the case (of this run):
# what the console started, however far down.
console_processes() {
  local p
  # Of this run's machine only: another run's leftovers are not this console's.
  for p in $(grep -lsxzF "CASE=$$-$1" /proc/[0-9]*/environ 2> /dev/null | cut -d/ -f3); do
    grep -qsxzF "MDOS_MACHINE=$work" "/proc/$p/environ" && running "$p" && echo "$p"
  done
}
no_process_left() {  # CASE PIDS...
  local c=$1 p
  shift
  for p in "$@" $(cat "$work"/pids."$c".* 2> /dev/null); do
    running "$p" && { echo "     process $p is left: $(cat "/proc/$p/stat")"; return 1; }
  done
  [ -z "$(console_processes "$c")" ] || { echo "     left: $(console_processes "$c")"; return 1; }
}
# A process that is ending may still be on its way out: up to 5 s.
none_left_soon() {
  for _ in $(seq 50); do
    no_process_left "$@" > /dev/null && return 0
    sleep 0.1
  done
  no_process_left "$@"
}
flag() { S display -p -t "$1" "#{$2}"; }

# case: signal, whom it is sent to, what is in front.
cases=(
  "TERM processor menu"
  "HUP processor program"
  "KILL processor program"
  "KILL guard menu"
  "TERM guard dialog"
  "HUP guard dialog"
  "KILL processor dialog"
  "hangup terminal program"
)
# The server stays while the cases' sessions come and go.
S -f /dev/null new-session -d -s keep "sleep 600"
n=0
for c in "${cases[@]}"; do
  read -r sig whom front <<< "$c"
  n=$((n + 1))
  s=c$n
  what="$sig to the $whom with the $front in front"
  S -f /dev/null new-session -d -s "$s" -x 80 -y 25 -c "$work/c" \
    "env TERM=xterm-256color CASE=$$-$n MDOS_MACHINE=$work $mdos --vc 0; echo MDOS-ENDED; PS1='$ ' exec sh"
  if ! wait_on "$s" "C>"; then
    check "$what: mdos starts" false
    continue
  fi
  S send-keys -t "$s" 'SET TEMP=C:\TMP' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
  S send-keys -t "$s" 'C:\BIN\SPAWNER' Enter
  wait_on "$s" "SPAWNED" || true
  case $front in
    menu | dialog)
      S send-keys -t "$s" 'Z:\ZELK2' Enter
      wait_on "$s" "Say hello" || true
      if [ "$front" = dialog ]; then
        S send-keys -t "$s" F1
        wait_on "$s" "ZELK2 menu usage" || true
      fi
      ;;
    program)
      S send-keys -t "$s" 'C:\BIN\SPAWNER wait' Enter
      for _ in $(seq 200); do
        [ "$(shown "$s" | grep -c SPAWNED)" -ge 2 ] && break
        sleep 0.1
      done
      ;;
  esac
  claim=$(in_use)
  processor=$(sed -n 's/^console 0 of station 0: Tmp0 (pid \([0-9]*\))$/\1/p' <<< "$claim")
  guard=$(ps -o ppid= -p "${processor:-0}" | tr -d ' ')
  front_pid=$(ps -o pid= --ppid "${processor:-0}" | tr -d ' ' | tail -n 1)
  if [ -z "$processor" ] || [ -z "$guard" ] || [ -z "$front_pid" ]; then
    check "$what: the console is set up (claim '$claim')" false
    continue
  fi
  case $whom in
    processor) kill -s "$sig" "$processor" ;;
    guard) kill -s "$sig" "$guard" ;;
    terminal) S kill-session -t "$s" ;;
  esac
  check "$what: the console is free" wait_free
  check "$what: no process of the console is left" none_left_soon "$n" "$processor" "$guard" "$front_pid"
  if [ "$whom" != terminal ]; then
    # The shell after mdos takes lines again, echoed as they are typed.
    S send-keys -t "$s" "echo SHELL-$n-BACK" Enter
    check "$what: the terminal works for the shell after mdos" wait_on "$s" "echo SHELL-$n-BACK"
    check "$what: and runs its command" sh -c "tmux -L '$sock' capture-pane -p -t '$s' | grep -qx 'SHELL-$n-BACK'"
    check "$what: the terminal is on its main screen" test "$(flag "$s" alternate_on)" = 0
    check "$what: the cursor is visible" test "$(flag "$s" cursor_flag)" = 1
    check "$what: mouse reporting is off" test "$(flag "$s" mouse_any_flag)" = 0
    S kill-session -t "$s"
  fi
  # A new command processor takes the console and starts the menu.
  S -f /dev/null new-session -d -s "n$n" -x 80 -y 25 -c "$work/c" \
    "env TERM=xterm-256color MDOS_MACHINE=$work $mdos --vc 0; sleep 60"
  check "$what: a new mdos claims console 0" wait_on "n$n" "C>"
  S send-keys -t "n$n" 'SET TEMP=C:\TMP' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter 'Z:\ZELK2' Enter
  check "$what: and starts the menu" wait_on "n$n" "Say hello"
  S send-keys -t "n$n" M-x
  wait_on "n$n" ">>>--ZELK2-->" || true
  S send-keys -t "n$n" 'EXIT' Enter
  wait_free || true
  S kill-session -t "n$n" 2> /dev/null
done
e2e_summary
