#!/usr/bin/env bash
# Protected directories on the demo machine in a real terminal (tmux), with
# its security on: TYPE, COPY, DIR and a host program's argument are refused
# for C:\PRIVATE\PLAN.TXT without the directory's password (the DOS message,
# ERRORLEVEL 86, no host path handed over) and work with it, given with the
# directory or kept with the work directory; in ZELK2 the viewer's file
# dialog neither lists nor shows the file without it, and the viewer shows
# it with it.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init protected
zelk2=$build/src/main/zelk2
bash "$ZELK_SOURCE/demo/setup.sh" "$work/m" "$mdos" "$zelk2" > /dev/null 2>&1 || { echo "FAIL demo set-up"; exit 1; }
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work" \
  "env -u USERNAME -u GROUPNAME TERM=xterm-256color MDOS_MACHINE=$work/m $mdos; sleep 30"
wait_for "C>" || echo "no prompt"
plan="The plan for next year"
host_plan="$work/m/c/private/plan.txt"
# run LINE: types a command at the prompt and waits until it has ended.
run() {
  keys 'CLS' Enter
  wait_prompt || true
  keys "$1" Enter
  wait_prompt || true
}
shows() { pane | grep -qF -- "$1"; }
lacks() { ! pane | grep -qF -- "$1"; }
line() { pane | grep -qx -- "$1"; }
level() {  # LEVEL: ERRORLEVEL is exactly LEVEL
  keys "IF ERRORLEVEL $1 ECHO AT-LEAST-$1" Enter
  wait_prompt || true
  line "AT-LEAST-$1" || return 1
  keys "IF ERRORLEVEL $(($1 + 1)) ECHO ABOVE-$1" Enter
  wait_prompt || true
  ! line "ABOVE-$1"
}

run 'TYPE C:\PRIVATE\PLAN.TXT'
check "TYPE without the password is refused" shows 'Invalid password - C:\PRIVATE\PLAN.TXT'
check "and shows nothing of the file" lacks "$plan"
run 'TYPE C:\PRIVATE;SESAME\PLAN.TXT'
check "TYPE with the directory's password shows the file" shows "$plan"
run 'COPY C:\PRIVATE\PLAN.TXT C:\TEMP'
check "COPY without the password is refused" shows '0 file(s) copied'
check "COPY sets ERRORLEVEL 86" level 86
check "and copies nothing" test ! -e "$work/m/c/temp/plan.txt"
run 'COPY C:\PRIVATE;SESAME\PLAN.TXT C:\TEMP'
check "COPY with the password copies" test -e "$work/m/c/temp/plan.txt"
run 'DIR C:\PRIVATE'
check "DIR without the password is refused" shows 'Invalid password'
check "and lists nothing" lacks 'PLAN     TXT'
run 'DIR C:\PRIVATE;SESAME'
check "DIR with the password lists the file" shows 'PLAN'
run 'C:\OSUTILS\LS C:\PRIVATE\PLAN.TXT'
check "a program's argument without the password is refused" shows 'Invalid password - C:\PRIVATE\PLAN.TXT'
check "the program got no host path" lacks "$host_plan"
check "ERRORLEVEL 86" level 86
run 'C:\OSUTILS\LS C:\PRIVATE;SESAME\PLAN.TXT'
check "with the password the program gets the host path" shows "$host_plan"
run 'CD PRIVATE'
check "CD without the password is refused" shows 'Invalid password'
run 'CD C:\PRIVATE;SESAME'
run 'CD'
check "CD with it enters, the password not shown" sh -c "tmux -L '$sock' capture-pane -p -t t | grep -qx 'C:.PRIVATE'"
run 'TYPE PLAN.TXT'
check "a relative name in the work directory opens with its password" shows "$plan"
run 'C:\OSUTILS\LS PLAN.TXT'
check "and is handed to a program" shows "$host_plan"
run 'CD \'
run 'TYPE PRIVATE\PLAN.TXT'
check "back at the root the relative path is refused again" shows 'Invalid password - PRIVATE\PLAN.TXT'

# ZELK2: the viewer's file dialog.
run 'SET TEMP=C:\TEMP'
keys 'C:\OSUTILS\ZELK2' Enter
check "the menu comes" wait_for "*.BAT commands"
keys F7
check "F7 asks for a file" wait_for "Textfile to display"
keys 'C:\PRIVATE\*.*' Enter
sleep 1
check "the dialog does not list the protected directory" lacks 'PLAN.TXT'
keys Escape
wait_for "*.BAT commands" || true
keys F7
wait_for "Textfile to display" || true
keys 'C:\PRIVATE\PLAN.TXT' Enter
sleep 1
check "the viewer does not show the file without the password" lacks "$plan"
for _ in 1 2 3; do keys Escape; sleep 0.3; done
wait_for "*.BAT commands" || true
keys F7
wait_for "Textfile to display" || true
for _ in 1 2 3; do keys Escape; sleep 0.3; done
wait_for "*.BAT commands" || true
keys F7
wait_for "Textfile to display" || true
keys 'C:\PRIVATE;SESAME\PLAN.TXT' Enter
check "and the viewer shows it" wait_for "$plan"
e2e_summary
