#!/usr/bin/env bash
# In a real terminal: started from the command processor, the menu takes the
# screen, and after Alt+X the screen from before is back with the closing
# banner below it.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init main
mkdir -p "$work/c/zelk" "$work/c/more"
printf '@ECHO OFF\r\nREM Say hello\r\nECHO HELLO-FROM-BATCH\r\n' > "$work/c/zelk/hello.bat"
printf '@ECHO OFF\r\nREM Say hello again\r\n' > "$work/c/more/hello.bat"
e2e_machine

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
keys 'ECHO MARK-BEFORE-MENU' Enter
wait_for "MARK-BEFORE-MENU" || true
keys 'Z:\ZELK2' Enter
check "the menu takes the screen" wait_for "*.BAT commands"
check "the menu runs on the alternate screen" test "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 1
keys M-x
check "the closing banner follows" wait_for ">>>--ZELK2-->"
check "the screen from before is back" wait_for "MARK-BEFORE-MENU"
check "the normal screen again" test "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 0
wait_prompt || true
keys 'IF ERRORLEVEL 2 ECHO LEVEL-TOO-HIGH' Enter 'IF ERRORLEVEL 1 ECHO LEVEL-ONE' Enter
check "exit code 1 after Alt+X" wait_for "LEVEL-ONE"
check "exit code not above 1" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^LEVEL-TOO-HIGH'"

# Starting a command file: the auxiliary batch is written owner-only, the echo
# line is typed onto the DOS screen, and the program ends with 0.
keys 'CLS' Enter 'Z:\ZELK2' Enter
check "the catalogue lists the command file" wait_for "Say hello"
keys F10
check "the hand-over types the echo line" wait_for "C>HELLO"
wait_prompt || true
keys 'IF NOT ERRORLEVEL 1 ECHO LEVEL-ZERO' Enter
check "exit code 0 after the hand-over" wait_for "LEVEL-ZERO"
check "the auxiliary batch calls the command file" grep -qxF $'CALL C:\\ZELK\\HELLO.BAT\r' "$work/c/tmp/aux1.bat"
check "the auxiliary batch is readable by its owner only" test "$(stat -c %a "$work/c/tmp/aux1.bat")" = 600
wait_prompt || true
keys 'C:\TMP\AUX1.BAT' Enter
check "the auxiliary batch runs the command file" wait_for "HELLO-FROM-BATCH"
keys Enter

# A name in two command directories is listed once, and twice with "dup".
keys 'CLS' Enter 'SET ZELK=C:\ZELK;C:\MORE' Enter 'Z:\ZELK2' Enter
wait_for "Say hello" || true
check "a duplicate name is listed once" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q 'Say hello again'"
keys M-x
wait_for ">>>--ZELK2-->" || true
keys 'CLS' Enter 'Z:\ZELK2 dup' Enter
check "with the parameter dup (lower case) both are listed" wait_for "Say hello again"
keys M-x
wait_for ">>>--ZELK2-->" || true
keys 'SET ZELK=C:\ZELK' Enter

# A temporary directory that does not exist: exit 4 and no file.
keys 'CLS' Enter 'SET TEMP=C:\NOTEMP' Enter 'Z:\ZELK2' Enter
wait_for "Say hello" || true
keys F10
check "the creation error names the file" wait_for "ERROR CREATING C:\NOTEMP\AUX1.BAT"
wait_prompt || true
keys 'IF ERRORLEVEL 5 ECHO LEVEL-ABOVE' Enter 'IF ERRORLEVEL 4 ECHO LEVEL-FOUR' Enter
check "exit code 4" wait_for "LEVEL-FOUR"
check "exit code not above 4" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^LEVEL-ABOVE'"
check "no file was left" test ! -e "$work/c/notemp"

e2e_summary
