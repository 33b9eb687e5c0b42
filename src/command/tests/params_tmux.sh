#!/usr/bin/env bash
# In a real terminal: a command file with a parameter section is asked in
# dialogs (upper-case text, yes/no, file name, password) and started with the
# answers; Esc in a dialog starts nothing; a file that uses %1 without a
# section gets the parameter line; Alt+H shows a file's help.
set -u
build=${ZELK_BUILD:?}
command -v tmux > /dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d)
sock="zelk-command-$$"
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
keys() { tmux -L "$sock" send-keys -t t "$@"; }
# wait_for TEXT: up to 10 s until the pane shows TEXT.
wait_for() {
  for _ in $(seq 100); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
aux=$work/c/tmp/aux1.bat

mkdir -p "$work/c/tmp" "$work/c/zelk" "$work/c/work"
# F8h separates the yes-value from the no-value.
printf '@ECHO OFF\r\nREM Write a letter\r\n:BEGINHELP\r\nREM Writes a letter in the work directory.\r\n:ENDHELP\r\nREM BEGINPARAMS\r\nREM -CD C:\\WORK\r\nREM ^Your name\r\nREM /Make a backup?^/B\xf8/N\r\nREM #'"'"'*.TXT'"'"'Text file\r\nREM _Password\r\nREM ENDPARAMS\r\nECHO ARGS=%%1 %%2 %%3 %%4\r\n' > "$work/c/zelk/word.bat"
printf '@ECHO OFF\r\nREM Show a file\r\nTYPE %%1\r\n' > "$work/c/zelk/hello.bat"
printf 'Dear Anna\r\n' > "$work/c/work/letter.txt"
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
sleep 1  # the hand-over discards keys typed before it ends
keys 'CD' Enter
check "the command file runs in the directory of -CD" wait_for "C:\\WORK"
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

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
