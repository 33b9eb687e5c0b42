#!/usr/bin/env bash
# The command line of mdos, read the GNU way: options up to the batch file,
# its parameters after it, faults named with exit code 2.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
e2e_machine 10000
printf '@ECHO OFF\r\nECHO [%%1] [%%2] [%%3]\r\n' > "$work/c/args.bat"

# CODE|OUTPUT PART|ARGUMENTS (as a shell would read them): one command line
# and what it must give.
cases=(
  "0|Usage: mdos [OPTION]...|--help"
  "0|Usage: mdos [OPTION]...|-h"
  "0|mdos (ZELK2) |--version"
  "0|machine state format |-V"
  "2|unrecognized option '--bogus'|--bogus"
  "2|Try 'mdos --help'|--bogus"
  "2|requires an argument|--station"
  "2|bad station number abc|--station=abc"
  "2|bad console number 300|--vc 300"
  "2|bad rights word 12345|--security X --rights 12345"
  "2|--show and --demo exclude each other|--show --demo"
  "2|--from belongs to --create|--from $work"
  "2|belong to --security|--show --owner 1.1"
  "2|--show takes no batch file (C:\\ARGS.BAT)|--show 'C:\\ARGS.BAT'"
  "0|Machine 1 \"ZELKHOST\" in $work|--machine=$work --show"
  "0|Machine 1 \"ZELKHOST\" in $work|-m $work --show"
  "0|[--show] [-x] [--help]|--machine $work 'C:\\ARGS.BAT' --show -x --help"
  "0|[\"A B\"] [] []|--machine $work -- 'C:\\ARGS.BAT' 'A B'"
)
for c in "${cases[@]}"; do
  IFS='|' read -r code part args <<<"$c"
  eval "set -- $args"
  out=$(MDOS_MACHINE=$work "$mdos" "$@" </dev/null 2>&1 | tr -d '\r'; echo "rc=${PIPESTATUS[0]}")
  check "mdos $args: exit code $code" grep -qx "rc=$code" <<<"$out"
  check "mdos $args: says $part" grep -qF -- "$part" <<<"$out"
done
e2e_summary
