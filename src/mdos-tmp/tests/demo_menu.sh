#!/usr/bin/env bash
# The demo machine's menu loop, with a stand-in for the menu program that
# ends with scripted exit codes: 0 runs the auxiliary batch it wrote and
# starts it again, 1 ends the loop (mdos ends with 0), any other code ends
# the loop with that code and never runs the auxiliary batch; a stale
# auxiliary batch from an earlier run is never run.
set -euo pipefail
mdos=${ZELK_BUILD:?}/src/mdos-tmp/mdos
demo=${ZELK_SOURCE:?}/demo
[ -x "$mdos" ] || { echo "FAIL: $mdos is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# setup: a fresh copy of the demo with the stand-in as C:\OSUTILS\ZELK2.EXE,
# which answers each start with the next code of $CODES and, for code 0 or
# 84, first writes an auxiliary batch that echoes the run number.
setup() {
  rm -rf "$work/m"
  "$mdos" --create "$work/m" --from "$demo" >/dev/null
  mkdir -p "$work/m/c/osutils" "$work/m/c/temp"
  cat >"$work/m/c/osutils/zelk2" <<'SH'
#!/bin/sh
n=$(($(cat "$STANDIN_RUNS" 2>/dev/null || echo 0) + 1))
echo "$n" >"$STANDIN_RUNS"
code=$(echo "$STANDIN_CODES" | cut -d, -f"$n")
echo "menu run $n ends with $code"
if [ "$code" = 0 ] || [ "$code" = 84 ]; then
  printf 'REM Auxiliary .BAT file\r\nSET OLDCD=C:\\RUN%s\r\nECHO aux of run %s in %%OLDCD%%\r\n\032' "$n" "$n" >"$STANDIN_AUX"
fi
exit "$code"
SH
  chmod +x "$work/m/c/osutils/zelk2"
  # Security stays off here: the login of whoever runs the test is no user.
  sed -i 's/^enabled = true/enabled = false/' "$work/m/machine.toml"
  rm -f "$work/runs"
}

# run CODES VC: runs C:\MENU.BAT on console VC; sets $out and $rc.
run() {
  set +e
  out=$(env MDOS_MACHINE="$work/m" STANDIN_RUNS="$work/runs" STANDIN_CODES="$1" \
    STANDIN_AUX="$work/m/c/temp/aux$2.bat" "$mdos" --vc "$2" 'C:\MENU.BAT' </dev/null | tr -d '\r')
  rc=$?
  set -e
}

setup
run 0,0,1 1
[ "$rc" = 0 ] || fail "0,0,1: mdos ended with $rc"
[ "$out" = $'menu run 1 ends with 0\naux of run 1 in C:\\RUN1\nmenu run 2 ends with 0\naux of run 2 in C:\\RUN2\nmenu run 3 ends with 1' ] ||
  fail "0,0,1: the loop showed: $out"

setup
run 0,84 2
[ "$rc" = 84 ] || fail "0,84: mdos ended with $rc"
[ "$out" = $'menu run 1 ends with 0\naux of run 1 in C:\\RUN1\nmenu run 2 ends with 84' ] || fail "0,84: the loop showed: $out"

# A stale auxiliary batch of console 3 and a menu run that ends with 0
# without writing one: nothing is run, the loop ends.
setup
printf 'ECHO stale aux\r\n' >"$work/m/c/temp/aux3.bat"
sed -i 's/\[ "$code" = 0 \] || //' "$work/m/c/osutils/zelk2"
run 0 3
[ "$out" = 'menu run 1 ends with 0' ] || fail "stale: the loop showed: $out"
[ "$rc" = 0 ] || fail "stale: mdos ended with $rc"

# Without the menu program the loop says so and ends with 1.
setup
rm "$work/m/c/osutils/zelk2"
run 0 1
[ "$rc" = 1 ] || fail "missing: mdos ended with $rc"
grep -q 'ZELK2 is not in C:\\OSUTILS' <<<"$out" || fail "missing: the loop showed: $out"
echo ok
