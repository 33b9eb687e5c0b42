#!/usr/bin/env bash
# The menu on the demo machine under each terminal type and locale: the screen
# read back is complete and readable, and the raw bytes are what the terminal
# can show (no byte above 7Fh outside UTF-8, colour only where terminfo has
# it, frames through the line-drawing set). Then: a capital in a file list
# finds a directory, and on a VT100 (no function keys, no Alt, no alternate
# screen) Esc 5 shows the DOS screen and Esc 0 runs the chosen command file.
set -uo pipefail
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
demo=$ZELK_SOURCE/demo
command -v perl > /dev/null || { echo "FAIL: perl is missing"; exit 1; }
[ -x "$mdos" ] && [ -x "$zelk2" ] || { echo "FAIL: mdos or zelk2 is not built"; exit 1; }
e2e_init terminals

"$mdos" --create "$work/m" --from "$demo" > /dev/null
mkdir -p "$work/m/c/osutils" "$work/m/c/temp"
ln -s "$zelk2" "$work/m/c/osutils/zelk2"
sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"
grep -q '^colour = true' "$work/m/machine.toml" || { echo "FAIL: the demo machine is not set to colour"; exit 1; }

# The pane as text, with the line-drawing set (between SO and SI in the
# captured attributes) turned back into the characters it shows.
shown() {
  tmux -L "$sock" capture-pane -p -e -t t 2> /dev/null | perl -CS -Mutf8 -pe '
    BEGIN { our $acs = 0; %g = ("l","┌","k","┐","m","└","j","┘","q","─","x","│","t","├","u","┤","w","┬","v","┴",
                  "n","┼","a","▒","h","░","0","█","`","◆","~","·","+","→",",","←","-","↑",".","↓") }
    s/\e\[[0-9;:]*m//g;
    my $out = "";
    for my $c (split //) {
      if ($c eq "\x0e") { $acs = 1; next } if ($c eq "\x0f") { $acs = 0; next }
      $out .= ($acs && exists $g{$c}) ? $g{$c} : $c;
    }
    $_ = $out;' 2> /dev/null
}
keys() { tmux -L "$sock" send-keys -t t "$@"; }
wait_for() {
  for _ in $(seq 150); do
    shown | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
start() {  # start TERM LANG [COMMAND]
  tmux -L "$sock" kill-server 2> /dev/null
  : > "$work/raw"
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work/m/c" \
    "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP -u LC_ALL -u LC_CTYPE TERM=$1 LANG=$2 MDOS_MACHINE='$work/m' '$mdos' ${3:-'C:\\MENU.BAT'}; echo MDOS-ENDED; sleep 60"
  tmux -L "$sock" pipe-pane -t t -o "cat >> '$work/raw'"
}
stop() {
  keys M-x
  wait_for MDOS-ENDED > /dev/null || true
  tmux -L "$sock" kill-server 2> /dev/null
}

# What the raw output holds.
has_high() { LC_ALL=C grep -qaP '[\x80-\xFF]' "$work/raw"; }
sgr_params() { LC_ALL=C grep -oaP '\x1b\[[0-9;]*m' "$work/raw" | tr -d '\033[m' | tr ';' '\n' | grep -v '^$' | sort -un; }
colour_params() { sgr_params | awk '($1>=30 && $1<=49) || ($1>=90 && $1<=107)'; }
no_colour() { [ -z "$(colour_params)" ]; }
some_colour() { [ -n "$(colour_params)" ]; }
eight_colours() { some_colour && [ -z "$(colour_params | awk '$1>=90 || $1==38 || $1==48')" ]; }
bright_colours() { [ -n "$(colour_params | awk '$1>=90')" ]; }
reverse_video() { sgr_params | grep -qx 7; }
line_drawing() { LC_ALL=C grep -qaP '(\x0e|\x1b\(0)[^\x0f\x1b]*qqqq' "$work/raw"; }
no_line_drawing() { ! LC_ALL=C grep -qaP '\x0e|\x1b\(0' "$work/raw"; }
# Only what its terminfo names: no column or row jumps, no repeats, no
# alternate screen, cursor hiding, mouse, pasting or keyboard-protocol modes.
# (The VT220 can hide its cursor; the VT100 cannot.)
vt_controls_only() {
  local modes='1049|1000|1002|1006|2004'
  [ "$1" = vt100 ] && modes="25|$modes"
  ! LC_ALL=C grep -qaP "\x1b\\[[0-9;]*[Gdb]|\x1b\\[\\?($modes)[hl]|\x1b\\[>|\x1b\\[\\?u" "$work/raw"
}
utf8_frames() { grep -qaF '═' "$work/raw"; }
menu_readable() {
  local s
  s=$(shown)
  grep -qF '*.BAT commands' <<< "$s" && grep -qF 'WELCOME: Read the welcome text' <<< "$s" &&
    grep -qF 'WORKDIR: Show the files of a work directory you choose' <<< "$s" &&
    grep -qF 'Alt: ZelkF2  SystatF4  TypeF7  CalcF8  EXIT' <<< "$s" &&
    grep -qE '^.[╔┌][═─]+ \*\.BAT commands [═─]+' <<< "$s" && grep -qE '^.[╚└][═─]+' <<< "$s" &&
    grep -qE '^.[║│]    CLOCK: Date and time' <<< "$s"
}

utf8=C.UTF-8
if ! locale -a 2> /dev/null | grep -qiE '^c\.utf-?8$'; then
  echo "note: the locale C.UTF-8 is not installed here; only LANG=C is tried"
  utf8=
fi

for term in xterm-256color screen-256color tmux-256color linux vt100 vt220; do
  for lang in $utf8 C; do
    start "$term" "$lang"
    if ! wait_for "WORKDIR: Show the files"; then
      check "$term $lang: the menu comes up" false
      stop
      continue
    fi
    wait_for "EXIT" > /dev/null
    check "$term $lang: the menu screen is complete and readable" menu_readable
    if [ "$lang" = C ]; then
      check "$term $lang: no byte above 7Fh" eval '! has_high'
      check "$term $lang: frames through the line-drawing set" line_drawing
    else
      check "$term $lang: frames as UTF-8, no line-drawing set" eval 'utf8_frames && no_line_drawing'
    fi
    case $term in
      vt100 | vt220)
        check "$term $lang: no colour sequence, the monochrome rendering although the machine says colour" \
          eval 'no_colour && reverse_video'
        check "$term $lang: only controls its terminfo names" vt_controls_only "$term" ;;
      linux) check "$term $lang: the 8 colours of its terminfo, bright ones through bold" eight_colours ;;
      *) check "$term $lang: the 16 colours" bright_colours ;;
    esac
    stop
  done
