#!/usr/bin/env bash
# The demo machine as demo/setup.sh makes it: host programs linked, the
# runner's login is GUEST, the sample files' owners and passwords are set
# and hold when the command processor works on them.
set -euo pipefail
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
[ -x "$mdos" ] || { echo "FAIL: $mdos is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run=$work/demo
bash "${ZELK_SOURCE:?}/demo/setup.sh" "$run" "$mdos" "$build/src/main/zelk2"
export MDOS_MACHINE=$run
unset USERNAME GROUPNAME TEMP UTEMP MDOS_PATH

for n in editor pager ls grep df more sort zelk2 mdos; do
  [ -L "$run/c/osutils/$n" ] || fail "C:\\OSUTILS has no $n"
done
show=$("$mdos" --show)
grep -q '^Security: on' <<<"$show" || fail "security is not on: $show"
grep -q "login $(id -un) = group 1, user 1" <<<"$show" || fail "the runner is not GUEST: $show"
grep -q '^  1: consoles 4-5' <<<"$show" || fail "no terminal station 1: $show"
grep -q '^  2: consoles 6-7' <<<"$show" || fail "no terminal station 2: $show"

sec=$("$mdos" --security 'C:\OTHERS\BUDGET.TXT')
[ "$sec" = 'C:\OTHERS\BUDGET.TXT  Owner=2.7 (BRUNO OFFICE)  Rights=0440 rwd r-d r-d  Password=no' ] ||
  fail "budget: $sec"
grep -q 'Password=yes' <<<"$("$mdos" --security 'C:\DATA\SECRET.TXT')" || fail "the secret has no password"

# What the command processor makes of them.
printf '%s\r\n' '@ECHO OFF' 'PATH C:\ZELK;C:\OSUTILS' 'TYPE C:\DATA\SECRET.TXT' 'TYPE C:\DATA\SECRET.TXT;SESAME' \
  'CD C:\PRIVATE' 'CD C:\PRIVATE;SESAME' 'CD' 'CD \' 'XATTRIB C:\OTHERS\BUDGET.TXT /R=0000' \
  'XATTRIB C:\DATA\NOTES.TXT /R=0DD0' 'CALL C:\ZELK\LIST.BAT -l' 'TYPE C:\DATA\FILES.LIS | SORT -r' >"$run/c/check.bat"
out=$("$mdos" 'C:\CHECK.BAT' </dev/null | tr -d '\r')
expect() { grep -Fq -- "$1" <<<"$out" || fail "missing '$1' in:
$out"; }
expect 'Invalid password - C:\DATA\SECRET.TXT'
expect 'The secret notes: the safe code is 4711.'
expect 'Invalid password'
expect 'C:\PRIVATE'
expect 'Access denied - C:\OTHERS\BUDGET.TXT'
expect 'C:\DATA\NOTES.TXT  Owner=1.1 (GUEST DEMO)  Rights=0DD0 rwd --- ---  Password=no'
# LIST.BAT runs the host ls in the current directory (C:\).
expect 'menu.bat'
expect 'Press any key to continue . . .'
# DOS users' pipes reach the host programs: sort gets the list on its input.
sorted=$'C:\\DATA\\WELCOME.TXT\nC:\\DATA\\NOTES.TXT\nC:\\DATA\\LETTER.TXT'
[[ "$out" == *"$sorted"* ]] || fail "no reverse-sorted list in:
$out"
echo ok
