// mdos: the machine's console command processor ("Tmp") and admin tool.
//
//   mdos [--machine DIR] [--station N] [--vc N] [BATCHFILE [ARGS...]]
//   mdos --login                          (also as a login shell)
//   mdos [--machine DIR] --create DIR [--from MACHINEDIR] [--login-pool N]
//   mdos [--machine DIR] --show
//   mdos [--machine DIR] --in-use
//   mdos [--machine DIR] --security FILE [--owner G.U|NAME] [--rights HEX]
//                                        [--password TEXT | --no-password]
//   mdos --demo
//   mdos --help | --version
// Options are read the GNU way up to the batch file; what follows it is the
// batch file's own parameters.
#include <getopt.h>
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
#include "machine/system/Security.h"
#include "mdos-tmp/Admin.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/Demo.h"
#include "mdos-tmp/Lifecycle.h"
#include "mdos-tmp/Login.h"
#include "mdos-tmp/Session.h"

namespace {

// Turns the command line into one job: help, version, a host login, an admin subcommand, or a
// command processor on a claimed console. main reads options into local variables, and only after
// the whole line is read does it check which options belong together, so their order does not
// matter. The chosen machine directory travels through the MDOS_MACHINE environment variable,
// which must be set before OpenTheMachine runs. A console run goes through RunProcessor, which
// opens the machine, claims a console, runs the session and gives the console back. Failures are
// reported on stderr where they are found, and the exit status tells a bad command line (2) from
// an unavailable machine or console (3).
void Usage(std::FILE* f) {
  std::fputs(
      "Usage: mdos [OPTION]... [BATCHFILE [PARAMETER]...]\n"
      "Runs the command processor of a virtual console of an mdos machine: the batch\n"
      "file (a DOS path, or a host path on one of the machine's drives), or a C>\n"
      "prompt until EXIT. Options stop at the batch file; the rest is its parameters.\n"
      "\n"
      "  -m, --machine=DIR      the machine directory (else MDOS_MACHINE, else the\n"
      "                         default one in the user's state directory)\n"
      "      --station=N        claim the first free console of station N (default 0)\n"
      "      --vc=N             claim virtual console N\n"
      "      --login            a host login as a station of the host's shared\n"
      "                         machine: the user's identity, a station of the login\n"
      "                         pool, the menu batch (also started as a login shell)\n"
      "      --demo             make a fresh copy of the demo machine in the state\n"
      "                         directory (ZELK_DEMO_DIR chooses another place) and\n"
      "                         start its menu; a demo with live consoles is kept\n"
      "\n"
      "Admin subcommands:\n"
      "      --create=DIR [--from=MACHINEDIR] [--login-pool=N]\n"
      "                         make a machine directory with the defaults, or as a\n"
      "                         copy of another machine, with a pool of N stations\n"
      "                         for host logins\n"
      "      --show             show drives, stations, consoles and their processes,\n"
      "                         printers, ports, queues and security\n"
      "      --in-use           list the consoles in use; exit status 0 when there is\n"
      "                         one, 1 when none\n"
      "      --security=FILE [--owner=G.U|NAME] [--rights=HEX]\n"
      "                      [--password=TEXT | --no-password]\n"
      "                         show and set a file's owner, rights word and password\n"
      "\n"
      "  -h, --help             show this help and end\n"
      "  -V, --version          show the version and the machine state format\n"
      "\n"
      "Exit status: the batch file's error level (or EXIT's code); 1 when the batch\n"
      "file cannot be run or an admin subcommand fails; 2 for a bad command line;\n"
      "3 when the machine cannot be opened or no console is free.\n"
      "The batch language, the built-in commands and machine.toml: mdos(1),\n"
      "machine.toml(5); the menu program: zelk2(1) and ZELK2.TXT.\n",
      f);
}

void Version() {
  std::printf("mdos (ZELK2) %s\nmachine state format %u\n", ZELK_VERSION, machine::kStateFormat);
}

// Gives back the exit status, so that a caller can report and leave in one return statement. An
// empty message prints just the hint, for faults that getopt_long has already named.
int BadCommandLine(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "mdos: %s\n", message.c_str());
  std::fputs("Try 'mdos --help' for more information.\n", stderr);
  return 2;
}

// Accepts a whole decimal number from 0 to 255 and leaves v alone on failure, so an unset -1 stays
// -1. The s[0] test catches the empty string, where strtol stops at the terminator and looks
// successful; *end catches trailing text such as "12x". A number too big for long comes back
// clamped and fails the range test.
bool ParseInt(const char* s, int& v) {
  char* end = nullptr;
  long n = std::strtol(s, &end, 10);
  if (!s[0] || *end || n < 0 || n > 255) return false;
  v = static_cast<int>(n);
  return true;
}

// Takes no directory, because --machine and --demo have already put theirs into MDOS_MACHINE. The
// reason for a failure is printed here, so callers just return 3.
bool OpenTheMachine() {
  machine::TConfigError err;
  if (!machine::OpenDefaultMachine(err)) {
    std::fprintf(stderr, "mdos: %s\n", err.Text().c_str());
    return false;
  }
  return true;
}

