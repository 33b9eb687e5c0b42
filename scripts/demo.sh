#!/usr/bin/env bash
# Builds ZELK2 and starts the menu on a fresh copy of the demo machine in this
# terminal (at least 80 x 25). Each run starts again from demo/: the copy
# lives in $ZELK_DEMO_DIR, else in the user's state directory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZELK_DEMO_BUILD:-build}
bash scripts/setup.sh
bash scripts/build.sh "$build" -DCMAKE_CXX_COMPILER=g++
mdos=$PWD/$build/src/mdos-tmp/mdos
zelk2=$PWD/$build/src/main/zelk2

run=${ZELK_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/zelk2-demo}
bash demo/setup.sh "$run" "$mdos" "$zelk2"

export MDOS_MACHINE=$run
# The environment names must match the user file, or ZELK2 refuses to start.
unset USERNAME GROUPNAME UTEMP TEMP
exec "$mdos" 'C:\MENU.BAT'
