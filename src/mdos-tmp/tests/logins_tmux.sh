#!/usr/bin/env bash
# Sixty-four host logins at once on a login machine (each `mdos --login` in
# a terminal of its own): every login gets a station of its own and its
# menu, a mail line from the first login reaches the last, and after they
# have all hung up every station is free and no process of theirs is left.
# A login the machine does not know is refused; a login machine can switch
# the direct command off and limit the programs its users start.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init logins
zelk2=$build/src/main/zelk2
run=$work/demo
bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" >/dev/null || { echo "FAIL: no demo machine"; exit 1; }
"$mdos" --create "$work/m" --from "$run" --login-pool 64 >/dev/null || { echo "FAIL: no login machine"; exit 1; }
m=$work/m
n=64
first_station=3  # the demo's three stations come first
last_station=$((first_station + n - 1))

logins() { "$mdos" --machine "$m" --show | grep -c ', login '; }
menus() { "$mdos" --machine "$m" --show | grep -c ' zelk2 ('; }
wait_count() {  # WHAT COUNT SECONDS
  for _ in $(seq $(($3 * 10))); do
    [ "$($1)" -eq "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
login_cmd() { echo "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP TERM=xterm-256color '$mdos' --machine '$m' --login; sleep 600"; }

# The first login alone, then 62 at once, then the last.
tmux -L "$sock" -f /dev/null new-session -d -s t -n w1 -x 80 -y 25 "$(login_cmd)"
check "the first login shows its menu" win_shows w1 "*.BAT commands"
for i in $(seq 2 $((n - 1))); do tmux -L "$sock" new-window -d -t t -n "w$i" "$(login_cmd)"; done
check "62 more logins hold stations" wait_count logins $((n - 1)) 120
tmux -L "$sock" new-window -d -t t -n "w$n" "$(login_cmd)"
check "all $n logins hold stations" wait_count logins $n 60
check "all $n menus run" wait_count menus $n 120
check "the last login shows its menu" win_shows "w$n" "*.BAT commands"
stations=$(sort -n "$m/state/logins" | awk '{print $1}' | sort -un | wc -l)
check "the logins hold $n distinct stations" test "$stations" -eq $n
check "the first login holds station $first_station" \
  sh -c "awk '\$1 == $first_station' '$m/state/logins' | grep -q ."
check "each login has its own private temporary directory" \
  sh -c "test \"\$(stat -c %a '$m/c/temp/$(id -un)')\" = 700"

# Mail: the last login opens its received window, the first sends it a line.
tmux -L "$sock" send-keys -t "t:w$n" C-F4
check "the last login's destination dialog" win_shows "w$n" "Select Terminal to send Mail to"
tmux -L "$sock" send-keys -t "t:w$n" C-u "$first_station" Enter
check "the last login's mail windows" win_shows "w$n" "Received Mail"
tmux -L "$sock" send-keys -t t:w1 C-F4
check "the first login's destination dialog" win_shows w1 "Select Terminal to send Mail to"
tmux -L "$sock" send-keys -t t:w1 C-u "$last_station" Enter
check "the first login sends to station $last_station" win_shows w1 "Send Mail to Station $last_station"
tmux -L "$sock" send-keys -t t:w1 "HELLO FROM THE FIRST" Enter
check "the last login receives the line" win_shows "w$n" " $first_station HELLO FROM THE FIRST"
# A line for a station whose holder does not read: it waits in the queue.
tmux -L "$sock" send-keys -t t:w1 M-F4
sleep 0.5
tmux -L "$sock" send-keys -t t:w1 C-F4
check "the first login's second destination dialog" win_shows w1 "Select Terminal to send Mail to"
tmux -L "$sock" send-keys -t t:w1 C-u 4 Enter
check "the first login sends to station 4" win_shows w1 "Send Mail to Station 4"
tmux -L "$sock" send-keys -t t:w1 "UNREAD" Enter
queued() { "$mdos" --machine "$m" --show | grep -q "^  MMAIL04 *$1 of 2"; }
wait_queued() { for _ in $(seq 100); do queued "$1" && return 0; sleep 0.1; done; return 1; }
check "the unread line waits in station 4's queue" wait_queued 1

# Every terminal hangs up.
tmux -L "$sock" kill-server
gone() { ! pgrep -f -- "$m" >/dev/null; }
wait_gone() {
  for _ in $(seq 300); do gone && return 0; sleep 0.1; done
  return 1
}
check "no process of the logins is left" wait_gone
check "every station is free" sh -c "! '$mdos' --machine '$m' --in-use >/dev/null"
check "no login is recorded" test "$(logins)" -eq 0
check "the freed station's mail queue is empty" queued 0

# A login the machine does not know is refused, with a clear message.
cp "$m/machine.toml" "$m/with-users.toml"
sed -i "/^login = \"$(id -un)\"\$/s/.*/login = \"somebody-else\"/" "$m/machine.toml"
out=$("$mdos" --machine "$m" --login </dev/null 2>&1)
rc=$?
check "an unknown login is refused" test "$rc" -eq 1
check "the refusal says why" grep -qF "login refused: the login $(id -un) has no user on this machine" <<<"$out"
check "a refused login holds no station" test "$(logins)" -eq 0
cp "$m/with-users.toml" "$m/machine.toml"

# Limits: no direct command, programs only from C:\OSUTILS.
cat >>"$m/machine.toml" <<'TOML'

[limits]
direct_command = false
program_dirs = ["C:\\OSUTILS"]
TOML
mkdir -p "$m/c/tools"
ln -s "$(type -P true)" "$m/c/tools/hostprog"
printf '@ECHO OFF\r\nC:\\TOOLS\\HOSTPROG\r\nECHO LEVEL\r\nIF ERRORLEVEL 5 ECHO REFUSED-5\r\n' >"$m/c/try.bat"
out=$(env -u USERNAME -u GROUPNAME "$mdos" --machine "$m" 'C:\TRY.BAT' </dev/null 2>&1)
check "a program outside the named directories is refused" grep -qF "Access denied - HOSTPROG.EXE" <<<"$out"
check "with the DOS code as its error level" grep -qF "REFUSED-5" <<<"$out"
tmux -L "$sock" -f /dev/null new-session -d -s t -n w1 -x 80 -y 25 "$(login_cmd)"
check "a limited login shows its menu" win_shows w1 "*.BAT commands"
tmux -L "$sock" send-keys -t t:w1 F9
sleep 1
check "F9 opens no command line" sh -c "! tmux -L '$sock' capture-pane -p -t t:w1 | grep -q 'Direct Tmp Command'"
tmux -L "$sock" kill-server
wait_gone
e2e_summary
