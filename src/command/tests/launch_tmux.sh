#!/usr/bin/env bash
# In a real terminal, on the demo machine with file security: Ctrl+F9 asks
# for the program in the file selection dialog (its help is the program-file
# help), a protected program asks for its password, the File button adds
# two files (one protected, asked for its password too), the auxiliary batch
# holds the names with their passwords while the typed echo line shows
# ******** in their place, and the menu batch runs the protected program
# with its arguments.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init launch
zelk2=${ZELK2_EXE:-$build/src/main/zelk2}
m=$work/m
bash "$ZELK_SOURCE/demo/setup.sh" "$m" "$mdos" "$zelk2" > /dev/null 2>&1 || { echo "FAIL: demo set-up"; exit 1; }

# SHOW (C:\OSUTILS\SHOW.EXE, protected): tells what it got and reads the
# files it was given.
cat > "$m/c/osutils/show" <<'SH'
#!/bin/sh
echo "SHOW-ARGC=$#"
for a; do
  if [ -f "$a" ]; then echo "SHOW-FILE $(basename "$a"): $(head -n 1 "$a" | tr -d '\r')"; else echo "SHOW-ARG $a"; fi
done
SH
chmod 755 "$m/c/osutils/show"
MDOS_MACHINE=$m "$mdos" --security 'C:\OSUTILS\SHOW.EXE' --password TOOLKEY > /dev/null ||
  { echo "FAIL: cannot protect SHOW.EXE"; exit 1; }
printf 'Plain notes\r\n' > "$m/c/data/plain.txt"

tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP TERM=xterm-256color MDOS_MACHINE='$m' '$mdos' 'C:\\MENU.BAT'; sleep 60"
check "the menu starts" wait_for "*.BAT commands"

keys C-F9
check "Ctrl+F9 opens the program file dialog" wait_for "^[F9] Execute Command"
check "over the utilities directory" wait_for "C:\\OSUTILS\\*.C__"
check "listing the programs" wait_for "SHOW.EXE"
keys M-h
check "Help shows the program-file help" wait_for "unique to ZELK2, it selects .CMD, .COM, and"
keys Enter
sleep 0.5
check "the help closes" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qF 'unique to ZELK2'"
# name_line_shows TEXT: the dialog's name line (screen row 4) holds TEXT.
name_line_shows() {
  for _ in $(seq 50); do
    pane | sed -n 5p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
check "the name line shows the pattern" name_line_shows "C:\OSUTILS\*.C__"
# Back in the list: its key search (lower case looks for files) goes to
# SHOW.EXE, the name line follows it, Enter takes it.
keys s h
check "browsing the list reaches SHOW.EXE" name_line_shows " SHOW.EXE "
keys Enter
check "the protected program asks for its password" wait_for "Password for SHOW.EXE"
check "with the password prompt's text" wait_for "This file is password protected."
keys toolkey Enter
check "the parameter dialog follows" wait_for "Parameter dialog for SHOW"
keys /X M-f
check "File opens the file dialog for the parameter" wait_for "Filename for SHOW"
keys C-y 'C:\DATA\PLAIN.TXT' Enter
check "the first file is added" wait_for "/X C:\\DATA\\PLAIN.TXT"
keys M-f
wait_for "Filename for SHOW" || true
keys C-y 'C:\DATA\SECRET.TXT' Enter
check "the protected file asks for its password" wait_for "Password for SECRET.TXT"
keys sesame Enter
check "the second file is added" wait_for "C:\\DATA\\SECRET.TXT;"
keys Enter

aux=$m/c/temp/aux0.bat
line=$'C:\\OSUTILS\\SHOW.EXE;TOOLKEY /X C:\\DATA\\PLAIN.TXT C:\\DATA\\SECRET.TXT;SESAME\r'
check "the echo line shows ******** for every password" \
  wait_for "C>C:\\OSUTILS\\SHOW.EXE;******** /X C:\\DATA\\PLAIN.TXT C:\\DATA\\SECRET.TXT;********"
check "the protected program runs with its arguments" wait_for "SHOW-ARGC=3"
check "it gets the switch" wait_for "SHOW-ARG /X"
check "and reads the plain file" wait_for "SHOW-FILE plain.txt: Plain notes"
check "and the protected one" wait_for "SHOW-FILE secret.txt:"
check "the auxiliary batch holds the names with their passwords" grep -qxF "$line" "$aux"
check "no password shows on the screen" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qiE 'TOOLKEY|SESAME'"
keys Enter
check "the menu comes back" wait_for "*.BAT commands"

e2e_summary
