#!/usr/bin/env bash
# Two Linux users and one machine: the machine of the first (owner-only by
# default) keeps its state from the second, who is told which file and that
# it is a permission problem, not that a console is in use. Needs root to
# make the two users (zk14a, zk14b) and to switch to them; skipped otherwise.
set -u
build=${ZELK_BUILD:?}
mdos=$build/src/mdos-tmp/mdos
if [ "$(id -u)" -ne 0 ] || ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; then
  echo "skipped: making and switching to two Linux users needs root (and useradd, runuser)"
  exit 0
fi
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
work=$(mktemp -d)
cleanup() {
  for u in zk14a zk14b; do userdel "$u" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
for u in zk14a zk14b; do
  userdel "$u" 2> /dev/null
  useradd -M -d /nonexistent -s /bin/sh "$u" || { echo "FAIL cannot make user $u"; exit 1; }
done
chmod 755 "$work"
# The binaries must be reachable for both users.
bin=$work/bin
mkdir -p "$bin" && cp "$mdos" "$bin/mdos" && chmod 755 "$bin" "$bin/mdos"
m=$work/m
mkdir -p "$m/c/temp" && chown -R zk14a "$m"
cat > "$work/machine.toml" << TOML
[[drive]]
letter = "C"
path = "c"
kind = "fixed"
[[station]]
consoles = 2
TOML
cp "$work/machine.toml" "$m/machine.toml" && chown zk14a "$m/machine.toml"
as() { local u=$1; shift; runuser -u "$u" -- env -i PATH=/usr/bin:/bin MDOS_MACHINE="$m" "$@"; }
printf '@ECHO OFF\r\nCD TEMP\r\nECHO made > OUT.TXT\r\n' > "$m/c/t.bat" && chown zk14a "$m/c/t.bat"
check "the first user runs a batch on the machine" as zk14a "$bin/mdos" 'C:\T.BAT'
check "the batch wrote its file" test -f "$m/c/temp/out.txt"
check "the first user's machine has state files" test -n "$(ls -A "$m/state")"
unreadable=0
for f in "$m"/state/* "$m"/queues/* "$m/machine.toml"; do
  [ -e "$f" ] || continue
  as zk14b cat "$f" > /dev/null 2>&1 && { echo "     readable for the second user: $f"; unreadable=1; }
done
check "the second user can read none of the machine's files" test "$unreadable" -eq 0
find "$m" -maxdepth 2 \( -path "$m/c" -prune \) -o -perm /o=rwx -printf '     open to the world: %p %m\n'
check "nothing in the machine directory is open to the world" \
  test -z "$(find "$m" -maxdepth 2 \( -path "$m/c" -prune \) -o -perm /o=rwx -print)"
out=$(as zk14b "$bin/mdos" 'C:\T.BAT' 2>&1)
check "the second user is refused" test -n "$out"
check "with a permission message naming the file" grep -q "permission denied" <<< "$out"
not_in_use() { ! grep -q 'in use' <<< "$out"; }
check "and not told that a console is in use" not_in_use
echo "     the second user was told: $out"
# Sharing by a group: both users in it get the group's modes.
groupadd zk14g 2> /dev/null
usermod -a -G zk14g zk14a && usermod -a -G zk14g zk14b
trap 'cleanup; groupdel zk14g 2> /dev/null' EXIT
printf 'group = "zk14g"\n' | cat - "$work/machine.toml" > "$m/machine.toml"
chown zk14a "$m/machine.toml"
check "the first user opens the machine with its group" as zk14a "$bin/mdos" 'C:\T.BAT'
check "the second user now uses it too" as zk14b "$bin/mdos" 'C:\T.BAT'
find "$m/state" -type f ! -perm 0660 -printf '     not 0660: %p %m\n'
check "its state files are the group's, 0660" test -z "$(find "$m/state" -type f ! -perm 0660 -print)"
[ "$failures" -eq 0 ] && echo "all passed"
[ "$failures" -eq 0 ]
