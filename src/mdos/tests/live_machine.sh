#!/usr/bin/env bash
# The OS layer on a machine without a fixed image: refused from a plain
# shell, accepted under the command processor of a console, mail from one
# station to another through the machine's queues, and the status texts of
# the own station.
set -u
build=${ZELK_BUILD:?ZELK_BUILD must name the build tree}
probe=$build/src/mdos/mdos_osprobe
mdos=$build/src/mdos-tmp/mdos
[ -x "$mdos" ] || { echo "the command processor is not built: $mdos"; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/c"
cp "$probe" "$dir/c/probe"
cat > "$dir/machine.toml" <<TOML
ticks_per_second = 1000
system_dir = "C:\\\\MDOS\\\\"

[[drive]]
letter = "C"
path = "$dir/c"
kind = "fixed"

[[station]]
consoles = 4

[[station]]
consoles = 4
TOML

fails=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"
    echo "  expected: $(printf '%s' "$2" | od -c | head -5)"
    echo "  actual:   $(printf '%s' "$3" | od -c | head -5)"
    fails=$((fails + 1))
  fi
}
contains() {  # name, needle, haystack
  case "$3" in
    *"$2"*) ;;
    *) echo "FAIL $1: '$2' not in: $3"; fails=$((fails + 1)) ;;
  esac
}
# Runs the probe with arguments under a command processor of `station`.
on_station() {
  local station=$1
  shift
  printf '@ECHO OFF\r\nC:\\PROBE.EXE %s\r\n' "$*" > "$dir/c/run.bat"
  timeout 20 "$mdos" --machine "$dir" --station "$station" 'C:\RUN.BAT' < /dev/null
}

out=$(MDOS_MACHINE=$dir "$probe"; echo "rc=$?")
check "plain shell refused" $'ZELK2 ERROR: May be invoked from TmpX level only!\r\nrc=84' "$out"

out=$(on_station 0)
contains "main console start" "OK vc=0 station=0 first=0 last=3 " "$out"
contains "main console queue" " queue=0 " "$out"

out=$(on_station 1)
contains "station 1 start" "OK vc=4 station=1 first=4 last=7 " "$out"

out=$(on_station 1 send 0 HELLO)
check "send to the main console" $'SENT 0\r' "$out"

out=$(on_station 0 receive)
check "received line" $'GOT [ 1 HELLO\r\n]\r' "$out"

out=$(on_station 0 receive)
check "queue empty again" $'NONE\r' "$out"

out=$(on_station 1 status)
contains "own console marked" $'   4\x1d' "$out"
contains "printer map" "PRINTMAP: LPT1= 0  LPT2= 1  LPT3= 2  COM1= 0  COM2= 1" "$out"

[ "$fails" -eq 0 ] && echo "all checks passed"
exit "$fails"
