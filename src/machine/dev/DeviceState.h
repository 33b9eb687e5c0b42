#pragma once
// The machine's shared record of devices in use: which process holds which
// system printer or aux port, which console echoes its output to a printer
// (Ctrl+P), and each console's output state word (Ctrl+S, Ctrl+O, Ctrl+P
// bits, as the console block's word 0Eh has them). One small file in the
// machine directory, changed under the machine's lock; entries of processes
// that have ended are ignored and dropped at the next change.
//
// The system data shows it: a holder is the owner of the printer or port
// block, an echo sets the console block's echo printer and the printer
// block's echoed console.

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace machine {

enum class TSinkKind : std::uint8_t { Printer, Port };

struct TDeviceHold {
  TSinkKind kind = TSinkKind::Printer;
  std::uint8_t number = 0;      // system printer or port number
  pid_t pid = 0;                // the holding process
  std::uint64_t startTime = 0;  // its host start time (guards against pid reuse)
  int vc = -1;                  // its virtual console, -1 none
  bool echo = false;            // a console's printer echo, not a program's job
};

struct TConsoleStateEntry {
  int vc = 0;
  pid_t pid = 0;                // the process that set it (the console's command processor)
  std::uint64_t startTime = 0;
  std::uint16_t state = 0;      // 80h stopped (^S), 100h discarded (^O), 200h echo (^P)
};

// One snapshot of the record, live entries only.
struct TDeviceState {
  std::vector<TDeviceHold> holds;
  std::vector<TConsoleStateEntry> consoles;

  // The first holder of a device that is not an echo; null when free.
  const TDeviceHold* Holder(TSinkKind kind, std::uint8_t number) const;
  // The console whose output printer `number` echoes, -1 none.
  int EchoedConsole(std::uint8_t printer) const;
  // The printer console vc echoes to, 255 none.
  std::uint8_t EchoPrinter(int vc) const;
  // The console's state word, 0 when none is recorded.
  std::uint16_t ConsoleState(int vc) const;
};

TDeviceState ReadDeviceState();
// Console vc's state word alone (what ReadDeviceState().ConsoleState(vc)
// gives), for the price of one small file read.
std::uint16_t ReadConsoleState(int vc);

// Records `pid` (this process when 0) as a holder of a device; false when
// the record cannot be written.
bool HoldDevice(TSinkKind kind, std::uint8_t number, int vc, bool echo, pid_t pid = 0);
// Drops that hold (the one of `pid`, this process when 0).
void ReleaseDevice(TSinkKind kind, std::uint8_t number, bool echo, pid_t pid = 0);
// Sets the state word of console vc, owned by this process.
bool SetConsoleState(int vc, std::uint16_t state);

}  // namespace machine