done

# A capital in a file list finds a directory: Shift belongs to it.
start xterm-256color "${utf8:-C}"
wait_for "EDIT: Text editor" > /dev/null
keys E
sleep 0.3
keys F10
check "the file dialog of EDIT opens" wait_for "Filename for EDIT.BAT"
keys Tab
sleep 0.3
keys P
check "a capital focuses the directory with that letter" wait_for "PRIVATE       <==DIR==>"
stop

# VT100: Esc 5 is F5 (the DOS screen, drawn again from what the console
# wrote), Esc 0 is F10 (the chosen command file through the hand-over).
start vt100 C " "
wait_for "C>" > /dev/null
keys "ECHO before the menu" Enter
wait_for "before the menu" > /dev/null
# TYPE of a file with frames and a letter outside ASCII, through the DOS output.
printf '\xC9\xCD\xCD\xBB gr\x81n\r\n' > "$work/m/c/box.txt"
keys 'TYPE C:\BOX.TXT' Enter
check "vt100: TYPE shows frames through the line-drawing set and the nearest ASCII" wait_for "┌──┐ grun"
keys 'C:\MENU.BAT' Enter
wait_for "WORKDIR: Show the files" > /dev/null
keys C
sleep 0.3
keys Escape 5
check "vt100: Esc 5 shows the DOS screen with what the console wrote" eval \
  'wait_for "C>C:\\MENU.BAT" && ! shown | grep -qF "*.BAT commands" && shown | grep -qF "before the menu"'
# The DOS screen drops keys typed before it waits: press until the menu is back.
back_with_a_key() {
  for _ in 1 2 3 4 5; do
    keys Enter
    for _ in $(seq 20); do
      shown | grep -qF "WORKDIR: Show the files" && return 0
      sleep 0.1
    done
  done
  return 1
}
check "vt100: a key brings the menu back" back_with_a_key
keys Escape 0
check "vt100: Esc 0 runs the chosen command file through the hand-over" wait_for "Current date is"
check "vt100: the DOS screen before the hand-over is still there" eval 'shown | grep -qF "before the menu"'
check "vt100: no byte above 7Fh from the prompt, TYPE, ECHO, the menu and the hand-over" eval '! has_high'
tmux -L "$sock" kill-server 2> /dev/null
e2e_summary
