#!/usr/bin/env bash
# Builds ZELK2 and starts the menu on a fresh copy of the demo machine in this
# terminal (at least 80 x 25). Each run starts again from demo/: the copy
# lives in $ZELK_DEMO_DIR, else in the user's state directory.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${ZELK_DEMO_BUILD:-build}
bash scripts/setup.sh
bash scripts/build.sh "$build" -DCMAKE_CXX_COMPILER=g++
mdos=$src/$build/src/mdos-tmp/mdos
zelk2=$src/$build/src/main/zelk2

run=${ZELK_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/zelk2-demo}
rm -rf "$run"
"$mdos" --create "$run" --from demo >/dev/null
mkdir -p "$run/c/temp" "$run/c/osutils" "$run/c/mdos/mailbox"

# The host programs the command files call, as C:\OSUTILS\NAME.EXE.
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
ln -s "$zelk2" "$osu/zelk2"
ln -s "$mdos" "$osu/mdos"

# Whoever runs the demo logs in as GUEST (group 1, user 1 of USER.INF).
cat >>"$run/machine.toml" <<TOML

[[user]]
login = "$(id -un)"
user = 1
group = 1
default_rights = 0x0000
TOML

export MDOS_MACHINE=$run
# The environment names must match the user file, or ZELK2 refuses to start.
unset USERNAME GROUPNAME UTEMP TEMP
secure() { "$mdos" --security "$@" >/dev/null; }
secure 'C:\DATA\SECRET.TXT' --password SESAME
secure 'C:\PRIVATE' --password SESAME
secure 'C:\OTHERS\BUDGET.TXT' --owner BRUNO --rights 0440
secure 'C:\OTHERS\MEMO.TXT' --owner CLERK --rights 0000
secure 'C:\ZELK\SYSTAT.BAT' --owner SYSOP --rights 0000
secure 'C:\ZELK\CLOCK.BAT' --owner CLERK --rights 0000

exec "$mdos" 'C:\MENU.BAT'
