#!/usr/bin/env bash
# The text viewer in the real menu in a terminal (tmux): F7 asks for a file
# and shows it with line numbers, Ctrl+F7 searches, Ctrl+L continues the
# search, Alt+F7 switches the numbers off, Shift+F7 closes the viewer, and
# the next F7 starts in the directory of the file viewed last.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
demo=${ZELK_SOURCE:?}/demo
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
[ -x "$mdos" ] && [ -x "$zelk2" ] || { echo "FAIL: mdos or zelk2 is not built"; exit 1; }
work=$(mktemp -d)
session=zelk-viewer-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux capture-pane -p -t "$session" 2>/dev/null || true
  exit 1
}

"$mdos" --create "$work/m" --from "$demo" >/dev/null
mkdir -p "$work/m/c/osutils" "$work/m/c/temp" "$work/m/c/docs"
ln -s "$zelk2" "$work/m/c/osutils/zelk2"
sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"
{
  printf 'first line of the notes\r\n'
  for i in $(seq 2 60); do
    case $i in
      30) printf 'here is a Needle\r\n' ;;
      45) printf 'another needle\r\n' ;;
      *) printf 'filler %d\r\n' "$i" ;;
    esac
  done
} >"$work/m/c/docs/notes.txt"

screen() { tmux capture-pane -p -t "$session"; }
wait_for() {
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "no \"$1\" on the screen"
}
wait_gone() {
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "\"$1\" stays on the screen"
}
# wait_top TEXT WHAT: until the viewer's first row (pane row 4) shows TEXT.
wait_top() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | sed -n 4p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "$2"
}

tmux new-session -d -s "$session" -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP -u F7WILD MDOS_MACHINE='$work/m' '$mdos' 'C:\\MENU.BAT'; echo MDOS-ENDED-\$?; sleep 60"
wait_for "WELCOME: Read the welcome text"

tmux send-keys -t "$session" F7
wait_for "Textfile to display"
tmux send-keys -t "$session" 'C:\DOCS\NOTES.TXT' Enter
wait_for "C:\\DOCS\\NOTES.TXT"
wait_for "   1 first line of the notes"
wait_for "  17 filler 17"

tmux send-keys -t "$session" C-F7
wait_for "Textfile string search"
tmux send-keys -t "$session" needle Enter
wait_gone "Textfile string search"
wait_top "  30 here is a Needle" "the search did not put line 30 at the top"
tmux send-keys -t "$session" C-l
wait_top "  45 another needle" "Ctrl+L did not continue to line 45"
tmux send-keys -t "$session" C-l
wait_for "Search string \"NEEDLE\" not found"
tmux send-keys -t "$session" Enter
wait_gone "Search string \"NEEDLE\" not found"

tmux send-keys -t "$session" M-F7
wait_top "║ another needle" "Alt+F7 did not switch the line numbers off"

tmux send-keys -t "$session" S-F7
wait_gone "C:\\DOCS\\NOTES.TXT"

# The next question starts in the directory of the file viewed last.
tmux send-keys -t "$session" F7
wait_for "Textfile to display"
wait_for "NOTES.TXT"
tmux send-keys -t "$session" Escape
wait_gone "Textfile to display"

tmux send-keys -t "$session" M-x
wait_for "MDOS-ENDED-0"
echo ok
