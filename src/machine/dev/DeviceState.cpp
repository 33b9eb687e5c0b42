/*
 * Keeps a small text file that processes share, and answers questions about it from a snapshot.
 * Each change takes the lock, reads the whole file, drops entries of ended processes, edits the
 * list and writes everything back; the lock has to span all of that, or two processes could
 * overwrite each other's entries. An entry counts as live only while its pid exists with the start
 * time recorded.
 */
#include "machine/dev/DeviceState.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>

#include "machine/Internal.h"
#include "machine/Machine.h"

namespace machine {

namespace {

std::string RecordPath() { return detail::StatePath("devices"); }
std::string RecordLock() { return detail::StatePath("devices.lock"); }

bool Alive(pid_t pid, std::uint64_t start) { return pid > 0 && detail::ProcessStartTime(pid) == start; }

// Lines: "hold P|A <number> <pid> <start> <vc> <echo>" and
// "console <vc> <pid> <start> <state>".
TDeviceState Parse(const std::string& text) {
  TDeviceState s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string what;
    ls >> what;
    if (what == "hold") {
      std::string kind;
      unsigned number = 0, echo = 0;
      long pid = 0;
      TDeviceHold h;
      // A line that does not parse is skipped, and so is gone from the file after the next change.
      if (!(ls >> kind >> number >> pid >> h.startTime >> h.vc >> echo) || (kind != "P" && kind != "A")) continue;
      h.kind = kind == "P" ? TSinkKind::Printer : TSinkKind::Port;
      h.number = static_cast<std::uint8_t>(number);
      h.pid = static_cast<pid_t>(pid);
      h.echo = echo != 0;
      s.holds.push_back(h);
    } else if (what == "console") {
      TConsoleStateEntry c;
      long pid = 0;
      unsigned state = 0;
      if (!(ls >> c.vc >> pid >> c.startTime >> state)) continue;
      c.pid = static_cast<pid_t>(pid);
      c.state = static_cast<std::uint16_t>(state);
      s.consoles.push_back(c);
    }
  }
  return s;
}

// Entries of processes that have ended are left out.
void DropEnded(TDeviceState& s) {
  std::erase_if(s.holds, [](const TDeviceHold& h) { return !Alive(h.pid, h.startTime); });
  std::erase_if(s.consoles, [](const TConsoleStateEntry& c) { return !Alive(c.pid, c.startTime); });
}

// Must write the fields in the order Parse reads them. The number is widened because a uint8_t
// would be printed as a character.
std::string Format(const TDeviceState& s) {
  std::ostringstream o;
  for (const auto& h : s.holds)
    o << "hold " << (h.kind == TSinkKind::Printer ? 'P' : 'A') << ' ' << unsigned(h.number) << ' ' << h.pid << ' '
      << h.startTime << ' ' << h.vc << ' ' << (h.echo ? 1 : 0) << '\n';
  // State 0 needs no line, as a console without one reads as 0.
  for (const auto& c : s.consoles)
    if (c.state) o << "console " << c.vc << ' ' << c.pid << ' ' << c.startTime << ' ' << c.state << '\n';
  return o.str();
}

TDeviceState ReadUnlocked() {
  std::string text;
  // A file that cannot be read counts as an empty record.
  if (!ReadStateFile(RecordPath(), text)) return {};
  TDeviceState s = Parse(text);
  DropEnded(s);
  return s;
}

}  // namespace

const TDeviceHold* TDeviceState::Holder(TSinkKind kind, std::uint8_t number) const {
  for (const auto& h : holds)
    if (h.kind == kind && h.number == number && !h.echo) return &h;
  return nullptr;
}

// Echo links live nowhere but in the holds: this and EchoPrinter read the same entry from its two
// ends.
int TDeviceState::EchoedConsole(std::uint8_t printer) const {
  for (const auto& h : holds)
    if (h.kind == TSinkKind::Printer && h.number == printer && h.echo) return h.vc;
  return -1;
}

std::uint8_t TDeviceState::EchoPrinter(int vc) const {
  for (const auto& h : holds)
    if (h.kind == TSinkKind::Printer && h.echo && h.vc == vc) return h.number;
  return 255;
}

std::uint16_t TDeviceState::ConsoleState(int vc) const {
  for (const auto& c : consoles)
    if (c.vc == vc) return c.state;
  return 0;
}

TDeviceState ReadDeviceState() { return ReadUnlocked(); }

std::uint16_t ReadConsoleState(int vc) {
  std::string text;
  if (!ReadStateFile(RecordPath(), text)) return 0;
  // Only this console's entry is checked for life: the idle pass asks often.
  for (const auto& c : Parse(text).consoles)
    if (c.vc == vc && Alive(c.pid, c.startTime)) return c.state;
  return 0;
}

bool HoldDevice(TSinkKind kind, std::uint8_t number, int vc, bool echo, pid_t pid) {
  if (!pid) pid = ::getpid();
  // Comes before the read, so that the list being extended is the latest one.
  TStateLock lock(RecordLock());
  TDeviceState s = ReadUnlocked();
  TDeviceHold h;
  h.kind = kind;
  h.number = number;
  h.pid = pid;
  // Looked up for the given pid, not for this process, so a hold moved to another program lasts as
  // long as that program.
  h.startTime = detail::ProcessStartTime(pid);
  h.vc = vc;
  h.echo = echo;
  s.holds.push_back(h);
  return lock.Ok() && WriteStateFile(RecordPath(), Format(s));
}

void ReleaseDevice(TSinkKind kind, std::uint8_t number, bool echo, pid_t pid) {
  if (!pid) pid = ::getpid();
  TStateLock lock(RecordLock());
  TDeviceState s = ReadUnlocked();
  // One hold per release: a process may hold the same device twice.
  auto it = std::find_if(s.holds.begin(), s.holds.end(), [&](const TDeviceHold& h) {
    return h.kind == kind && h.number == number && h.echo == echo && h.pid == pid;
  });
  // Only the first match goes; without one the live entries are just written back.
  if (it != s.holds.end()) s.holds.erase(it);
  WriteStateFile(RecordPath(), Format(s));
}

bool SetConsoleState(int vc, std::uint16_t state) {
  pid_t self = ::getpid();
  TStateLock lock(RecordLock());
  TDeviceState s = ReadUnlocked();
  // One entry per console: the newest setter replaces another process's entry, and from then on
  // the state lapses when that setter ends.
  std::erase_if(s.consoles, [&](const TConsoleStateEntry& c) { return c.vc == vc; });
  s.consoles.push_back({vc, self, detail::ProcessStartTime(self), state});
  return lock.Ok() && WriteStateFile(RecordPath(), Format(s));
}

}  // namespace machine
