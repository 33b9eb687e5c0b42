#!/usr/bin/env bash
# In a real terminal, the file selection dialog of the text viewer (F7): a
# global search for a plain name switches the list and the detail pane to
# the hit's directory; "*/S" and "*/D" list directories only, "*.*/S" lists
# by size, and "D:" afterwards shows drive D; a refused name stays selected
# so that typing replaces it.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
e2e_init filedialog
mkdir -p "$work/c/g/sub" "$work/c/data/inner" "$work/d/docs"
printf 'hit\r\n' > "$work/c/g/sub/hit.dat"
printf 'other\r\n' > "$work/c/g/other.txt"
head -c 3000 /dev/zero | tr '\0' a > "$work/c/data/alpha.txt"
printf 'z\r\n' > "$work/c/data/zulu.txt"
printf 'drive d\r\n' > "$work/d/dnote.txt"
e2e_machine
cat >> "$work/machine.toml" <<TOML
[[drive]]
letter = "D"
path = "$work/d"
kind = "fixed"
TOML

e2e_start
keys 'SET TEMP=C:\TMP' Enter 'SET CONSOLE=1' Enter 'SET DODUDIZ=1' Enter 'CD C:\' Enter 'Z:\ZELK2' Enter
check "the menu starts" wait_for "*.BAT commands"

# The dialog's rows on the screen: the name line 4, the list 7-14, the
# detail pane 17-20 (its first line the pattern's full path).
row() { pane | sed -n "$(($1 + 1))p"; }
# shows ROW TEXT: up to 5 s until screen row ROW holds TEXT.
shows() {
  for _ in $(seq 50); do
    row "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# list_has NAME / list_lacks NAME: the list rows hold NAME or not.
list_rows() { pane | sed -n 8,15p | cut -c 24-57; }
list_has() { list_rows | grep -qF -- "$1"; }
list_lacks() { ! list_rows | grep -qF -- "$1"; }
# first_listed A B: A stands in the list before B (one column of rows).
first_listed() { [ "$(list_rows | grep -o -e "$1" -e "$2" | head -n 1)" = "$1" ]; }
# typed TEXT: the name line emptied, TEXT typed, Enter.
typed() {
  keys M-n C-y "$1" Enter
  sleep 0.5
}

keys F7
check "F7 opens the file selection dialog" wait_for "List of files"

typed 'C:\DATA\*.*'
check "the dialog shows C:\DATA first" list_has "ALPHA.TXT"
typed 'C:\G\*\HIT.DAT'
check "a plain global search shows the hit's directory in the pane" shows 17 " C:\\G\\SUB\\HIT.DAT"
check "the list shows the hit" list_has "HIT.DAT"
check "and not the old directory's files" list_lacks "ALPHA.TXT"
check "the pane's entry is the hit" shows 18 "HIT.DAT"

typed 'C:\DATA\*/S'
check "*/S keeps its / in the path" shows 17 " C:\\DATA\\*/S."
check "*/S: no 'not accessible'" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qF 'not accessible'"
check "*/S lists the directories" list_has "INNER"
check "but no files" list_lacks "ZULU.TXT"
keys M-n C-y 'D:' Enter
check "D: afterwards shows drive D with the pattern" shows 17 " D:\\*/S."
check "with D's directories and no damage" sh -c "! tmux -L '$sock' capture-pane -p -t t | grep -qF 'D:\\..'"

typed 'C:\DATA\*/D'
check "*/D keeps its / as well" shows 17 " C:\\DATA\\*/D."
check "*/D lists the directories" list_has "INNER"
check "but no files" list_lacks "ALPHA.TXT"

typed 'C:\DATA\*.*/S'
check "*.*/S sorts by size" shows 17 " C:\\DATA\\*.*/S"
check "the small file first" first_listed ZULU.TXT ALPHA.TXT
keys M-n C-y 'D:' Enter
check "D: after a sort shows drive D" shows 17 " D:\\*.*"
check "with its file" list_has "DNOTE.TXT"

# A refused name: the message, then the name line's text is selected.
typed 'C:\NODIR\*.TXT'
check "a bad directory is refused" wait_for "Invalid drive or directory."
keys Enter
sleep 0.5
keys '*.TXT' Enter
check "typing after the message replaces the name" shows 17 " D:\\*.TXT"
check "and the dialog still works" list_has "DNOTE.TXT"

keys Escape
gone() {
  for _ in $(seq 50); do
    pane | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
}
check "Esc leaves the dialog" gone "List of files"
e2e_summary
