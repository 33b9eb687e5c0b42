#!/usr/bin/env bash
# Installs the Debian packages ZELK2 needs; installs only what is missing and
# uses sudo when not run as root.
#   scripts/setup.sh --run   what building zelk2 and mdos and running the
#                            demo needs
#   scripts/setup.sh         that, and what the tests need (GoogleTest,
#                            Google Benchmark, clang with its sanitizer and
#                            fuzzer run-time, tmux, the man page and package
#                            checkers)
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev ncurses-term libtomlplusplus-dev libcrypt-dev
  nano less
)
test_packages=(
  build-essential clang
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux attr mandoc lintian dpkg-dev file
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""

# install PACKAGE...: the missing ones of them.
install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

install "${run_packages[@]}"
[ "${1:-}" = "--run" ] && exit 0

install "${test_packages[@]}"
# The sanitizer and fuzzer run-time of the clang that is installed now.
major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
if [ -z "$major" ]; then
  echo "setup: cannot tell the version of clang" >&2
  exit 1
fi
install "libclang-rt-$major-dev"
