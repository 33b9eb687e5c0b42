#pragma once
// `mdos --demo`: a fresh copy of the installed demo machine in the user's
// state directory, then its menu on this terminal.

#include <string>
#include <vector>

namespace tmp {

// Where the demo machine is copied to: ZELK_DEMO_DIR, else
// $XDG_STATE_HOME/zelk2-demo, else ~/.local/state/zelk2-demo.
std::string DemoRunDir();

// The installed demo machine for the mdos executable `exe`:
// <prefix>/share/zelk2/demo beside <prefix>/bin/mdos, else the one of the
// configured install prefix; "" when neither holds a machine.
std::string InstalledDemoDir(const std::string& exe);

// The consoles in use of the machine in `dir`, as --in-use lists them
// ("console 4 of station 1: Tmp4 (pid 1234)"); empty when `dir` holds no
// machine. False with
// `error` when the machine cannot be opened, so that nobody can tell.
bool LiveConsolesOf(const std::string& dir, std::vector<std::string>& live, std::string& error);

// The command that joins the demo machine in `dir` as a second station.
std::string DemoJoinCommand(const std::string& dir);

// Makes the fresh copy with the demo's set-up script and the executables
// beside `exe`; refuses a machine with live consoles. False with `error`.
bool MakeDemoMachine(const std::string& exe, const std::string& run, std::string& error);

}  // namespace tmp
