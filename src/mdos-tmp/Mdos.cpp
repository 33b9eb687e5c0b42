// mdos: the machine's console command processor ("Tmp") and admin tool.
//
//   mdos [--machine DIR] [--station N] [--vc N] [BATCHFILE [ARGS...]]
//   mdos --login                          (also as a login shell)
//   mdos [--machine DIR] --create DIR [--from MACHINEDIR] [--login-pool N]
//   mdos [--machine DIR] --show
//   mdos [--machine DIR] --in-use
//   mdos [--machine DIR] --security FILE [--owner G.U|NAME] [--rights HEX]
//                                        [--password TEXT | --no-password]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/dos/Dos.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"
#include "mdos-tmp/Admin.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/Lifecycle.h"
#include "mdos-tmp/Login.h"
#include "mdos-tmp/Session.h"

namespace {

void Usage(std::FILE* f) {
  std::fputs(
      "Usage: mdos [--machine DIR] [--station N] [--vc N] [BATCHFILE [ARGS...]]\n"
      "         runs the command processor of a virtual console: the batch file, or a prompt\n"
      "       mdos [--machine DIR] --login\n"
      "         a host login as a station of the host's shared machine: the user's identity,\n"
      "         a station of the login pool, the menu batch (also started as a login shell)\n"
      "       mdos [--machine DIR] --create DIR [--from MACHINEDIR] [--login-pool N]\n"
      "         makes a machine directory with the defaults or as a copy of another,\n"
      "         with a pool of N stations for host logins\n"
      "       mdos [--machine DIR] --show\n"
      "         shows drives, stations, consoles and their processes, printers, ports, queues\n"
      "       mdos [--machine DIR] --in-use\n"
      "         lists the consoles in use; exit status 0 when there is one, 1 when none\n"
      "       mdos [--machine DIR] --security FILE [--owner G.U|NAME] [--rights HEX]\n"
      "                                         [--password TEXT | --no-password]\n"
      "         shows and sets a file's owner, rights word and password\n"
      "The machine directory is --machine, else MDOS_MACHINE, else the default one.\n",
      f);
}

bool ParseInt(const char* s, int& v) {
  char* end = nullptr;
  long n = std::strtol(s, &end, 10);
  if (!s[0] || *end || n < 0 || n > 255) return false;
  v = static_cast<int>(n);
  return true;
}

bool OpenTheMachine() {
  machine::TConfigError err;
  if (!machine::OpenDefaultMachine(err)) {
    std::fprintf(stderr, "mdos: %s\n", err.Text().c_str());
    return false;
  }
  return true;
}

int RunProcessor(int station, int vc, const std::vector<std::string>& rest) {
  // Everything the console starts ends with it: a guard process outlives
  // this one to see to that.
  const pid_t guard = tmp::StartConsoleGuard();
  if (!OpenTheMachine()) return 3;
  // Without a choice: the first free console of the main station.
  if (station < 0 && vc < 0) station = 0;
  std::uint8_t claimed = 0;
  std::uint16_t rc = machine::ClaimConsole(station, vc, claimed, "", guard);
  if (rc != 0) {
    if (!machine::MachineAccessProblem().empty())
      std::fprintf(stderr, "mdos: %s\n", machine::MachineAccessProblem().c_str());
    else if (rc == 10)
      std::fprintf(stderr, "mdos: every console of station %d is in use\n", station);
    else if (rc == 5)
      std::fprintf(stderr, "mdos: console %d is in use\n", vc);
    else
      std::fprintf(stderr, "mdos: no such console%s%s\n",
                   station >= 0 ? (" on station " + std::to_string(station)).c_str() : "",
                   vc >= 0 ? (": " + std::to_string(vc)).c_str() : "");
    return 3;
  }
  int code = tmp::RunConsoleSession(claimed, rest);
  machine::ReleaseConsole(claimed);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Started as a login shell ("-mdos"): the login is the only thing it does;
  // a command passed to the shell (ssh host command) is refused.
  if (argc > 0 && argv[0] && argv[0][0] == '-') return tmp::RunLogin();
  if (argc > 1 && std::strcmp(argv[1], "-c") == 0) {
    std::fprintf(stderr, "mdos: a login station runs its menu, not commands\n");
    return 1;
  }
  int station = -1, vc = -1;  // -1: not chosen
  int loginPool = -1;
  std::vector<std::string> rest;
  std::string action, actionArg, from;
  tmp::TSecurityChange change;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (!rest.empty()) {
      rest.push_back(a);
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--machine" && hasValue) {
      setenv("MDOS_MACHINE", argv[++i], 1);
    } else if (a == "--station" && hasValue) {
      if (!ParseInt(argv[++i], station)) {
        std::fprintf(stderr, "mdos: bad station number %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--vc" && hasValue) {
      if (!ParseInt(argv[++i], vc)) {
        std::fprintf(stderr, "mdos: bad console number %s\n", argv[i]);
        return 2;
      }
    } else if ((a == "--create" || a == "--security") && hasValue) {
      action = a;
      actionArg = argv[++i];
    } else if (a == "--login-pool" && hasValue) {
      if (!ParseInt(argv[++i], loginPool) || loginPool < 1) {
        std::fprintf(stderr, "mdos: bad login pool size %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--show" || a == "--in-use" || a == "--login") {
      action = a;
    } else if (a == "--from" && hasValue) {
      from = argv[++i];
    } else if (a == "--owner" && hasValue) {
      change.owner = argv[++i];
    } else if (a == "--rights" && hasValue) {
      char* end = nullptr;
      unsigned long v = std::strtoul(argv[++i], &end, 16);
      if (!argv[i][0] || *end || v > 0xFFFF) {
        std::fprintf(stderr, "mdos: bad rights word %s (four hex digits)\n", argv[i]);
        return 2;
      }
      change.rights = static_cast<std::uint16_t>(v);
    } else if (a == "--password" && hasValue) {
      change.password = argv[++i];
    } else if (a == "--no-password") {
      change.password = std::string();
    } else if (a.starts_with("--")) {
      std::fprintf(stderr, "mdos: unknown or incomplete option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else {
      rest.push_back(a);
    }
  }
  if (action == "--create") {
    std::string error;
    if (!tmp::CreateMachine(actionArg, from, error) ||
        (loginPool > 0 && !tmp::AddLoginPool(actionArg, static_cast<unsigned>(loginPool), error))) {
      std::fprintf(stderr, "mdos: %s\n", error.c_str());
      return 1;
    }
    std::printf("Machine directory %s created.\n", actionArg.c_str());
    return 0;
  }
  if (action == "--login") return tmp::RunLogin();
  if (action == "--show") {
    if (!OpenTheMachine()) return 3;
    std::fputs(tmp::MachineDump().c_str(), stdout);
    return 0;
  }
  if (action == "--in-use") {
    if (!OpenTheMachine()) return 3;
    std::string text = tmp::ConsolesInUse();
    std::fputs(text.c_str(), stdout);
    return text.empty() ? 1 : 0;
  }
  if (action == "--security") {
    if (!OpenTheMachine()) return 3;
    std::string text;
    bool ok = tmp::AdminSecurity(actionArg, change, text);
    std::fprintf(ok ? stdout : stderr, ok ? "%s\n" : "mdos: %s\n", text.c_str());
    return ok ? 0 : 1;
  }
  return RunProcessor(station, vc, rest);
}
