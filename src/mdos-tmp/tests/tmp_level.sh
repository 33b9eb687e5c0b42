#!/usr/bin/env bash
# A program of the machine that checks its parent (the OS layer's start-up,
# as the menu program runs it) refuses to run from a plain shell with exit
# code 84 and its message, and gets past that check when mdos starts it:
# then it sees the console mdos claimed.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
probe=$build/src/mdos/mdos_osprobe
[ -x "$probe" ] || { echo "FAIL: $probe is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
m=$work/machine
mkdir -p "$m/c/bin"
cat >"$m/machine.toml" <<'TOML'
ticks_per_second = 10000
system_dir = "C:\\MDOS\\"

[[drive]]
letter = "C"
path = "c"

[[station]]
consoles = 3
TOML
ln -s "$probe" "$m/c/bin/osprobe"
export MDOS_MACHINE=$m TEMP='C:\TEMP' CONSOLE=1
unset MDOS_PATH

fail() { echo "FAIL: $*"; exit 1; }

# From a plain shell.
set +e
out=$("$probe" </dev/null)
rc=$?
set -e
[ "$rc" = 84 ] || fail "from a shell the exit code is $rc, not 84 (output: $out)"
[ "$out" = $'ZELK2 ERROR: May be invoked from TmpX level only!\r' ] || fail "from a shell the output is '$out'"

# From mdos, on console 2.
printf '@ECHO OFF\r\nC:\\BIN\\OSPROBE > C:\\OUT.TXT\r\nIF ERRORLEVEL 1 ECHO refused\r\n' >"$m/c/run.bat"
set +e
out=$("$mdos" --vc 2 'C:\RUN.BAT' </dev/null)
rc=$?
set -e
[ "$rc" = 0 ] || fail "from mdos the exit code is $rc (output: $out)"
[ -z "$out" ] || fail "from mdos the batch printed '$out'"
grep -q '^OK vc=2 station=0 first=0 last=2 ' "$m/c/out.txt" || fail "the program saw: $(cat "$m/c/out.txt")"
echo ok