// Negative station or vc means "not chosen". Returns 3 when no console could be had; otherwise it
// leaves through LeaveConsole with the session's code. No return statement follows that call, so
// the function relies on it not coming back.
int RunProcessor(int station, int vc, const std::vector<std::string>& rest) {
  // Everything the console starts ends with it: a guard process outlives
  // this one to see to that.
  const pid_t guard = tmp::StartConsoleGuard();
  if (!OpenTheMachine()) return 3;
  // Without a choice: the first free console of the main station.
  if (station < 0 && vc < 0) station = 0;
  std::uint8_t claimed = 0;
  // The guard's process id goes along with the claim, which is why the guard has to be started
  // first.
  std::uint16_t rc = machine::ClaimConsole(station, vc, claimed, "", guard);
  if (rc != 0) {
    // A problem with access to the machine explains the failure better than the code does, so it
    // is asked for before rc is looked at. In the last branch the message names just what was
    // chosen: --vc 9 alone leaves station at -1 and gives "no such console: 9", while --station 1
    // --vc 9 gives "no such console on station 1: 9".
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
  // These are warnings, one for each such drive, and the session starts all the same.
  for (char letter : machine::DrivesWithoutFileSecurity())
    std::fprintf(stderr,
                 "mdos: drive %c: keeps no extended attributes on its host file system: its files cannot hold "
                 "file security (owners, rights and passwords); they get the defaults of their host modes\n",
                 letter);
  // The session leaves the console claimed, so it is released here, after the exit code has been
  // saved and before the process leaves.
  int code = tmp::RunConsoleSession(claimed, rest);
  machine::ReleaseConsole(claimed);
  tmp::LeaveConsole(code);
}

}  // namespace

