#!/usr/bin/env bash
# Two Linux users share one login machine (a host group, group modes): each
# logs in under the DOS identity of the machine's login table, neither can
# read the other's protected file through DOS calls nor replace the other's
# auxiliary batch, mail passes between them by station and by user name,
# and the next holder of a freed station finds its mail queue empty. Needs
# root (it makes the two users and removes them again); skipped otherwise.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "SKIP: making the two Linux users of this test needs root, useradd and runuser"
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
fi
e2e_init logins-users
zelk2=$build/src/main/zelk2
ua=zk20a$$ ub=zk20b$$ grp=zk20g$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  pkill -u "$ua" 2>/dev/null
  pkill -u "$ub" 2>/dev/null
  sleep 0.3
  userdel "$ua" 2>/dev/null
  userdel "$ub" 2>/dev/null
  groupdel "$grp" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
groupadd "$grp" && useradd -M -N -g "$grp" -s /bin/sh "$ua" && useradd -M -N -g "$grp" -s /bin/sh "$ub" ||
  { echo "FAIL: cannot make the test users"; exit 1; }
if ! runuser -u "$ua" -- test -x "$mdos" || ! runuser -u "$ua" -- test -x "$zelk2"; then
  echo "SKIP: the build tree cannot be run by another user"
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
fi
chmod 755 "$work"
run=$work/demo
m=$work/m
bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" >/dev/null || { echo "FAIL: no demo machine"; exit 1; }
"$mdos" --create "$m" --from "$run" --login-pool 4 >/dev/null || { echo "FAIL: no login machine"; exit 1; }
# The machine's files belong to the two users' group; the login table names
# them as CLERK (group 1, user 5) and BRUNO (group 2, user 7) of USER.INF.
sed -i "1i group = \"$grp\"" "$m/machine.toml"
printf '\n[[user]]\nlogin = "%s"\nuser = 5\ngroup = 1\n\n[[user]]\nlogin = "%s"\nuser = 7\ngroup = 2\n' "$ua" "$ub" >>"$m/machine.toml"
chgrp -R "$grp" "$m"
chmod -R g+rwX "$m"
find "$m" -type d -exec chmod g+s {} +
chmod 1733 "$m/c/temp"

as() { local u=$1; shift; runuser -u "$u" -- env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP "$@"; }
login_cmd() { echo "runuser -u $1 -- env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP TERM=xterm-256color '$mdos' --machine '$m' --login; sleep 600"; }
show() { "$mdos" --machine "$m" --show; }

tmux -L "$sock" -f /dev/null new-session -d -s t -n a -x 80 -y 25 "$(login_cmd "$ua")"
check "the first user's menu" win_shows a "*.BAT commands"
tmux -L "$sock" new-window -d -t t -n b "$(login_cmd "$ub")"
check "the second user's menu" win_shows b "*.BAT commands"
check "the first user works as CLERK on station 3" sh -c "'$mdos' --machine '$m' --show | grep -qF ', login $ua as CLERK'"
check "the second user works as BRUNO" sh -c "'$mdos' --machine '$m' --show | grep -qF ', login $ub as BRUNO'"
check "each sees the other in the machine" sh -c "runuser -u '$ua' -- '$mdos' --machine '$m' --show | grep -qF ', login $ub as BRUNO'"

# A file of the first user's that others may not read (host mode 0600: the
# DOS rights deny the group and everybody else).
as "$ua" sh -c "umask 077; echo TOP-SECRET > '$m/c/data/clerk.txt'"
printf '@ECHO OFF\r\nTYPE C:\\DATA\\CLERK.TXT\r\n' >"$m/c/typeit.bat"
chmod 664 "$m/c/typeit.bat"
out=$(as "$ua" "$mdos" --machine "$m" 'C:\TYPEIT.BAT' </dev/null 2>&1)
check "its owner reads it through DOS" grep -qF TOP-SECRET <<<"$out"
out=$(as "$ub" "$mdos" --machine "$m" 'C:\TYPEIT.BAT' </dev/null 2>&1)
check "the other user cannot read it through DOS" test "${out/TOP-SECRET/}" = "$out"
check "and is told access is denied" grep -qi "access denied" <<<"$out"

# The auxiliary batch lies in the first user's private UTEMP.
tmpa=$(find "$m/c/temp" -mindepth 1 -maxdepth 1 -type d -user "$ua" | head -1)
private() { [ "$(stat -c %U "$1")" = "$ua" ] && [ $((0$(stat -c %a "$1") & 077)) -eq 0 ]; }
check "the first user's UTEMP is private" private "$tmpa"
out=$(as "$ub" sh -c "echo 'ECHO HIJACKED' > '$tmpa/aux8.bat'" 2>&1)
check "the other user cannot put a batch there" test ! -e "$tmpa/aux8.bat"
printf '@ECHO OFF\r\nECHO HIJACKED> %s\\AUX8.BAT\r\n' "C:\\TEMP\\$(basename "$tmpa" | tr a-z A-Z)" >"$m/c/plant.bat"
chmod 664 "$m/c/plant.bat"
as "$ub" "$mdos" --machine "$m" 'C:\PLANT.BAT' </dev/null >/dev/null 2>&1
check "nor through DOS" test ! -e "$tmpa/aux8.bat"

# Mail: the second user opens its received window; the first writes to it
# by user name, the second answers by station.
tmux -L "$sock" send-keys -t t:b C-F4
check "the second user's destination dialog" win_shows b "Select Terminal to send Mail to"
tmux -L "$sock" send-keys -t t:b C-u 3 Enter
check "the second user's mail windows" win_shows b "Send Mail to Station 3"
tmux -L "$sock" send-keys -t t:a C-F4
check "the first user's destination dialog" win_shows a "Select Terminal to send Mail to"
tmux -L "$sock" send-keys -t t:a C-u bruno Enter
check "a user name names the station its user holds" win_shows a "Send Mail to Station 4"
tmux -L "$sock" send-keys -t t:a "HI BRUNO" Enter
check "the line reaches the second user" win_shows b " 3 HI BRUNO"
tmux -L "$sock" send-keys -t t:b "HI CLERK" Enter
check "the answer reaches the first user" win_shows a " 4 HI CLERK"
# One more line that nobody reads before the second user leaves.
tmux -L "$sock" send-keys -t t:b M-F4 M-F4
tmux -L "$sock" send-keys -t t:a "UNREAD" Enter
queued() { show | grep -q "^  MMAIL04 *$1 of 2"; }
wait_queued() { for _ in $(seq 100); do queued "$1" && return 0; sleep 0.1; done; return 1; }
check "the last line waits in station 4's queue" wait_queued 1

# The second user hangs up; the next login on station 4 finds no mail.
tmux -L "$sock" kill-window -t t:b
wait_free4() { for _ in $(seq 100); do show | grep -A1 '^  4 (login pool)' | grep -q 'VC 9: free' && return 0; sleep 0.1; done; return 1; }
check "station 4 is freed" wait_free4
tmux -L "$sock" new-window -d -t t -n c "$(login_cmd "$ua")"
check "the next login's menu" win_shows c "*.BAT commands"
check "the next login holds station 4" sh -c "'$mdos' --machine '$m' --show | grep -A1 '^  4 (login pool)' | grep -qF ', login $ua as CLERK'"
check "and finds its mail queue empty" queued 0
e2e_summary
