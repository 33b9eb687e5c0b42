#!/usr/bin/env bash
# Builds ZELK2 and starts the menu on a fresh copy of the demo machine in this
# terminal (at least 80 x 25).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_CXX_COMPILER=g++
if [ ! -f demo/machine.toml ]; then
  echo "The demo machine is not built yet: there is no demo/machine.toml." >&2
  exit 1
fi
run=${ZELK_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/zelk2-demo}
rm -rf "$run"
mkdir -p "$run"
cp -a demo/. "$run/"
export MDOS_MACHINE=$run
export PATH="$PWD/build:$PATH"
exec build/mdos --demo-setup "$run" MENU.BAT
