#!/usr/bin/env bash
# System calls per directory entry when the file selection dialog reads a
# directory of 10 000 files with file security on, as a freshly started
# program does: the difference of two `strace -c -f` counts (the set-up
# alone, then the set-up and one reading), divided by the 10 000 entries,
# per call name.
#   ZELK_BUILD=build bash src/files/bench/dialog_syscalls.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${ZELK_BUILD:-$root/build}
bench=$build/src/files/bench_files_DialogBench
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {  # strace -c table of DIALOG_SCANS=$1 -> "name calls" lines
  DIALOG_SCANS=$1 strace -f -c -o "$work/c$1" "$bench" >/dev/null
  awk 'NR > 2 && $NF != "total" && $4 ~ /^[0-9]+$/ {print $NF, $4}' "$work/c$1" | sort -k1,1
}
count 0 >"$work/a"
count 1 >"$work/b"
join -a2 -e 0 -o 0,1.2,2.2 "$work/a" "$work/b" |
  awk '{d = ($3 - $2) / 10000; if (d >= 0.01) {printf "%-16s %6.2f\n", $1, d; t += d}} END {printf "%-16s %6.2f\n", "total", t}'
