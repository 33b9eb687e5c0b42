#!/usr/bin/env bash
# F5 shows the DOS screen until a key: after its pauses Space, Esc or a
# letter brings the menu back, and what was typed is read, not echoed: it
# never lands on the DOS screen.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init show-screen
mkdir -p "$work/c/zelk"
printf '@ECHO OFF\r\nREM Say hello\r\n' > "$work/c/zelk/hello.bat"
e2e_machine
flag() { tmux -L "$sock" display -p -t t "#{$1}"; }
on_screen() { [ "$(flag alternate_on)" = "$1" ]; }  # 1: the alternate screen, 0: the terminal's own
# KEY: the key that ends the look; sent again while the DOS screen stays,
# since a key that comes during the pauses is discarded. Up to 10 s.
key_ends_look() {
  for _ in $(seq 20); do
    keys "$1"
    for _ in $(seq 5); do
      [ "$(flag alternate_on)" = 1 ] && pane | grep -qF "Say hello" && return 0
      sleep 0.1
    done
  done
  return 1
}

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter 'ECHO MARK-BEFORE-MENU' Enter
wait_for "MARK-BEFORE-MENU" || true
keys 'Z:\ZELK2' Enter
check "the menu takes the screen" wait_for "Say hello"
for key in Space Escape w; do
  keys F5
  check "F5 shows the DOS screen (then $key)" wait_until on_screen 0
  check "the DOS screen is the one from before" wait_for "MARK-BEFORE-MENU"
  check "$key brings the menu back" key_ends_look "$key"
done
# A last look: nothing of what was typed is on the DOS screen.
keys F5
check "F5 shows the DOS screen once more" wait_until on_screen 0
wait_for "MARK-BEFORE-MENU" || true
check "no typed letter is on the DOS screen" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q w"
check "no typed Esc is on the DOS screen" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qF '^['"
check "the letter is not at the prompt either" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -q '^C>Z:.ZELK2.'"
key_ends_look x || true
keys M-x
check "the menu ends" wait_for ">>>--ZELK2-->"
wait_prompt || true
keys 'ECHO AFTER' Enter
check "the prompt takes a line as typed, nothing typed before in it" wait_for "C>ECHO AFTER"
e2e_summary
