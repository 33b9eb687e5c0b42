#pragma once
// The machine's registry of virtual consoles and processes: which command
// processor holds which virtual console, and what a process is to the
// machine (own console, parent, owning process of a console, foreground).
// Kept in the machine directory under a lock; entries of processes that
// have ended (gone, a zombie, or their pid taken by another program) are
// ignored and dropped.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace machine {

// A registered command processor: it holds a virtual console.
struct TConsoleClaim {
  std::uint8_t vc = 0;
  std::uint8_t station = 0;
  pid_t pid = 0;                 // the command processor
  std::uint64_t startTime = 0;   // host start time of pid (guards against pid reuse)
  std::string name;              // process name, starts with "Tmp"
  std::uint16_t globalPassword = 0;  // hash of the console's global password, 0 = none
  pid_t guard = 0;                   // the process that ends the console's programs after pid, 0 = none
  std::uint64_t guardStart = 0;      // host start time of guard
  // The command processor has ended and its guard is still ending the
  // console's programs: the console is not yet free.
  bool ending = false;
};

// Claims a free virtual console of `station` (or exactly `vc` when vc >= 0)
// for the calling process and registers it as that console's command
// processor, a system process named "Tmp" + the VC number (or `name` when
// given; it must start with "Tmp"). Returns 0 and the VC, 5 when the wanted
// console is held by a live process or the machine's state cannot be
// written, 15 for an unknown station or VC, 10 when every console of the
// station is taken. `guard` (0 = none) is a process that outlives the
// caller to end the console's programs: the claim holds while either lives.
std::uint16_t ClaimConsole(int station, int vc, std::uint8_t& claimed, const std::string& name = "",
                           pid_t guard = 0);
// Gives the console back (the command processor ends); a live guard of the
// claim holds it on until it ends.
void ReleaseConsole(std::uint8_t vc);
// Sets the global password (/G) of the caller's console: its hash, or 0.
// False when the machine's state cannot be written.
bool SetConsoleGlobalPassword(std::uint8_t vc, std::uint16_t passwordWord);

// Every live claim, by VC (a claim whose processor has ended while its
// guard lives is marked `ending`).
std::vector<TConsoleClaim> ConsoleClaims();
// True when some console of the machine is held: a station is using it.
bool MachineInUse();

// The host facts about a process that the machine uses.
struct THostProcess {
  pid_t pid = 0;
  pid_t ppid = 0;
  std::string name;              // /proc comm
  char state = '?';              // /proc state letter
  bool foreground = false;       // in its terminal's foreground process group, or without a terminal
  std::uint64_t startTime = 0;
  std::uint64_t residentKB = 0;
};
bool ReadHostProcess(pid_t pid, THostProcess& out);
// Live children of pid (from /proc).
std::vector<pid_t> HostChildren(pid_t pid);
// Every descendant of root that has not ended (zombies left out), parents
// before their children; from one pass over /proc, so that children of
// every thread and orphans that came back to a subreaper are found.
std::vector<pid_t> HostDescendants(pid_t root);

// What the machine says about a process:
struct TProcessView {
  int vc = -1;                   // the console of the nearest registered ancestor (or itself); -1 none
  pid_t consoleProcessor = 0;    // that command processor
  pid_t parent = 0;              // host parent
  bool parentIsProcessor = false;  // the parent is a registered command processor
};
TProcessView ViewOfProcess(pid_t pid);
// The process that owns console vc: the newest live descendant of the
// console's command processor, or the processor itself; 0 when unclaimed.
pid_t ConsoleOwner(std::uint8_t vc);
// The own process's virtual console (-1 when no command processor is an
// ancestor of this process).
int OwnConsole();

// SwitchScreen: the VC shown on the main console's screen (station 0).
bool SetShownConsole(std::uint8_t vc);  // false when it cannot be stored
std::uint8_t ShownConsole();

}  // namespace machine
