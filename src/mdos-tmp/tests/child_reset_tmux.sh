#!/usr/bin/env bash
# A program that ends without tidying up the terminal (killed, crashed)
# leaves it to the command processor, which puts the whole terminal back:
# the main screen, a visible cursor, mouse reporting, bracketed paste and
# keypad transmit off, and its own line modes, so that what follows is
# typed and shown as usual.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init child-reset
e2e_machine
mkdir -p "$work/c/bin" "$work/c/zelk"
printf '@ECHO OFF\r\nREM Say hello\r\n' > "$work/c/zelk/hello.bat"
# SCREEN SIGNAL: takes the terminal as a full-screen program does (alternate
# screen, mouse, bracketed paste, keypad, hidden cursor, raw modes), then
# dies of SIGNAL.
cat > "$work/c/bin/screen" << 'EOF'
#!/bin/sh
stty raw -echo
printf '\033[?1049h\033[?1000h\033[?1002h\033[?1006h\033[?2004h\033[?1h\033=\033[?25l\033[7mTAKEN'
sleep 0.3
kill -s "$1" $$
EOF
chmod +x "$work/c/bin/screen"
flag() { tmux -L "$sock" display -p -t t "#{$1}"; }
shows_line() { pane | grep -qx -- "$1"; }

front_of_processor() {
  local p
  p=$("$mdos" --machine "$work" --in-use | sed -n 's/.*(pid \([0-9]*\))$/\1/p')
  ps -o pid= --ppid "${p:-0}" | tr -d ' ' | tail -n 1
}

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
tmux -L "$sock" set-buffer -b line 'ECHO PASTED-LINE'
# case: what is in front, and the signal that ends it.
n=0
for c in "menu KILL" "menu SEGV" "screen KILL" "screen ABRT" "screen TERM"; do
  read -r front sig <<< "$c"
  n=$((n + 1))
  what="the $front ended by SIG$sig"
  wait_prompt || true
  keys 'CLS' Enter
  if [ "$front" = menu ]; then
    keys 'Z:\ZELK2' Enter
    wait_for "Say hello" || true
    pid=$(front_of_processor)
    kill -s "$sig" "${pid:-0}"
  else
    keys "C:\\BIN\\SCREEN $sig" Enter
    wait_for "TAKEN" || true
  fi
  check "$what: the prompt is back" wait_prompt
  check "$what: the terminal is on its main screen" test "$(flag alternate_on)" = 0
  check "$what: the cursor is visible" test "$(flag cursor_flag)" = 1
  check "$what: mouse reporting is off" test "$(flag mouse_any_flag)" = 0
  check "$what: keypad transmit is off" test "$(flag keypad_flag)$(flag keypad_cursor_flag)" = 00
  keys "ECHO TYPED-$n" Enter
  check "$what: a typed line is echoed and run" wait_for "TYPED-$n"
  check "$what: and its output shows" wait_until shows_line "TYPED-$n"
  # Without bracketed paste a pasted line arrives as it is.
  wait_prompt || true
  tmux -L "$sock" paste-buffer -p -b line -t t
  keys Enter
  check "$what: a pasted line runs as typed" wait_until shows_line "PASTED-LINE"
done
e2e_summary
