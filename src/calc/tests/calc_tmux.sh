#!/usr/bin/env bash
# In a real terminal: the menu's calculator (F8) evaluates formulas, keeps
# the last result in CALC.$$$ of the temporary directory, and a macro that
# names itself ends the program with exit code 5 and its message on the
# normal screen.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init calc
# The value bytes (offset 52, 10 bytes) of the result file, in hex.
stored() { od -A n -t x1 -j 52 -N 10 "$work/c/tmp/calc.\$\$\$" 2>/dev/null | tr -d ' \n'; }
# The calculator's result line without its frame: the row below "Result:".
result_line() { pane | grep -A1 -F "Result:" | tail -n 1 | sed 's/[║│▒ ]//g'; }
wait_result() {
  for _ in $(seq 100); do
    [ "$(result_line)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_stored() {
  for _ in $(seq 100); do
    [ "$(stored)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_machine

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter
keys 'SET FOO=FOO+1' Enter 'ECHO MARK-BEFORE-MENU' Enter
wait_for "MARK-BEFORE-MENU" || true
keys 'Z:\ZELK2' Enter
check "the menu takes the screen" wait_for "CalcF8"
keys F8
check "F8 opens the calculator" wait_for "Desktop Calculator"
keys '2*3' Enter
# 6 as an 80-bit extended real, least significant byte first.
check "2*3 shows 6" wait_result 6
check "2*3 stores 6 in the result file" wait_stored 00000000000000c00140
keys '$+1' Enter
check "\$+1 shows 7" wait_result 7
check "\$+1 stores 7" wait_stored 00000000000000e00140
keys 'FOO' Enter
check "a self-naming macro ends the program with its message" wait_for "Rekursion: FOO"
check "the message is on the normal screen" test "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 0
check "the screen from before is back" wait_for "MARK-BEFORE-MENU"
wait_prompt || true
keys 'IF ERRORLEVEL 6 ECHO LEVEL-TOO-HIGH' Enter 'IF ERRORLEVEL 5 ECHO LEVEL-FIVE' Enter
check "exit code 5" wait_for "LEVEL-FIVE"
check "exit code not above 5" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^LEVEL-TOO-HIGH'"

e2e_summary
