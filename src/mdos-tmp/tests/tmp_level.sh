#!/usr/bin/env bash
# The menu program, and the OS layer's start-up probe that starts like it,
# refuse to run from a plain shell with exit code 84 and their message, and
# get past that check when mdos starts them: the probe then sees the console
# mdos claimed, the menu program shows its usage for /H (exit code 5).
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
probe=$build/src/mdos/mdos_osprobe
zelk2=$build/src/main/zelk2
for p in "$mdos" "$probe" "$zelk2"; do
  [ -x "$p" ] || { echo "FAIL: $p is not built"; exit 1; }
done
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

[[station]]
consoles = 2
TOML
ln -s "$probe" "$m/c/bin/osprobe"
ln -s "$zelk2" "$m/c/bin/zelk2"
export MDOS_MACHINE=$m TEMP='C:\TEMP' CONSOLE=1
unset MDOS_PATH

fail() { echo "FAIL: $*"; exit 1; }

# From a plain shell.
for p in "$probe" "$zelk2"; do
  set +e
  out=$("$p" </dev/null)
  rc=$?
  set -e
  [ "$rc" = 84 ] || fail "$p from a shell: exit code $rc, not 84 (output: $out)"
  [ "$out" = $'ZELK2 ERROR: May be invoked from TmpX level only!\r' ] || fail "$p from a shell: output '$out'"
done

# From mdos, on console 2.
printf '@ECHO OFF\r\nC:\\BIN\\OSPROBE > C:\\OUT.TXT\r\nIF ERRORLEVEL 1 ECHO refused\r\n' >"$m/c/run.bat"
set +e
out=$("$mdos" --vc 2 'C:\RUN.BAT' </dev/null)
rc=$?
set -e
[ "$rc" = 0 ] || fail "from mdos the exit code is $rc (output: $out)"
[ -z "$out" ] || fail "from mdos the batch printed '$out'"
grep -q '^OK vc=2 station=0 first=0 last=2 ' "$m/c/out.txt" || fail "the program saw: $(cat "$m/c/out.txt")"

# A terminal station: its first free console.
"$mdos" --station 1 'C:\RUN.BAT' </dev/null >/dev/null
grep -q '^OK vc=3 station=1 first=3 last=4 ' "$m/c/out.txt" || fail "on station 1 the program saw: $(cat "$m/c/out.txt")"

# A console held by a live command processor is not given twice.
mkfifo "$work/hold"
"$mdos" --vc 4 <"$work/hold" >/dev/null &
holder=$!
exec 3>"$work/hold"
for ((i = 0; i < 100; i++)); do
  "$mdos" --show | grep -q '^    VC 4: Tmp4 ' && break
  sleep 0.05
done
set +e
err=$("$mdos" --vc 4 'C:\RUN.BAT' </dev/null 2>&1)
rc=$?
set -e
exec 3>&-
wait "$holder"
[ "$rc" = 3 ] || fail "a second claim of console 4 ended with $rc ($err)"
grep -q 'console 4 is in use' <<<"$err" || fail "a second claim of console 4 said: $err"

# The menu program from mdos: past the check, it shows its usage.
printf '@ECHO OFF\r\nC:\\BIN\\ZELK2 /H > C:\\USAGE.TXT\r\nIF ERRORLEVEL 84 IF NOT ERRORLEVEL 85 ECHO refused\r\n' >"$m/c/menu.bat"
set +e
out=$("$mdos" 'C:\MENU.BAT' </dev/null)
rc=$?
set -e
[ "$rc" = 5 ] || fail "zelk2 /H from mdos: exit code $rc, not 5 (output: $out)"
[ -z "$out" ] || fail "zelk2 /H from mdos: the batch printed '$out'"
grep -q 'To be invoked by special MENU.BAT command' "$m/c/usage.txt" || fail "zelk2 /H printed: $(cat -v "$m/c/usage.txt")"
echo ok
