#!/usr/bin/env bash
# The menu on the demo machine in a real terminal (tmux): it lists the demo's
# command files with their descriptions; choosing one without a parameter
# section writes the auxiliary batch, types the echo line, the command file
# runs, and the menu comes back.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
demo=${ZELK_SOURCE:?}/demo
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
[ -x "$mdos" ] && [ -x "$zelk2" ] || { echo "FAIL: mdos or zelk2 is not built"; exit 1; }
work=$(mktemp -d)
session=zelk-shell-demo-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux capture-pane -p -t "$session" 2>/dev/null || true
  exit 1
}

"$mdos" --create "$work/m" --from "$demo" >/dev/null
mkdir -p "$work/m/c/osutils" "$work/m/c/temp"
ln -s "$zelk2" "$work/m/c/osutils/zelk2"
# Security stays off: the login of whoever runs the test is no user of the demo.
sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"

screen() { tmux capture-pane -p -t "$session"; }
# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "no \"$1\" on the screen"
}

tmux new-session -d -s "$session" -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m' '$mdos' 'C:\\MENU.BAT'; echo MDOS-ENDED-\$?; sleep 60"
wait_for "*.BAT commands"
wait_for "WELCOME: Read the welcome text"
s=$(screen)
for entry in "CLOCK: Date and time" "DISKS: Disk space of the host" "EDIT: Text editor for a text file" \
  "WORKDIR: Show the files of a work directory you choose"; do
  grep -qF -- "$entry" <<<"$s" || fail "the list lacks \"$entry\""
done
grep -qF "ZELK=C:\\ZELK" <<<"$s" || fail "no path view"
grep -qF " PATH=C:\\ZELK;C:\\OSUTILS" <<<"$s" || fail "no PATH line"
# MENU.BAT lies in C:\ and AUX files are never listed.
grep -qF "MENU:" <<<"$s" && fail "MENU.BAT is listed"

# W jumps to the last W entry (WORKDIR), Up to WELCOME, which has no section.
tmux send-keys -t "$session" W
sleep 0.5
tmux send-keys -t "$session" Up
sleep 0.5
tmux send-keys -t "$session" F10
wait_for "C>WELCOME"
wait_for "Welcome to the ZELK2 demo machine."
aux=$work/m/c/temp/aux0.bat
[ -f "$aux" ] || aux=$(ls "$work"/m/c/temp/aux*.bat 2>/dev/null | head -1)
[ -n "$aux" ] && [ -f "$aux" ] || fail "no auxiliary batch in C:\\TEMP"
grep -q $'^CALL C:\\\\ZELK\\\\WELCOME.BAT\r$' "$aux" || fail "auxiliary batch: $(cat -v "$aux")"
grep -q $'^PAUSE\r$' "$aux" || fail "auxiliary batch without its pause: $(cat -v "$aux")"
wait_for "Press any key"
tmux send-keys -t "$session" x   # the command file's PAUSE
sleep 0.5
tmux send-keys -t "$session" x   # the auxiliary batch's PAUSE
wait_for "*.BAT commands"
wait_for "WELCOME: Read the welcome text"

# Alt+X leaves the menu; the menu batch ends.
tmux send-keys -t "$session" M-x
wait_for "MDOS-ENDED-0"
tmux kill-session -t "$session"

# With file security the login is GUEST (group 1, user 1): files of other
# owners carry a marker, the superuser's a rule, other users' a diamond.
rm -rf "$work/m"
"$mdos" --create "$work/m" --from "$demo" >/dev/null
mkdir -p "$work/m/c/osutils" "$work/m/c/temp" "$work/m/c/mdos/mailbox"
ln -s "$zelk2" "$work/m/c/osutils/zelk2"
cat >>"$work/m/machine.toml" <<TOML

[[user]]
login = "$(id -un)"
user = 1
group = 1
default_rights = 0x0000
TOML
MDOS_MACHINE="$work/m" "$mdos" --security 'C:\ZELK\SYSTAT.BAT' --owner SYSOP --rights 0000 >/dev/null
MDOS_MACHINE="$work/m" "$mdos" --security 'C:\ZELK\CLOCK.BAT' --owner CLERK --rights 0000 >/dev/null
tmux new-session -d -s "$session" -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m' '$mdos' 'C:\\MENU.BAT'; sleep 60"
wait_for "WELCOME: Read the welcome text"
s=$(screen)
grep -qF "SYSTAT:─Machine" <<<"$s" || fail "no superuser marker on SYSTAT"
grep -qF "CLOCK:♦Date and time" <<<"$s" || fail "no owner marker on CLOCK"
grep -qF "WELCOME: Read" <<<"$s" || fail "an own file got a marker"
echo ok
