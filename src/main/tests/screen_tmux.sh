#!/usr/bin/env bash
# In a real terminal: started from the command processor, the menu takes the
# screen, and after Alt+X the screen from before is back with the closing
# banner below it.
set -u
build=${ZELK_BUILD:?}
command -v tmux > /dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d)
sock="zelk-main-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
checks=0
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
    tmux -L "$sock" capture-pane -p -t t | sed 's/^/     | /'
  fi
}
pane() { tmux -L "$sock" capture-pane -p -t t; }
# wait_for TEXT: up to 10 s until the pane shows TEXT.
wait_for() {
  for _ in $(seq 100); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

mkdir -p "$work/c/tmp" "$work/c/zelk" "$work/c/more"
printf '@ECHO OFF\r\nREM Say hello\r\nECHO HELLO-FROM-BATCH\r\n' > "$work/c/zelk/hello.bat"
printf '@ECHO OFF\r\nREM Say hello again\r\n' > "$work/c/more/hello.bat"
cat > "$work/machine.toml" <<TOML
ticks_per_second = 1000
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

tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work/c" \
  "env TERM=xterm-256color MDOS_MACHINE=$work $build/src/mdos-tmp/mdos; sleep 30"
wait_for "C>" || echo "no prompt"
tmux -L "$sock" send-keys -t t 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
tmux -L "$sock" send-keys -t t 'ECHO MARK-BEFORE-MENU' Enter
wait_for "MARK-BEFORE-MENU" || true
tmux -L "$sock" send-keys -t t 'Z:\ZELK2' Enter
check "the menu takes the screen" wait_for "*.BAT commands"
check "the menu runs on the alternate screen" test "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 1
tmux -L "$sock" send-keys -t t M-x
check "the closing banner follows" wait_for ">>>--ZELK2-->"
check "the screen from before is back" wait_for "MARK-BEFORE-MENU"
check "the normal screen again" test "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 0
tmux -L "$sock" send-keys -t t 'IF ERRORLEVEL 2 ECHO LEVEL-TOO-HIGH' Enter 'IF ERRORLEVEL 1 ECHO LEVEL-ONE' Enter
check "exit code 1 after Alt+X" wait_for "LEVEL-ONE"
check "exit code not above 1" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^LEVEL-TOO-HIGH'"


# Starting a command file: the auxiliary batch is written owner-only, the echo
# line is typed onto the DOS screen, and the program ends with 0.
tmux -L "$sock" send-keys -t t 'CLS' Enter 'Z:\ZELK2' Enter
check "the catalogue lists the command file" wait_for "Say hello"
tmux -L "$sock" send-keys -t t F10
check "the hand-over types the echo line" wait_for "C>HELLO"
tmux -L "$sock" send-keys -t t 'IF NOT ERRORLEVEL 1 ECHO LEVEL-ZERO' Enter
check "exit code 0 after the hand-over" wait_for "LEVEL-ZERO"
check "the auxiliary batch calls the command file" grep -qxF $'CALL C:\\ZELK\\HELLO.BAT\r' "$work/c/tmp/aux1.bat"
check "the auxiliary batch is readable by its owner only" test "$(stat -c %a "$work/c/tmp/aux1.bat")" = 600
tmux -L "$sock" send-keys -t t 'C:\TMP\AUX1.BAT' Enter
check "the auxiliary batch runs the command file" wait_for "HELLO-FROM-BATCH"
tmux -L "$sock" send-keys -t t Enter

# A name in two command directories is listed once, and twice with "dup".
tmux -L "$sock" send-keys -t t 'CLS' Enter 'SET ZELK=C:\ZELK;C:\MORE' Enter 'Z:\ZELK2' Enter
wait_for "Say hello" || true
check "a duplicate name is listed once" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q 'Say hello again'"
tmux -L "$sock" send-keys -t t M-x
wait_for ">>>--ZELK2-->" || true
tmux -L "$sock" send-keys -t t 'CLS' Enter 'Z:\ZELK2 dup' Enter
check "with the parameter dup (lower case) both are listed" wait_for "Say hello again"
tmux -L "$sock" send-keys -t t M-x
wait_for ">>>--ZELK2-->" || true
tmux -L "$sock" send-keys -t t 'SET ZELK=C:\ZELK' Enter

# A temporary directory that does not exist: exit 4 and no file.
tmux -L "$sock" send-keys -t t 'CLS' Enter 'SET TEMP=C:\NOTEMP' Enter 'Z:\ZELK2' Enter
wait_for "Say hello" || true
tmux -L "$sock" send-keys -t t F10
check "the creation error names the file" wait_for "ERROR CREATING C:\NOTEMP\AUX1.BAT"
tmux -L "$sock" send-keys -t t 'IF ERRORLEVEL 5 ECHO LEVEL-ABOVE' Enter 'IF ERRORLEVEL 4 ECHO LEVEL-FOUR' Enter
check "exit code 4" wait_for "LEVEL-FOUR"
check "exit code not above 4" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^LEVEL-ABOVE'"
check "no file was left" test ! -e "$work/c/notemp"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
