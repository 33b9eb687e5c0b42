/*
 * Finds the installed demo machine and has its setup.sh build a copy in the run directory.
 * MakeDemoMachine checks everything first (demo present, zelk2 executable, no live console in the
 * old copy) and starts the script only then, so a refusal leaves the old copy untouched. A
 * directory counts as a machine when it holds a machine.toml file.
 */
#include "mdos-tmp/Demo.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/Machine.h"
#include "mdos-tmp/Admin.h"

#ifndef ZELK_DATADIR
#define ZELK_DATADIR "/usr/share"
#endif

namespace tmp {

namespace fs = std::filesystem;

namespace {

bool HoldsMachine(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "machine.toml", ec);
}

// Runs a program with its arguments and waits for it; its exit code, or -1.
int RunAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> cargv;
  // The pointers borrow from argv, which outlives the call; execvp needs the closing null.
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child that could not start the program exits with 127 and one ended by a signal gives -1, so
  // both count as failures for a caller that tests for 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string DemoRunDir() {
  // A variable that is set but empty counts as unset. Without HOME the path is relative to the
  // current directory.
  if (const char* d = std::getenv("ZELK_DEMO_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/zelk2-demo";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/zelk2-demo";
}

std::string InstalledDemoDir(const std::string& exe) {
  std::error_code ec;
  // Two steps up from the executable: /opt/z/bin/mdos looks in /opt/z/share/zelk2/demo.
  fs::path beside = fs::path(exe).parent_path().parent_path() / "share" / "zelk2" / "demo";
  if (HoldsMachine(beside)) return fs::weakly_canonical(beside, ec).string();
  fs::path configured = fs::path(ZELK_DATADIR) / "zelk2" / "demo";
  if (HoldsMachine(configured)) return configured.string();
  return "";
}

bool LiveConsolesOf(const std::string& dir, std::vector<std::string>& live, std::string& error) {
  live.clear();
  // No machine there means no consoles, which lets the very first set-up go ahead.
  if (!HoldsMachine(dir)) return true;
  machine::TConfigError err;
  if (!machine::OpenMachine(dir, err)) {
    error = err.Text();
    return false;
  }
  // ConsolesInUse takes no directory, so the machine has to be opened before this; it gives one
  // console per line.
  std::istringstream lines(ConsolesInUse());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) live.push_back(line);
  return true;
}

std::string DemoJoinCommand(const std::string& dir) {
  // The names in the environment must be the user file's, or the menu
  // refuses to start; the demo's come from it.
  return "env -u USERNAME -u GROUPNAME mdos --machine '" + dir + "' --station 1 'C:\\MENU.BAT'";
}

bool MakeDemoMachine(const std::string& exe, const std::string& run, std::string& error) {
  std::string demo = InstalledDemoDir(exe);
  if (demo.empty()) {
    error = "the demo machine is not installed (share/zelk2/demo beside " + exe + ")";
    return false;
  }
  std::string zelk2 = (fs::path(exe).parent_path() / "zelk2").string();
  if (::access(zelk2.c_str(), X_OK) != 0) {
    error = "zelk2 is not installed beside " + exe;
    return false;
  }
  std::vector<std::string> live;
  // Not being able to tell whether consoles are live stops the set-up just as live ones do.
  if (!LiveConsolesOf(run, live, error)) {
    error = "the demo machine " + run + " is left as it is: " + error;
    return false;
  }
  if (!live.empty()) {
    std::string list;
    for (const auto& l : live) list += (list.empty() ? "" : "; ") + l;
    error = "the demo machine " + run + " is in use (" + list +
            "); it is left as it is. Join it from another terminal with\n  " + DemoJoinCommand(run);
    return false;
  }
  // Each path is an argument of its own, with no shell command line to split it, so spaces in them
  // do no harm.
  if (RunAndWait({"bash", demo + "/setup.sh", run, exe, zelk2}) != 0) {
    error = "the set-up of the demo machine in " + run + " failed";
    return false;
  }
  return true;
}

}  // namespace tmp
