#!/usr/bin/env bash
# The status window on the demo machine wait_match what the host's programs do on
# the other consoles of the main station: a program holding a file of D:
# open puts D into the OF: line and takes it away when it ends; sleep shows
# "delay", cat reading its terminal the console-input state, a busy loop
# "ready to run"; a console whose LPT1 goes to printer 2 and COM1 to port 1
# wait_match 2 and 1 in its PRN and AUX columns. When run as root, the program
# holding D: open runs as another Linux user than the menu.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init systat-live
zelk2=$build/src/main/zelk2
run=$work/demo
bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" > /dev/null || { echo "FAIL: no demo machine"; exit 1; }
for p in sleep cat tail sh; do ln -sf "$(command -v "$p")" "$run/c/osutils/$p"; done
cat >> "$run/machine.toml" <<'TOML'

[[console_map]]
vc = 2
lpt = [2, -1, -1]
com = [1, -1]
TOML

S() { tmux -L "$sock" "$@"; }
# console VC [USER]: a command processor on console VC (as USER when given).
console() {
  local as=()
  [ -n "${2:-}" ] && as=(runuser -u "$2" --)
  S new-window -d -t t -n "c$1" -c "$work" \
    "${as[*]} env TERM=xterm-256color HOME=$work MDOS_MACHINE=$run $mdos --vc $1; sleep 60"
}
# menu [USER]: the menu on console 0 with its status window open.
menu() {
  local as=()
  [ -n "${1:-}" ] && as=(runuser -u "$1" --)
  S -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work" \
    "${as[*]} env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP TERM=xterm-256color HOME=$work MDOS_MACHINE=$run $mdos --vc 0 'C:\\MENU.BAT'; sleep 60"
  wait_for "SystatF4" || return 1
  keys F4
  wait_for "OF:"
}
on() { S send-keys -t "t:c$1" "$2" Enter; }
on_prompt() {  # VC: up to 10 s until console VC wait_match its prompt
  for _ in $(seq 100); do
    S capture-pane -p -t "t:c$1" | grep -q 'C>' && return 0
    sleep 0.1
  done
  return 1
}
open_d='OF:  [A-]{3}D'
closed_d='OF:  [A-]{3}-'

check "the menu opens the status window" menu
check "D: has no open file at first" wait_match "$closed_d"
for vc in 1 2 3; do console "$vc"; done
for vc in 1 2 3; do check "console $vc has its prompt" on_prompt "$vc"; done

on 1 'C:\OSUTILS\TAIL -f D:\DOCS\MANUAL.TXT'
check "a program holding a file of D: open wait_match D in the OF: line" wait_match "$open_d"
S send-keys -t t:c1 C-c
check "and D goes when it ends" wait_match "$closed_d"

on 1 'C:\OSUTILS\SLEEP 100'
on 2 'C:\OSUTILS\CAT'
on 3 'C:\OSUTILS\SH -c "while :; do :; done"'
check "sleep wait_match the delay state" wait_match '    1 SLEEP     delay '
check "cat reading its terminal wait_match the console-input state" wait_match '    2 CAT       CIOwt=\^\[S\]uspended '
check "a busy loop is ready to run" wait_match '    3 SH        ready to run '
check "console 2's PRN column wait_match printer 2 and its AUX column port 1" wait_match '    2 CAT .* [0-9]+   2  -   1 C:'
check "console 1's PRN and AUX columns show the station's printer 0 and port 0" wait_match '    1 SLEEP .* [0-9]+   0  -   0 C:'
for vc in 1 2 3; do S send-keys -t "t:c$vc" C-c; done
for vc in 1 2 3; do on_prompt "$vc" > /dev/null; done

# Under another Linux user: the menu's user may not look into the other
# user's processes, so the console's command processor tells it.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip: another Linux user needs root"
else
  user=zk16a$$ group=zk16g$$
  groupadd "$group" && useradd -M -N -g "$group" -s /bin/sh "$user" || { echo "FAIL: no test user"; exit 1; }
  # The user goes once its processes have ended with the terminals.
  gone() {
    tmux -L "$sock" kill-server 2> /dev/null
    for _ in $(seq 100); do pgrep -u "$user" > /dev/null || break; sleep 0.1; done
    userdel "$user" 2> /dev/null || userdel -f "$user"
    groupdel "$group" 2> /dev/null
    rm -rf "$work"
  }
  trap gone EXIT
  S kill-server 2> /dev/null
  for _ in $(seq 100); do "$mdos" --machine "$run" --in-use > /dev/null || break; sleep 0.1; done
  sed -i "1i group = \"$group\"" "$run/machine.toml"
  # The demo's user GUEST is now the other Linux user.
  sed -i "s/^login = \"$(id -un)\"$/login = \"$user\"/" "$run/machine.toml"
  chmod 711 "$work"
  chgrp -R "$group" "$run"
  chmod -R g+rwX "$run"
  find "$run" -type d -exec chmod g+s {} +
  check "the menu of another user opens the status window" menu "$user"
  console 1
  check "console 1 has its prompt" on_prompt 1
  on 1 'C:\OSUTILS\TAIL -f D:\DOCS\MANUAL.TXT'
  check "another user's program holding a file of D: open wait_match D" wait_match "$open_d"
  S send-keys -t t:c1 C-c
  check "and D goes when it ends" wait_match "$closed_d"
  on 1 'C:\OSUTILS\SLEEP 100'
  check "another user's sleep wait_match the delay state" wait_match '    1 SLEEP     delay '
  S send-keys -t t:c1 C-c
fi
e2e_summary
