#!/usr/bin/env bash
# The menu program's start-up exits as a real process under the command
# processor: usage, environment errors, the restore-directory batch and where
# the console's files go.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/tmp" "$work/c/work/tmp" "$work/c/u"
e2e_machine 10000

# run NAME "SET lines..." "ZELK2 arguments": runs the program from a batch file
# in C:\WORK with stdout to C:\<NAME>.OUT; sets $rc and $out.
run() {
  local name=$1 sets=$2 args=$3
  {
    printf '@ECHO OFF\r\nSET DODUDIZ=1\r\nSET UTEMP=\r\nSET TEMP=\r\nC:\r\nCD \\WORK\r\n'
    [ -z "$sets" ] || printf '%s\n' "$sets" | sed 's/$/\r/'
    printf 'Z:\\ZELK2 %s > C:\\%s.OUT\r\n' "$args" "$name"
  } > "$work/c/$name.bat"
  "$mdos" --machine "$work" "C:\\$name.BAT" < /dev/null > /dev/null 2>&1
  rc=$?
  out=$(cat -v "$work/c/${name,,}.out" 2>/dev/null)
}

envError=$'ZELK2.EXE ERROR:^M\nSET environment variables %TEMP% and/or %CONSOLE% not found!^M\n%TEMP% shall be user(=terminal)-unique. %UTEMP% may override %TEMP%^M\n%CONSOLE% shall be a character ranging from 1 to 8^G^M\n^M'

run h1 $'SET TEMP=C:\\TMP\nSET CONSOLE=1' '/h'
check "/h shows the usage with exit 5" test "$rc" = 5
check "usage starts with colour 7 and a clear screen" test "${out:0:7}" = '^[b7^[E'
run h2 '' 'xyz A?B'
check "a ? inside a parameter shows the usage (before the environment check)" test "$rc" = 5

run e1 $'SET TEMP=\nSET UTEMP=\nSET CONSOLE=1' ''
check "missing TEMP and UTEMP: exit 2" test "$rc" = 2
check "environment error text" test "$out" = "$envError"
run e2 $'SET TEMP=C:\\TMP\nSET CONSOLE=' '/DUP'
check "missing CONSOLE: exit 2 (/DUP is no usage request)" test "$rc" = 2
check "environment error text for CONSOLE" test "$out" = "$envError"

run o1 $'SET TEMP=C:\\TMP\nSET CONSOLE=1' 'ocd'
check "lower-case ocd writes the restore batch" test -f "$work/c/tmp/ocd1.bat"
check "restore batch lines" test "$(cat -v "$work/c/tmp/ocd1.bat")" = $'@ECHO OFF^M\nREM restore old CD^M\nC:^M\nCHDIR C:\\WORK^M'
check "past the environment check (no terminal: the screen cannot open)" test "$rc" = 3

run o2 $'SET UTEMP=C:\\U\nSET CONSOLE=12345' 'OCD'
check "UTEMP without TEMP, console cut to 3 characters" test -f "$work/c/u/ocd123.bat"

run o3 $'SET TEMP=TMP\nSET UTEMP=\nSET CONSOLE=2' 'OCD'
check "a relative TEMP lies below the current directory" test -f "$work/c/work/tmp/ocd2.bat"

e2e_summary
