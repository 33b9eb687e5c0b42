#!/usr/bin/env bash
# Builds zelk2 and mdos and starts the menu on a fresh copy of the demo
# machine in this terminal (at least 80 x 25). Each run starts again from
# demo/: the copy lives in $ZELK_DEMO_DIR, else in the user's state
# directory. Only the two executables are built, without the tests, in
# build-demo/ (or $ZELK_DEMO_BUILD).
#
# A copy that a station is using is never replaced; instead
#   scripts/demo.sh --join [STATION]
# starts the menu on it as another station (station 1 unless named).
set -euo pipefail
cd "$(dirname "$0")/.."
join=
case ${1:-} in
  "") ;;
  --join) join=${2:-1} ;;
  *)
    echo "usage: scripts/demo.sh [--join [STATION]]" >&2
    exit 2
    ;;
esac
build=${ZELK_DEMO_BUILD:-build-demo}
case $build in
  /*) ;;
  *) build=$PWD/$build ;;
esac
mdos=$build/src/mdos-tmp/mdos
zelk2=$build/src/main/zelk2
run=${ZELK_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/zelk2-demo}

# The command that joins this demo as another station.
join_command() {
  local env=
  [ -n "${ZELK_DEMO_DIR:-}" ] && env+="ZELK_DEMO_DIR=$(printf %q "$ZELK_DEMO_DIR") "
  [ -n "${ZELK_DEMO_BUILD:-}" ] && env+="ZELK_DEMO_BUILD=$(printf %q "$ZELK_DEMO_BUILD") "
  echo "${env}bash scripts/demo.sh --join"
}

# Only what building and running zelk2 and mdos needs; a light optimisation
# without debug information keeps the build short (about a fifth less
# compile time than -O2 -g) and the menu quick.
build_programs() {
  bash scripts/setup.sh --run
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DZELK_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" --target zelk2 mdos
}

# The machine is in use while some console of it is claimed.
in_use() { [ -x "$mdos" ] && [ -f "$run/machine.toml" ] && "$mdos" --machine "$run" --in-use >/dev/null 2>&1; }

refuse() {
  echo "demo: the demo machine in $run is in use; it is left as it is." >&2
  "$mdos" --machine "$run" --in-use 2>/dev/null | sed 's/^/  /' >&2 || true
  echo "To join it as another station, run:" >&2
  echo "  $(join_command)" >&2
  exit 1
}

if [ -n "$join" ]; then
  # A station joins the machine with the build that runs it.
  [ -f "$run/machine.toml" ] || {
    echo "demo: there is no demo machine in $run to join; scripts/demo.sh makes one" >&2
    exit 1
  }
  if [ ! -x "$mdos" ] || [ ! -x "$zelk2" ]; then
    build_programs
  fi
else
  in_use && refuse
  echo "A second station joins this demo from another terminal with:"
  echo "  $(join_command)"
  build_programs
  rc=0
  bash demo/setup.sh "$run" "$mdos" "$zelk2" || rc=$?
  [ "$rc" -eq 2 ] && refuse
  [ "$rc" -eq 0 ] || exit "$rc"
fi

export MDOS_MACHINE=$run
# The environment names must match the user file, or ZELK2 refuses to start.
unset USERNAME GROUPNAME UTEMP TEMP
if [ -n "$join" ]; then
  exec "$mdos" --station "$join" 'C:\MENU.BAT'
fi
exec "$mdos" 'C:\MENU.BAT'
