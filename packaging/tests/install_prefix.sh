#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and runs what it put there:
# the executables, the man pages (linted), the manual, and mdos --demo on the
# installed demo machine in tmux.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
source "$ZELK_SOURCE/packaging/check_installed.bash"
e2e_init install
pane_has() { pane | grep -qF -- "$1"; }
# wait_long TEXT: up to 60 s (a demo set-up on a loaded machine).
wait_long() {
  for _ in $(seq 600); do
    pane_has "$1" && return 0
    sleep 0.1
  done
  return 1
}
prefix=$work/prefix
cmake --install "$ZELK_BUILD" --prefix "$prefix" >/dev/null
check "cmake --install succeeds" test $? = 0

for f in bin/zelk2 bin/mdos share/zelk2/demo/setup.sh; do
  check "$f is installed and executable" test -x "$prefix/$f"
done
for f in share/zelk2/demo/machine.toml share/zelk2/demo/c/menu.bat share/doc/zelk2/ZELK2.TXT \
         share/doc/zelk2/copyright share/man/man1/zelk2.1.gz share/man/man1/mdos.1.gz \
         share/man/man5/machine.toml.5.gz; do
  check "$f is installed" test -f "$prefix/$f"
done

whatis_line() { lexgrog "$1" >/dev/null; }
# Man pages: no warning from either checker, and a whatis line each.
for page in "$prefix"/share/man/man*/*.gz; do
  name=${page##*/}
  out=$(zcat "$page" | mandoc -T lint -W warning 2>&1)
  check "mandoc finds nothing in $name" test -z "$out"
  out=$(zcat "$page" | groff -ww -man -z 2>&1)
  check "groff -ww finds nothing in $name" test -z "$out"
  check "$name has a whatis line" whatis_line "$page"
done
mdos_page=$(zcat "$prefix/share/man/man1/mdos.1.gz" | mandoc -T ascii 2>/dev/null | col -b)
for word in --create=DIR --show --in-use --login --login-pool=N --security=FILE --demo --version 'BUILT-IN COMMANDS' XATTRIB 'BATCH LANGUAGE'; do
  check "mdos(1) tells of $word" grep -qF -- "$word" <<<"$mdos_page"
done
toml_page=$(zcat "$prefix/share/man/man5/machine.toml.5.gz" | mandoc -T ascii 2>/dev/null | col -b)
# Every key the configuration reader accepts has its entry.
keys=$(grep -o '"[a-z_]*"' "$ZELK_SOURCE/src/machine/Config.cpp" | tr -d '"' | sort -u |
  grep -vx -e fixed -e removable -e network -e true -e false)
for key in $keys; do
  check "machine.toml(5) tells of the key $key" grep -qw -- "$key" <<<"$toml_page"
done

# The manual as the viewer reads it: code page 437 (the degree sign is F8h,
# not UTF-8), CR LF on every line, lines within the 70 columns the viewer
# shows beside its line numbers.
txt=$prefix/share/doc/zelk2/ZELK2.TXT
check "the installed manual is the demo machine's" cmp -s "$txt" "$ZELK_SOURCE/demo/c/zelk/zelk2.txt"
check "every line of ZELK2.TXT ends with CR LF" test "$(grep -c $'\r$' "$txt")" = "$(wc -l < "$txt")"
check "ZELK2.TXT is code page 437" bash -c "LC_ALL=C grep -q \$'\\xf8' '$txt' && ! LC_ALL=C grep -q \$'\\xc2\\xb0' '$txt'"
check "ZELK2.TXT lines fit the viewer with line numbers" test "$(tr -d '\r' < "$txt" | awk 'length > 70' | wc -l)" = 0
for word in BEGINPARAMS ENDPARAMS BEGINHELP '-CD' 'AUX<console>.BAT' F7WILD CMDPATH 'Shift+F7' 'Ctrl+F9'; do
  check "ZELK2.TXT explains $word" grep -qF -- "$word" "$txt"
done

installed_checks "$prefix/bin"

# mdos --demo: a fresh demo machine from the installed copy and its menu; a
# second --demo keeps the machine while a console of it lives, a third one
# after the menu ended makes it afresh.
export XDG_STATE_HOME=$work/state
unset ZELK_DEMO_DIR
demo=$XDG_STATE_HOME/zelk2-demo
runs=0
start_demo() {
  # Each run on a server of its own: a server that is ending may take no
  # new session.
  if ((runs++)); then
    tmux -L "$sock" kill-server 2>/dev/null
    sock=$sock-$runs
  fi
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
    "env -u USERNAME -u GROUPNAME TERM=xterm-256color XDG_STATE_HOME=$XDG_STATE_HOME $prefix/bin/mdos --demo; echo DEMO-ENDED-\$?; sleep 60"
  wait_long "*.BAT commands"
}
start_demo
check "mdos --demo shows the menu of the demo machine" pane_has "WELCOME"
check "the demo machine lies in the state directory" grep -q ZELKDEMO "$demo/machine.toml"
check "its command processor runs the installed zelk2" test "$(readlink "$demo/c/osutils/zelk2")" = "$prefix/bin/zelk2"
touch "$demo/c/marker"
out=$("$prefix/bin/mdos" --demo </dev/null 2>&1)
rc=$?
check "a second mdos --demo refuses while a console of the demo is in use" test "$rc" = 1
check "... naming the console in use" grep -q "is in use (console 0 of station 0: Tmp0 (pid" <<<"$out"
check "... and the command that joins it" grep -q -- "--machine '$demo' --station 1 'C:.MENU.BAT'" <<<"$out"
check "... and leaves the machine as it is" test -f "$demo/c/marker"
keys M-x
wait_long "DEMO-ENDED-0"
check "Alt+X ends the demo's menu loop with 0" pane_has "DEMO-ENDED-0"
check "mdos --demo printed the join command" pane_has "--station 1 'C:\\MENU.BA"
start_demo
check "mdos --demo after the menu ended shows the menu again" pane_has "WELCOME"
check "... on a fresh copy" test ! -e "$demo/c/marker"
keys M-x
wait_long "DEMO-ENDED-0"
e2e_summary