namespace {

// The long options; those without a short letter are numbered from 256.
enum : int {
  // Options with a short letter use that character as their value, so -m and --machine arrive at
  // the same case in main.
  kOptMachine = 'm',
  kOptHelp = 'h',
  kOptVersion = 'V',
  // getopt_long returns short options, and '?' for a fault, as character codes. Starting above 255
  // keeps the long-only options from colliding with them.
  kOptStation = 256,
  kOptVc,
  kOptCreate,
  kOptFrom,
  kOptShow,
  kOptInUse,
  kOptSecurity,
  kOptOwner,
  kOptRights,
  kOptPassword,
  kOptNoPassword,
  kOptDemo,
  kOptLogin,
  kOptLoginPool,
};

// The null flag pointer in each row makes getopt_long return the last column as the option's
// value. The row of zeros ends the table and must stay last.
const option kOptions[] = {
    {"machine", required_argument, nullptr, kOptMachine},
    {"station", required_argument, nullptr, kOptStation},
    {"vc", required_argument, nullptr, kOptVc},
    {"create", required_argument, nullptr, kOptCreate},
    {"from", required_argument, nullptr, kOptFrom},
    {"show", no_argument, nullptr, kOptShow},
    {"in-use", no_argument, nullptr, kOptInUse},
    {"security", required_argument, nullptr, kOptSecurity},
    {"owner", required_argument, nullptr, kOptOwner},
    {"rights", required_argument, nullptr, kOptRights},
    {"password", required_argument, nullptr, kOptPassword},
    {"no-password", no_argument, nullptr, kOptNoPassword},
    {"demo", no_argument, nullptr, kOptDemo},
    {"login", no_argument, nullptr, kOptLogin},
    {"login-pool", required_argument, nullptr, kOptLoginPool},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

// The link gives the running program's path even when argv[0] is a bare name found through PATH.
// readlink writes no terminator, so the string is built from the returned length; if the link
// cannot be read, argv[0] has to do.
std::string OwnExecutable(const char* argv0) {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  // Started as a login shell ("-mdos"): the login is the only thing it does;
  // a command passed to the shell (ssh host command) is refused.
  if (argc > 0 && argv[0] && argv[0][0] == '-') return tmp::RunLogin();
  // This has to come before option parsing, which does not know -c and would answer with the
  // command line hint and status 2.
  if (argc > 1 && std::strcmp(argv[1], "-c") == 0) {
    std::fprintf(stderr, "mdos: a login station runs its menu, not commands\n");
    return 1;
  }
  int station = -1, vc = -1;  // -1: not chosen
  int loginPool = -1;
  std::string action, actionArg, from;
  tmp::TSecurityChange change;
  bool securityOptions = false;
  // "+": the first parameter that is no option is the batch file.
  int opt = 0;
  // Each pass overwrites what an earlier one stored, so for a repeated option the last value
  // counts.
  while ((opt = getopt_long(argc, argv, "+m:hV", kOptions, nullptr)) != -1) {
    std::string value = optarg ? optarg : "";
    switch (opt) {
      case kOptHelp:
        Usage(stdout);
        return 0;
      case kOptVersion:
        Version();
        return 0;
      case kOptMachine:
        // The environment carries the choice to OpenTheMachine, and RunConsoleSession later copies
        // it into the DOS environment as well, since the name has no lower-case letters.
        setenv("MDOS_MACHINE", optarg, 1);
        break;
      case kOptStation:
        if (!ParseInt(optarg, station)) return BadCommandLine("bad station number " + value);
        break;
      case kOptVc:
        if (!ParseInt(optarg, vc)) return BadCommandLine("bad console number " + value);
        break;
      case kOptCreate:
      case kOptSecurity:
      case kOptShow:
      case kOptInUse:
      case kOptLogin:
      case kOptDemo: {
        // The option's own spelling serves both as the key that main dispatches on and as the name
        // in error messages.
        std::string name = opt == kOptCreate     ? "--create"
                           : opt == kOptSecurity ? "--security"
                           : opt == kOptShow     ? "--show"
                           : opt == kOptInUse    ? "--in-use"
                           : opt == kOptLogin    ? "--login"
                                                 : "--demo";
        // Two different actions are refused, but repeating one is allowed: --create=A --create=B
        // creates B.
        if (!action.empty() && action != name) return BadCommandLine(action + " and " + name + " exclude each other");
        action = name;
        actionArg = value;
        break;
      }
      case kOptFrom:
        from = value;
        break;
      case kOptOwner:
        // Only stored here; whether the owner exists can be told once the machine is open.
        change.owner = value;
        securityOptions = true;
        break;
      case kOptRights: {
        char* end = nullptr;
        unsigned long v = std::strtoul(optarg, &end, 16);
        // Base 16 turns "0DD0" into 0x0DD0. "10000" is above the 16-bit limit, and "-1" wraps to a
        // huge unsigned value, so both are refused.
        if (!optarg[0] || *end || v > 0xFFFF) return BadCommandLine("bad rights word " + value + " (four hex digits)");
        change.rights = static_cast<std::uint16_t>(v);
        securityOptions = true;
        break;
      }
      case kOptLoginPool:
        // Zero is refused too, so that loginPool > 0 can later stand for "the option was given".
        if (!ParseInt(optarg, loginPool) || loginPool < 1) return BadCommandLine("bad login pool size " + value);
        break;
      case kOptPassword:
        change.password = value;
        securityOptions = true;
        break;
      case kOptNoPassword:
        // An empty password, explicitly assigned, is a request to remove the password, which
        // differs from leaving the field untouched.
        change.password = std::string();
        securityOptions = true;
        break;
      default:  // getopt_long has named the fault
        return BadCommandLine("");
    }
  }
  // optind is the first argument that getopt_long did not consume. Because of the "+" everything
  // from there on is kept in order, even words that look like options.
  std::vector<std::string> rest(argv + optind, argv + argc);
  if (!from.empty() && action != "--create") return BadCommandLine("--from belongs to --create");
  if (loginPool > 0 && action != "--create") return BadCommandLine("--login-pool belongs to --create");
  if (securityOptions && action != "--security")
    return BadCommandLine("--owner, --rights, --password and --no-password belong to --security");
  if (!action.empty() && !rest.empty())
    return BadCommandLine(action + " takes no batch file (" + rest[0] + ")");

  if (action == "--create") {
    std::string error;
    // The pool is added only if creation succeeded, since it goes into the new directory; both
    // steps report through the same error string.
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
    // The empty list doubles as the answer for scripts: status 1 means that no console is in use.
    return text.empty() ? 1 : 0;
  }
  if (action == "--security") {
    if (!OpenTheMachine()) return 3;
    std::string text;
    bool ok = tmp::AdminSecurity(actionArg, change, text);
    // text holds the file's description on success and the reason on failure, so the stream and
    // the format are chosen together.
    std::fprintf(ok ? stdout : stderr, ok ? "%s\n" : "mdos: %s\n", text.c_str());
    return ok ? 0 : 1;
  }
  if (action == "--demo") {
    std::string run = tmp::DemoRunDir(), error;
    // The demo maker gets the path of this very program rather than the name it was typed as.
    if (!tmp::MakeDemoMachine(OwnExecutable(argv[0]), run, error)) {
      std::fprintf(stderr, "mdos: %s\n", error.c_str());
      return 1;
    }
    std::printf("Demo machine in %s. A second station joins it from another terminal with\n  %s\n",
                run.c_str(), tmp::DemoJoinCommand(run).c_str());
    // Pushes the notice out before the session begins its own console output, which does not go
    // through this stdio buffer.
    std::fflush(stdout);
    // Replaces any --machine choice, so RunProcessor opens the demo just made. This and the
    // unsetenv calls must precede it, because the session copies the environment when it starts.
    setenv("MDOS_MACHINE", run.c_str(), 1);
    // The environment names must match the user file, or ZELK2 refuses to start.
    for (const char* name : {"USERNAME", "GROUPNAME", "UTEMP", "TEMP"}) unsetenv(name);
    return RunProcessor(station, vc, {"C:\\MENU.BAT"});
  }
  // No action was chosen: an empty rest leads to the prompt, otherwise rest[0] is the batch file
  // and the others are its parameters.
  return RunProcessor(station, vc, rest);
}
