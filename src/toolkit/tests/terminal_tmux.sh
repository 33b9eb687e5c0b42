#!/usr/bin/env bash
# The terminal driver in a real terminal (tmux, 80 x 25, xterm-256color):
# box-drawing glyphs on screen, key codes of Alt+letter, Shift+F7, Ctrl+F9,
# Alt+F4 and friends, a mouse click pressing a button, the terminal back in
# its normal mode after the program is ended by a signal, and the monochrome
# rendering.
set -euo pipefail
export LC_ALL=C.UTF-8

probe=${ZELK_BUILD:?ZELK_BUILD not set}/src/toolkit/toolkit_probe
[[ -x $probe ]] || { echo "FAIL: $probe not built"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }

sock=zelk-term-$$-$RANDOM
work=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
T() { tmux -L "$sock" "$@"; }
fail() {
  echo "FAIL: $*"
  echo "--- pane:"
  T capture-pane -p -t probe 2>/dev/null || true
  exit 1
}

signals=(TERM HUP INT SEGV)
# The pane runs the probe once per signal; each run writes its pid (the
# inner shell execs the probe), then its exit status and the terminal
# settings it left behind, and waits for the test's go-ahead.
cat >"$work/run.sh" <<EOF
ulimit -c 0
stty -g >"$work/stty.before"
for i in ${!signals[*]}; do
  bash -c 'echo \$\$ >"$work/pid.\$1"; exec "\$2"' - "\$i" "$probe"
  echo \$? >"$work/status.\$i"
  stty -g >"$work/stty.after.\$i"
  stty -a >"$work/stty.all.\$i"
  while [ ! -e "$work/next.\$i" ]; do sleep 0.1; done
done
exec sleep 600
EOF

T -f /dev/null new-session -d -s probe -x 80 -y 25 "env TERM=xterm-256color bash $work/run.sh"
T set-option -t probe -g status off >/dev/null
T set-option -g extended-keys on >/dev/null  # modified keys (Ctrl+Enter) as the program asks

# Waits (up to 10 s) until the pane shows the text.
wait_for() {
  local text=$1
  for _ in $(seq 100); do
    if T capture-pane -p -t probe | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the pane never showed '$text'"
}
wait_file() {
  for _ in $(seq 100); do
    [[ -s $1 ]] && return 0
    sleep 0.1
  done
  fail "$1 never written"
}
pane_flag() { T display-message -p -t probe "#{$1}"; }

wait_for "Terminal probe"
[[ $(pane_flag alternate_on) == 1 ]] || fail "the probe does not use the alternate screen"
[[ $(pane_flag mouse_sgr_flag) == 1 ]] || fail "SGR mouse reporting is not on"

# Box-drawing and other code-page-437 glyphs, as Unicode.
screen=$(T capture-pane -p -t probe)
for glyph in "╔" "═" "╗" "║" "╚" "╝" "┌──────────┐" "│ box chars │" "└──────────┘" "╔══╗" "║┼┼║" "░▒▓█" "äöüß" "►◄▲▼" "▒▒▒▒"; do
  grep -qF -- "$glyph" <<<"$screen" || fail "glyph '$glyph' not on screen"
done

# Keys: what tmux sends for each, and the PC key code the probe must show.
keys=(M-a M-X S-F7 C-F9 M-F4 F1 F10 S-F1 C-Left M-Up Home Delete BSpace C-Enter Enter C-j Escape BTab)
codes=(1E00 2D00 5A00 6600 6B00 3B00 4400 5400 7300 9800 4700 5300 0008 000A 000D 000A 001B 0F00)
for i in "${!keys[@]}"; do
  T send-keys -t probe "${keys[$i]}"
  wait_for "Key: ${codes[$i]}"
done

# A mouse click on the button (an SGR report as the terminal sends it).
presses=$(T capture-pane -p -t probe | sed -n 's/.*Button: pressed \([0-9]*\).*/\1/p')
presses=${presses:-0}
row=$(T capture-pane -p -t probe | grep -n "Press me" | head -1 | cut -d: -f1)
line=$(T capture-pane -p -t probe | sed -n "${row}p")
prefix=${line%%Press me*}
x=$((${#prefix} + 1)) # 1-based column of the "P"
y=$row
# shellcheck disable=SC2046
T send-keys -t probe -H $(printf '\033[<0;%d;%dM' "$x" "$y" | od -An -tx1)
wait_for "Mouse: down at $((x - 1)),$((y - 1))"
# shellcheck disable=SC2046
T send-keys -t probe -H $(printf '\033[<0;%d;%dm' "$x" "$y" | od -An -tx1)
wait_for "Button: pressed $((presses + 1))"

# Each signal ends the probe with the terminal restored.
want_status=(143 129 130 139)
for i in "${!signals[@]}"; do
  wait_file "$work/pid.$i"
  wait_for "Terminal probe"
  [[ $(pane_flag alternate_on) == 1 ]] || fail "run $i: not on the alternate screen"
  kill "-${signals[$i]}" "$(cat "$work/pid.$i")"
  wait_file "$work/stty.all.$i"
  status=$(cat "$work/status.$i")
  # A crash signal goes on to the handler that was there before: the default
  # (status 139) or, in a sanitizer build, the sanitizer's report (status 1).
  if [[ ${signals[$i]} == SEGV && $status == 1 ]]; then status=139; fi
  [[ $status == "${want_status[$i]}" ]] || fail "SIG${signals[$i]}: exit status $status, want ${want_status[$i]} (the signal re-raised)"
  for _ in $(seq 20); do [[ $(pane_flag alternate_on) == 0 ]] && break; sleep 0.1; done
  [[ $(pane_flag alternate_on) == 0 ]] || fail "SIG${signals[$i]}: the pane is still on the alternate screen"
  [[ $(pane_flag mouse_any_flag) == 0 && $(pane_flag mouse_sgr_flag) == 0 ]] || fail "SIG${signals[$i]}: mouse reporting left on"
  [[ $(pane_flag cursor_flag) == 1 ]] || fail "SIG${signals[$i]}: cursor left hidden"
  cmp -s "$work/stty.before" "$work/stty.after.$i" || fail "SIG${signals[$i]}: stty settings differ: $(cat "$work/stty.after.$i")"
  all=$(cat "$work/stty.all.$i")
  for flag in icanon echo icrnl opost isig; do
    grep -qE "(^| )$flag( |$)" <<<"$all" || fail "SIG${signals[$i]}: $flag is off"
  done
  touch "$work/next.$i"
done

# The monochrome rendering: attributes, no colours.
T new-session -d -s mono -x 80 -y 25 "env TERM=xterm-256color $probe --mono; sleep 600"
for _ in $(seq 100); do
  T capture-pane -p -t mono | grep -qF "Terminal probe" && break
  sleep 0.1
done
mono=$(T capture-pane -p -e -t mono)
grep -qF "Terminal probe" <<<"$mono" || fail "the monochrome probe did not start"
if grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7])(;[0-9;]*)?m' <<<"$mono"; then
  fail "colours on a monochrome screen"
fi
grep -qE $'\e\\[([0-9;]*;)?[17](;[0-9;]*)?m' <<<"$mono" || fail "no bold or reverse on the monochrome screen"

echo "terminal_tmux: all checks passed"
