# Checks of an installed ZELK2, shared by the tests in tests/ (sourced after
# scripts/e2e.sh, which gives check, $work and $checks):
#   installed_checks BINDIR     the executables of BINDIR: --version, --help,
#                               a batch file through mdos, the state format
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$ZELK_BUILD/CMakeCache.txt")

installed_checks() {
  local bin=$1 m out rc
  check "mdos --version names the version" \
    test "$("$bin/mdos" --version | head -n 1)" = "mdos (ZELK2) $version"
  check "zelk2 --version from a Linux shell" \
    test "$("$bin/zelk2" --version | head -n 1)" = "zelk2 (ZELK2) $version"
  out=$("$bin/zelk2" --help)
  rc=$?
  check "zelk2 --help from a Linux shell ends with 0" test "$rc" = 0
  check "zelk2 --help shows the parameters" grep -q '^  OCD ' <<<"$out"
  m=$work/installed-machine
  mkdir -p "$m/c/tmp"
  out=$(MDOS_MACHINE=$m "$bin/zelk2" /? 2>&1)
  rc=$?
  check "zelk2 /? from a Linux shell still ends with 84" test "$rc" = 84
  check "... with the command level message" grep -q 'TmpX level only' <<<"$out"

  # A machine of its own and a batch file run through the installed mdos.
  cat > "$m/machine.toml" <<TOML
ticks_per_second = 1000
[[drive]]
letter = "C"
path = "c"
TOML
  printf '@ECHO OFF\r\nSET GREETING=hello\r\nECHO %%GREETING%% %%1\r\nIF "%%2"=="two" ECHO second is two\r\nCD \\TMP\r\nCD\r\nEXIT 7\r\n' > "$m/c/greet.bat"
  out=$("$bin/mdos" --machine "$m" 'C:\GREET.BAT' world two </dev/null | tr -d '\r')
  rc=$?
  check "a batch file through the installed mdos" test "$out" = $'hello world\nsecond is two\nC:\\TMP'
  out=$("$bin/mdos" --machine "$m" "$m/c/greet.bat" x </dev/null >/dev/null; echo "$?")
  check "... named by its host path, ending with EXIT's code" test "$out" = 7

  # The state format: another one is refused with a message, ours is kept.
  check "the machine state records its format" grep -qx 'mdos machine state format [0-9]*' "$m/state/format"
  local own
  own=$(cat "$m/state/format")
  for case in "999 newer" "0 older"; do
    set -- $case
    echo "mdos machine state format $1" > "$m/state/format"
    out=$("$bin/mdos" --machine "$m" --show 2>&1)
    rc=$?
    check "state format $1: mdos refuses with 3" test "$rc" = 3
    check "state format $1: the message says it is $2" grep -q "format $1, $2 than format" <<<"$out"
    out=$(MDOS_MACHINE=$m "$bin/zelk2" 2>&1)
    check "state format $1: zelk2 says so too" grep -q "format $1, $2 than format" <<<"$out"
  done
  echo "$own" > "$m/state/format"
  out=$("$bin/mdos" --machine "$m" --show 2>&1)
  check "the own state format opens again" test $? = 0
}
