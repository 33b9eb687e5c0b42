#!/usr/bin/env bash
# A distributor's binary patch of the title in a copy of zelk2: the menu of
# the patched program shows the new title, ending at column 78 with the
# console id; the unpatched program keeps the default title.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
zelk2=$build/src/main/zelk2
demo=${ZELK_SOURCE:?}/demo
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
[ -x "$mdos" ] && [ -x "$zelk2" ] || { echo "FAIL: mdos or zelk2 is not built"; exit 1; }
work=$(mktemp -d)
session=zelk-shell-title-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  tmux capture-pane -p -t "$session" 2>/dev/null || true
  exit 1
}

# 72 characters: the longest title the area holds.
title=" Acme Terminal Services - the application menu of the accounts departmen"
[ ${#title} = 72 ] || fail "test title is ${#title} long"
cp "$zelk2" "$work/zelk2"
python3 - "$work/zelk2" "$title" <<'PY'
import sys
path, title = sys.argv[1], sys.argv[2].encode("cp437")
data = bytearray(open(path, "rb").read())
marker = b"<- PATCH YOUR OEM NAME->"
areas, at = [], data.find(marker)
while at >= 0:
    t = at + len(marker)
    if data[t + 1 + 72:t + 1 + 72 + 10] == b"<-ENDPATCH" and data[at - 15:at - 6] == b" PATCH-->":
        areas.append(t)
    at = data.find(marker, at + 1)
if len(areas) != 1:
    sys.exit("expected one title patch area in zelk2, found %d" % len(areas))
t = areas[0]
data[t] = len(title)
data[t + 1:t + 1 + 72] = title.ljust(72, b"\0")
open(path, "wb").write(bytes(data))
PY
chmod +x "$work/zelk2"

# run PROGRAM: the first screen row of the menu.
first_row() {
  rm -rf "$work/m"
  "$mdos" --create "$work/m" --from "$demo" >/dev/null
  mkdir -p "$work/m/c/osutils" "$work/m/c/temp"
  ln -s "$1" "$work/m/c/osutils/zelk2"
  sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "env -u USERNAME -u GROUPNAME -u TEMP -u UTEMP MDOS_MACHINE='$work/m' '$mdos' 'C:\\MENU.BAT'; sleep 30"
  local i
  for ((i = 0; i < 100; i++)); do
    tmux capture-pane -p -t "$session" | grep -qF "*.BAT commands" && break
    sleep 0.1
  done
  tmux capture-pane -p -t "$session" | head -1
}

row=$(first_row "$work/zelk2")
# The title view (columns 18-79) shows the end of title + console id; its
# last character stands at column 78, column 79 stays blank (tmux drops it).
console=${row:78:1}
[ -n "$console" ] && [ "$console" != " " ] || fail "no console id at column 78: '$row'"
full="$title$console"
[ "${row:0:18}" = " More  Window     " ] || fail "menu bar: '$row'"
[ "${row:18}" = "${full: -61}" ] || fail "patched title: '$row'"

row=$(first_row "$zelk2")
[[ "$row" == *"ZELK2 .BAT menu shell for DR Multiuser DOS consoles $console" ]] ||
  fail "unpatched title: '$row'"
echo ok
