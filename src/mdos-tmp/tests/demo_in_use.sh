#!/usr/bin/env bash
# A demo machine that a station uses is never replaced: scripts/demo.sh and
# demo/setup.sh refuse it, name the consoles in use and the command that
# joins it as another station, and leave it as it is; the join command
# starts the menu on station 1 beside the first station. Once no station
# uses it, demo/setup.sh makes a fresh copy again.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init demo-in-use
zelk2=$build/src/main/zelk2
run=$work/demo
bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" || { echo "FAIL: no demo machine"; exit 1; }
sed -i 's/^ticks_per_second = 60$/ticks_per_second = 10000/' "$run/machine.toml"
echo kept > "$run/c/marker.txt"

# The first station: the menu loop of console 0.
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$run' '$mdos' 'C:\\MENU.BAT'; sleep 60"
in_use() { "$mdos" --machine "$run" --in-use; }
in_use_count() { [ "$(in_use | wc -l)" -eq "$1" ]; }
wait_in_use() { wait_until in_use_count "$1"; }  # COUNT consoles in use
check "the first station holds console 0" wait_in_use 1
check "--in-use names it" sh -c "'$mdos' --machine '$run' --in-use | grep -q '^console 0 of station 0: Tmp0 (pid [0-9]*)$'"
check "the menu runs" wait_for "C:\\ZELK"

out=$(ZELK_DEMO_DIR=$run ZELK_DEMO_BUILD=$build bash "$ZELK_SOURCE/scripts/demo.sh" 2>&1)
rc=$?
check "demo.sh refuses the machine in use" test "$rc" -ne 0
check "it says the machine is in use" grep -qF "the demo machine in $run is in use" <<<"$out"
check "it names the console in use" grep -q '^  console 0 of station 0: Tmp0' <<<"$out"
check "it tells how to join as another station" grep -qF "bash scripts/demo.sh --join" <<<"$out"
check "the machine is left as it is" test "$(cat "$run/c/marker.txt" 2>/dev/null)" = kept
check "the first station still holds its console" wait_in_use 1
check "the menu still shows" wait_for "C:\\ZELK"

out=$(bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" 2>&1)
rc=$?
check "demo/setup.sh refuses it with status 2" test "$rc" -eq 2
check "demo/setup.sh says why" grep -qF "is in use; it is left alone" <<<"$out"
check "the machine is still left as it is" test "$(cat "$run/c/marker.txt" 2>/dev/null)" = kept

# The join command, as printed, in a second terminal.
join=$(grep -F -- '--join' <<<"$(ZELK_DEMO_DIR=$run ZELK_DEMO_BUILD=$build bash "$ZELK_SOURCE/scripts/demo.sh" 2>&1)" | sed 's/^ *//')
tmux -L "$sock" new-session -d -s j -x 80 -y 25 -c "$ZELK_SOURCE" "$join; sleep 60"
check "the joined station holds console 4 of station 1" wait_in_use 2
check "--in-use names both" sh -c "'$mdos' --machine '$run' --in-use | grep -q '^console 4 of station 1: Tmp4 '"
joined() { tmux -L "$sock" capture-pane -p -t j | grep -qF "C:\\ZELK"; }
check "the joined station shows the menu" wait_until joined

# Both stations leave the menu (Alt+X ends the loop; again if a busy menu
# dropped the key); then a fresh copy.
leave_all() {
  for _ in $(seq 10); do
    in_use | grep -q '^console 0 ' && keys M-x
    in_use | grep -q '^console 4 ' && tmux -L "$sock" send-keys -t j M-x
    for _ in $(seq 20); do
      in_use > /dev/null || return 0
      sleep 0.1
    done
  done
  return 1
}
check "no console is in use any more" leave_all
check "--in-use says so with status 1" sh -c "! '$mdos' --machine '$run' --in-use"
bash "$ZELK_SOURCE/demo/setup.sh" "$run" "$mdos" "$zelk2" > /dev/null 2>&1
rc=$?
check "a machine no station uses is made anew" test "$rc" -eq 0 -a ! -e "$run/c/marker.txt"
e2e_summary
