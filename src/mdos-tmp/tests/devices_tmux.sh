#!/usr/bin/env bash
# In a real terminal: Ctrl+P at the prompt echoes what TYPE writes into the
# printer's spool folder, the menu's status line and status window show
# the echo (the ^P cell), and a program on another console that has its
# output on PRN is shown as the printer's owner while it runs; its output
# is one job in the spool when it ends.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init devices
mkdir -p "$work/c/zelk" "$work/c/data" "$work/c/bin"
printf '@ECHO OFF\r\nREM Say hello\r\n' > "$work/c/zelk/hello.bat"
printf 'first line to print\r\nsecond line to print\r\n' > "$work/c/data/file.txt"
printf '#!/bin/sh\necho held by a program\nsleep 60\n' > "$work/c/bin/holdprn"
chmod +x "$work/c/bin/holdprn"
e2e_machine
printf '[[printer]]\nspool = "spool"\nmode = "raw"\n' >> "$work/machine.toml"

spool_has() { cat "$work"/spool/job-* 2>/dev/null | grep -qF -- "$1"; }
spool_jobs() { ls "$work"/spool/job-* 2>/dev/null | wc -l; }
# The character of the VC row of the process list under the "P" of "^P" in
# the list header: the printer that echoes that console, "-" for none.
echo_cell() {
  pane | sed 's/\xe2\x86\x94/*/' | awk -v vc="$1" '
    /VC  Processes/ { col = index($0, "^P") + 1 }
    col && $0 ~ ("║ +" vc "[^0-9]") { print substr($0, col, 1); exit }'
}

# Enter cycles the status window's list; up to four presses reach the printers.
printer_list() {
  for _ in 1 2 3 4; do
    keys Enter
    for _ in $(seq 20); do pane | grep -qF "PRN Printer" && return 0; sleep 0.1; done
  done
  return 1
}

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter 'SET ZELK=C:\ZELK' Enter
wait_prompt || true
# COPY CON reads the console up to Ctrl+Z, lines ending in CR LF.
keys 'COPY CON C:\DATA\TYPED.TXT' Enter
wait_for 'COPY CON' || true
keys 'typed line' Enter C-z
check "COPY CON ends at Ctrl+Z" wait_for "1 file(s) copied"
check "COPY CON wrote the typed line" sh -c "printf 'typed line\\r\\n' | cmp -s - '$work/c/data/typed.txt'"
wait_prompt || true
keys C-p 'TYPE C:\DATA\FILE.TXT' Enter
check "TYPE shows the file with the echo on" wait_for "second line to print"
check "the echo prints nothing before it ends" test "$(spool_jobs)" -eq 0
wait_prompt || true
keys 'Z:\ZELK2' Enter
check "the menu comes" wait_for "*.BAT commands"
check "the status line shows ^P" sh -c "tmux -L '$sock' capture-pane -p -t t | tail -n 1 | grep -q '  ^P  '"
keys F4
check "the status window opens" wait_for "VC  Processes"
check "console 0 is echoed by printer 0" test "$(echo_cell 0)" = 0
check "console 1 is echoed by no printer" test "$(echo_cell 1)" = "-"
check "Enter reaches the printer list" printer_list
check "the printer list shows printer 0 echoing console 0" wait_for $'\xe2\x95\x900 VC0\xe2\x86\x92^P'
keys M-x
check "the menu ends" wait_for ">>>--ZELK2-->"
wait_prompt || true
keys C-p Enter
for _ in $(seq 100); do [ "$(spool_jobs)" -ge 1 ] && break; sleep 0.1; done
check "Ctrl+P again ends the echo: one job" test "$(spool_jobs)" -eq 1
check "the job holds what TYPE wrote" spool_has "second line to print"
check "the job holds the command line" spool_has 'TYPE C:\DATA\FILE.TXT'
check "the job does not hold the menu's screen" sh -c "! cat '$work'/spool/job-* | grep -q 'BAT commands'"

# Ctrl+S stops a long TYPE until the next key; Ctrl+O discards its output.
seq 1 30000 | sed 's/$/\r/' > "$work/c/data/big.txt"
# The state word of console 0 in the machine's device record (0 when none).
state_is() {
  for _ in $(seq 100); do
    [ "$(awk '$1 == "console" && $2 == 0 { s = $5 } END { print s + 0 }' "$work/state/devices" 2>/dev/null)" = "$1" ] &&
      return 0
    sleep 0.1
  done
  return 1
}
# The key that ends PAUSE and the console key come together, so that the
# console key is waiting when the output starts.
printf '@ECHO OFF\r\nPAUSE\r\nTYPE C:\\DATA\\BIG.TXT\r\nECHO done> C:\\DATA\\DONE.TXT\r\n' > "$work/c/long.bat"
keys 'CLS' Enter
wait_prompt || true
keys 'LONG' Enter
wait_for "Press any key" || true
keys x C-s
check "Ctrl+S sets the stopped bit" state_is 128
check "the output stops before its end" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qx 30000"
keys x
check "a key lets it go on to the end" wait_for "30000"
check "the stopped bit goes" state_is 0
wait_prompt || true
rm -f "$work/c/data/done.txt"
keys 'CLS' Enter
wait_prompt || true
keys 'LONG' Enter
wait_for "Press any key" || true
keys x C-o
check "Ctrl+O sets the discard bit" state_is 256
for _ in $(seq 200); do [ -e "$work/c/data/done.txt" ] && break; sleep 0.1; done
keys C-o Enter
check "Ctrl+O again shows the output again" state_is 0
keys 'ECHO SHOWN AGAIN' Enter
check "what follows is shown" wait_for "SHOWN AGAIN"
check "the discarded output was not shown" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qx 30000"

# A program on console 1 with its output on the printer owns it.
tmux -L "$sock" new-window -d -t t -n other -c "$work/c" "env TERM=xterm-256color MDOS_MACHINE=$work $mdos; sleep 30"
for _ in $(seq 100); do tmux -L "$sock" capture-pane -p -t t:other | grep -q 'C>' && break; sleep 0.1; done
tmux -L "$sock" send-keys -t t:other 'C:\BIN\HOLDPRN > PRN' Enter
for _ in $(seq 100); do grep -q '^hold P 0' "$work/state/devices" 2>/dev/null && break; sleep 0.1; done
keys 'CLS' Enter 'Z:\ZELK2' Enter
wait_for "*.BAT commands" || true
keys F4
wait_for "VC  Processes" || true
printer_list || true
check "the printer list names the program as printer 0's owner" wait_for $'\xe2\x95\x900 HOLDPRN'
tmux -L "$sock" send-keys -t t:other C-c
for _ in $(seq 100); do [ "$(spool_jobs)" -ge 2 ] && break; sleep 0.1; done
check "the program's output is the second job" spool_has "held by a program"
check "the printer is free again" wait_for $'\xe2\x95\x900         \xe2\x96\x93'
keys M-x
wait_for ">>>--ZELK2-->" || true
e2e_summary
