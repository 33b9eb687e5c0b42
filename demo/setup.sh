#!/usr/bin/env bash
# Makes a runnable copy of the demo machine:
#   demo/setup.sh RUNDIR MDOS ZELK2
# RUNDIR is replaced by a fresh copy of this directory (never while a station
# uses it: then, or when that cannot be told, it is left alone and the exit
# status is 2); the host programs
# the command files call are linked into C:\OSUTILS (ZELK2 and mdos among
# them); the login of whoever runs it becomes the user GUEST (group 1,
# user 1 of USER.INF); the sample files get their owners and passwords.
set -euo pipefail
demo=$(cd "$(dirname "$0")" && pwd)
run=${1:?run directory} mdos=${2:?mdos executable} zelk2=${3:?zelk2 executable}

if [ -e "$run" ] && [ ! -f "$run/machine.toml" ] && [ -n "$(ls -A "$run")" ]; then
  echo "demo: $run is no machine directory; it is left alone" >&2
  exit 1
fi
if [ -f "$run/machine.toml" ]; then
  rc=0
  "$mdos" --machine "$run" --in-use >/dev/null 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "demo: the machine in $run is in use; it is left alone" >&2
    exit 2
  elif [ "$rc" -ne 1 ]; then
    echo "demo: cannot tell whether the machine in $run is in use; it is left alone (remove it to start anew)" >&2
    exit 2
  fi
fi
rm -rf "$run"
"$mdos" --create "$run" --from "$demo" >/dev/null
rm -f "$run/setup.sh" "$run/README.md"
mkdir -p "$run/c/temp" "$run/c/osutils" "$run/c/mdos/mailbox"

# The host programs, as C:\OSUTILS\NAME.EXE.
osu=$run/c/osutils
link() {
  local name=$1 p
  shift
  for p in "$@"; do
    if command -v "$p" >/dev/null; then
      ln -s "$(command -v "$p")" "$osu/$name"
      return
    fi
  done
  echo "demo: none of $* is installed; C:\\OSUTILS\\${name^^}.EXE is missing" >&2
}
link editor nano vi vim.tiny
link pager less more
link ls ls
link grep grep
link df df
link more more less
link sort sort
ln -s "$zelk2" "$osu/zelk2"
ln -s "$mdos" "$osu/mdos"

cat >>"$run/machine.toml" <<TOML

[[user]]
login = "$(id -un)"
user = 1
group = 1
default_rights = 0x0000
TOML

secure() { MDOS_MACHINE=$run "$mdos" --security "$@" >/dev/null; }
secure 'C:\DATA\SECRET.TXT' --password SESAME
secure 'C:\PRIVATE' --password SESAME
secure 'C:\OTHERS\BUDGET.TXT' --owner BRUNO --rights 0440
secure 'C:\OTHERS\MEMO.TXT' --owner CLERK --rights 0000
secure 'C:\ZELK\SYSTAT.BAT' --owner SYSOP --rights 0000
secure 'C:\ZELK\CLOCK.BAT' --owner CLERK --rights 0000
