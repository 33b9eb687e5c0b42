#!/usr/bin/env bash
# In a real terminal: a command file with a parameter section is asked in
# dialogs (upper-case text, yes/no, file name, password) and started with the
# answers; Esc in a dialog starts nothing; a file that uses %1 without a
# section gets the parameter line; Alt+H shows a file's help.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init command
aux=$work/c/tmp/aux1.bat

mkdir -p "$work/c/zelk" "$work/c/work"
# F8h separates the yes-value from the no-value.
printf '@ECHO OFF\r\nREM Write a letter\r\n:BEGINHELP\r\nREM Writes a letter in the work directory.\r\n:ENDHELP\r\nREM BEGINPARAMS\r\nREM -CD C:\\WORK\r\nREM ^Your name\r\nREM /Make a backup?^/B\xf8/N\r\nREM #'"'"'*.TXT'"'"'Text file\r\nREM _Password\r\nREM ENDPARAMS\r\nECHO ARGS=%%1 %%2 %%3 %%4\r\n' > "$work/c/zelk/word.bat"
printf '@ECHO OFF\r\nREM Show a file\r\nTYPE %%1\r\n' > "$work/c/zelk/hello.bat"
printf 'Dear Anna\r\n' > "$work/c/work/letter.txt"
e2e_machine

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
keys 'CD C:\' Enter 'Z:\ZELK2' Enter
check "the menu lists the command files" wait_for "Write a letter"

# The help of WORD (W jumps there).
keys W
sleep 0.3
keys M-h
check "Alt+H shows the help window" wait_for "/Help WORD.BAT"
check "with the help text" wait_for "Writes a letter in the work directory."
keys x
sleep 0.5
check "any key closes it" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qF '/Help WORD.BAT'"

# Esc in the first dialog starts nothing and keeps the directory.
keys F10
check "the first question" wait_for "Your name"
check "in a dialog for the command file" wait_for "Parameter for WORD.BAT"
check "the dialog shows the directory set by -CD" wait_for "C:\\WORK"
keys Escape
sleep 1
check "Esc returns to the menu" wait_for "Write a letter"
check "no auxiliary batch after Esc" test ! -e "$aux"

# The whole section answered.
keys F10
wait_for "Your name" || true
keys anna Enter
check "the yes/no question" wait_for "Make a backup?"
check "the command line so far" wait_for "C>WORD ANNA _"
keys M-n
check "the file-name question" wait_for "Filename for WORD.BAT"
keys letter.txt Enter
check "the password question" wait_for "Password"
check "the command line with the file" wait_for "C>WORD ANNA /N LETTER.TXT _"
keys abc Enter
check "the hand-over types the echo line with the password hidden" wait_for "C>WORD ANNA /N LETTER.TXT ********"
check "the auxiliary batch calls the command file with the values" \
  grep -qxF $'CALL C:\\ZELK\\WORD.BAT ANNA /N LETTER.TXT ABC\r' "$aux"
check "a command file with a section gets no pause" sh -c "! grep -q '^PAUSE' '$aux'"
check "the start directory is recorded" grep -qxF $'SET OLDCD=C:\\\r' "$aux"
wait_prompt || true  # the hand-over discards keys typed before it ends
keys 'CD' Enter
check "the command file runs in the directory of -CD" wait_for "C:\\WORK"
wait_prompt || true
keys 'C:\TMP\AUX1.BAT' Enter
check "the command file gets its parameters" wait_for "ARGS=ANNA /N LETTER.TXT ABC"

# %1 without a section: the parameter line.
keys 'CD C:\' Enter 'DEL C:\TMP\AUX1.BAT' Enter 'Z:\ZELK2' Enter
wait_for "Show a file" || true
keys H
sleep 0.3
keys F10
check "the parameter-line dialog" wait_for "Parameter entry for HELLO"
check "with its caution text" wait_for "A %1 parameter has been detected"
keys '  C:\WORK\LETTER.TXT  ' Enter
check "the hand-over types the line" wait_for "C>HELLO C:\\WORK\\LETTER.TXT"
check "the auxiliary batch passes the trimmed line" grep -qxF $'CALL C:\\ZELK\\HELLO.BAT C:\\WORK\\LETTER.TXT\r' "$aux"
check "and pauses afterwards" grep -qxF $'PAUSE\r' "$aux"

e2e_summary
