/*
 * Records which process holds which virtual console and works out from /proc how a process relates
 * to those holders. The claims lie as text lines in one state file; a change takes the registry
 * lock, reads the whole table, edits it and writes it back, while look-ups read without that lock
 * and leave out dead claims in their own copy. ViewOfProcess climbs from a process to the nearest
 * holder, and ConsoleOwner descends from a holder to a running program. OwnConsole keeps its
 * answer until a claim, a release or a new machine generation makes it stale.
 */
#include "machine/system/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "machine/DosError.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/LiveState.h"

namespace machine {

namespace {

std::string RegistryPath() { return detail::StatePath("registry"); }
std::string RegistryLock() { return detail::StatePath("registry.lock"); }

std::vector<TConsoleClaim> ReadClaims() {
  std::vector<TConsoleClaim> v;
  std::string text;
  if (!ReadStateFile(RegistryPath(), text)) return v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    TConsoleClaim c;
    unsigned vc = 0, st = 0, pw = 0;
    long pid = 0;
    // A line reads vc, station, pid, start time, password, name and perhaps the guard with its
    // start time, such as 2 0 812 9000 0 Tmp2 790 8800. A line lacking one of the first six is
    // skipped, and the next WriteClaims drops it.
    if (!(ls >> vc >> st >> pid >> c.startTime >> pw >> c.name)) continue;
    long guard = 0;
    if (ls >> guard >> c.guardStart) c.guard = static_cast<pid_t>(guard);
    c.vc = static_cast<std::uint8_t>(vc);
    c.station = static_cast<std::uint8_t>(st);
    c.pid = static_cast<pid_t>(pid);
    c.globalPassword = static_cast<std::uint16_t>(pw);
    v.push_back(c);
  }
  return v;
}

// A pid alone proves nothing, since the host hands it out again; the start time must match too. A
// start time of 0 never counts as living.
bool Living(pid_t pid, std::uint64_t startTime) {
  return pid > 0 && startTime != 0 && detail::ProcessStartTime(pid) == startTime;
}

// Marks a claim whose processor has ended while its guard lives; false
// when neither lives (the claim is stale).
bool Alive(TConsoleClaim& c) {
  if (Living(c.pid, c.startTime)) {
    c.ending = false;
    return true;
  }
  c.ending = Living(c.guard, c.guardStart);
  return c.ending;
}

// `ending` is not written, because Alive works it out anew after a read. Without the casts the
// 8-bit numbers would be printed as characters.
bool WriteClaims(const std::vector<TConsoleClaim>& v) {
  std::ostringstream o;
  for (const auto& c : v) {
    o << unsigned(c.vc) << ' ' << unsigned(c.station) << ' ' << c.pid << ' ' << c.startTime << ' '
      << c.globalPassword << ' ' << c.name;
    if (c.guard > 0) o << ' ' << c.guard << ' ' << c.guardStart;
    o << '\n';
  }
  return WriteStateFile(RegistryPath(), o.str());
}

long ToLong(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

// -2 means not looked up yet, because -1 is already an answer: no console.
int gOwnConsole = -2;
unsigned gOwnGen = ~0u;

}  // namespace

std::uint16_t ClaimConsole(int station, int vc, std::uint8_t& claimed, const std::string& name, pid_t guard) {
  const TConfig& cfg = Machine().Config();
  if (station >= static_cast<int>(cfg.stations.size())) return kErrInvalidDrive;
  if (vc >= static_cast<int>(cfg.ConsoleCount())) return kErrInvalidDrive;
  if (vc >= 0 && station >= 0 && cfg.StationOfConsole(static_cast<unsigned>(vc)) != station) return kErrInvalidDrive;
  ClearMachineAccessProblem();
  TStateLock lock(RegistryLock());
  if (!lock.Ok()) return kErrAccessDenied;  // MachineAccessProblem says why
  std::vector<TConsoleClaim> all = ReadClaims();
  // An unreadable table comes back empty, just like a missing one. Going on would write a table
  // with only this claim and wipe out those of the other consoles.
  if (!MachineAccessProblem().empty()) return kErrAccessDenied;
  std::erase_if(all, [](TConsoleClaim& c) { return !Alive(c); });
  pid_t self = ::getpid();
  // A process holds one console at most: its earlier claim is dropped, so it can claim the same
  // console again. The file still has the old claim if no console is found below.
  std::erase_if(all, [&](const TConsoleClaim& c) { return c.pid == self; });
  auto held = [&](unsigned v) {
    return std::any_of(all.begin(), all.end(), [&](const TConsoleClaim& c) { return c.vc == v; });
  };
  int chosen = -1;
  if (vc >= 0) {
    if (held(static_cast<unsigned>(vc))) return kErrAccessDenied;
    chosen = vc;
  } else {
    unsigned st = station < 0 ? 0u : static_cast<unsigned>(station);
    unsigned first = cfg.FirstConsoleOf(st);
    for (unsigned v = first; v < first + cfg.stations[st].consoles; ++v)
      if (!held(v)) {
        chosen = static_cast<int>(v);
        break;
      }
    if (chosen < 0) return kQErrQueueInUse;  // 10: every console of the station is taken
  }
  TConsoleClaim c;
  c.vc = static_cast<std::uint8_t>(chosen);
  c.station = static_cast<std::uint8_t>(cfg.StationOfConsole(static_cast<unsigned>(chosen)));
  c.pid = self;
  c.startTime = detail::ProcessStartTime(self);
  if (guard > 0 && guard != self) {
    c.guard = guard;
    c.guardStart = detail::ProcessStartTime(guard);
    // A guard without a known start time could never pass Living, so it is not recorded.
    if (c.guardStart == 0) c.guard = 0;
  }
  c.name = name.empty() ? "Tmp" + std::to_string(chosen) : name;
  if (c.name.rfind("Tmp", 0) != 0) c.name = "Tmp" + c.name;
  // ReadClaims splits at white space, so a blank left in the name would shift the guard fields
  // behind it.
  for (auto& ch : c.name)
    if (ch == ' ' || ch == '\n') ch = '_';
  all.push_back(c);
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.vc < b.vc; });
  if (!lock.Ok() || !WriteClaims(all)) return kErrAccessDenied;  // the machine's state cannot be written
  claimed = c.vc;
  gOwnConsole = -2;
  return kErrNone;
}

void ReleaseConsole(std::uint8_t vc) {
  TStateLock lock(RegistryLock());
  std::vector<TConsoleClaim> all = ReadClaims();
  pid_t self = ::getpid();
  for (TConsoleClaim& c : all)
    if (c.vc == vc && c.pid == self) {
      // A guard that is still ending the console's programs holds it on.
      c.pid = 0;
      c.startTime = 0;
    }
  // With its pid now 0, the caller's claim stays only if its guard lives.
  std::erase_if(all, [&](TConsoleClaim& c) { return !Alive(c); });
  WriteClaims(all);
  gOwnConsole = -2;
  WithdrawConsoleState(vc);
}

bool SetConsoleGlobalPassword(std::uint8_t vc, std::uint16_t passwordWord) {
  TStateLock lock(RegistryLock());
  std::vector<TConsoleClaim> all = ReadClaims();
  for (auto& c : all)
    if (c.vc == vc) c.globalPassword = passwordWord;
  return lock.Ok() && WriteClaims(all);
}

std::vector<TConsoleClaim> ConsoleClaims() {
  std::vector<TConsoleClaim> all = ReadClaims();
  std::erase_if(all, [](TConsoleClaim& c) { return !Alive(c); });
  return all;
}

bool MachineInUse() { return !ConsoleClaims().empty(); }

bool ReadHostProcess(pid_t pid, THostProcess& out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  if (!std::getline(in, s)) return false;
  auto open = s.find('(');
  // The name may itself hold blanks and brackets, so it reaches from the first opening to the last
  // closing one: 812 (a (b) c) S 700 gives the name a (b) c, then S as f[0] and 700 as f[1].
  auto close = s.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  out = {};
  out.pid = pid;
  out.name = s.substr(open + 1, close - open - 1);
  std::istringstream rest(s.substr(close + 2));
  std::vector<std::string> f;  // f[0] = field 3
  std::string x;
  while (rest >> x && f.size() < 24) f.push_back(x);
  if (f.size() < 22) return false;
  out.state = f[0].empty() ? '?' : f[0][0];
  out.ppid = static_cast<pid_t>(ToLong(f[1]));
  long pgrp = ToLong(f[2]);
  long ttyNr = ToLong(f[4]);
  long tpgid = ToLong(f[5]);
  // Without a controlling terminal nothing else can hold the screen.
  out.foreground = ttyNr == 0 || (tpgid > 0 && tpgid == pgrp);
  out.startTime = static_cast<std::uint64_t>(std::strtoull(f[19].c_str(), nullptr, 10));
  long pageKB = ::sysconf(_SC_PAGESIZE) / 1024;
  // The host counts pages: 250 pages of 4096 bytes give 1000 KB.
  out.residentKB = static_cast<std::uint64_t>(std::max(0L, ToLong(f[21]))) * static_cast<std::uint64_t>(pageKB);
  return true;
}

std::vector<pid_t> HostChildren(pid_t pid) {
  std::vector<pid_t> kids;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  if (in) {
    long k = 0;
    while (in >> k) kids.push_back(static_cast<pid_t>(k));
    return kids;
  }
  // Some kernels lack the children file; then every process is asked for its parent.
  DIR* d = ::opendir("/proc");
  if (!d) return kids;
  while (dirent* de = ::readdir(d)) {
    char* end = nullptr;
    long p = std::strtol(de->d_name, &end, 10);
    if (!end || *end || p <= 0) continue;
    THostProcess hp;
    if (ReadHostProcess(static_cast<pid_t>(p), hp) && hp.ppid == pid) kids.push_back(static_cast<pid_t>(p));
  }
  ::closedir(d);
  return kids;
}

std::vector<pid_t> HostDescendants(pid_t root) {
  // parent -> (child, ended). The pass is not atomic: a child read before
  // its parent ended still names that parent, so ended processes stay in
  // the tree as links.
  std::multimap<pid_t, std::pair<pid_t, bool>> kids;
  if (DIR* d = ::opendir("/proc")) {
    while (dirent* de = ::readdir(d)) {
      char* end = nullptr;
      long p = std::strtol(de->d_name, &end, 10);
      if (!end || *end || p <= 0) continue;
      THostProcess hp;
      if (ReadHostProcess(static_cast<pid_t>(p), hp))
        kids.emplace(hp.ppid, std::pair{hp.pid, hp.state == 'Z' || hp.state == 'X'});
    }
    ::closedir(d);
  }
  std::vector<pid_t> out;
  std::vector<pid_t> todo{root};
  // The readings come from different moments and could even form a loop; the limit ends the walk
  // in that case.
  for (std::size_t seen = 0; !todo.empty() && seen < 65536; ++seen) {
    pid_t p = todo.back();
    todo.pop_back();
    auto [from, to] = kids.equal_range(p);
    for (auto it = from; it != to; ++it) {
      // A child is added when its parent is taken up, so parents come first. An ended one is left
      // out but still followed: with 11 ended under root 10 and 12 under 11, the result is 12
      // alone.
      if (!it->second.second) out.push_back(it->second.first);
      todo.push_back(it->second.first);
    }
  }
  return out;
}

TProcessView ViewOfProcess(pid_t pid) {
  TProcessView v;
  std::vector<TConsoleClaim> claims = ConsoleClaims();
  // A processor that has ended holds no programs any more.
  std::erase_if(claims, [](const TConsoleClaim& c) { return c.ending; });
  auto claimOf = [&](pid_t p) -> const TConsoleClaim* {
    for (const auto& c : claims)
      if (c.pid == p) return &c;
    return nullptr;
  };
  THostProcess hp;
  if (ReadHostProcess(pid, hp)) {
    v.parent = hp.ppid;
    v.parentIsProcessor = claimOf(hp.ppid) != nullptr;
  }
  // Starts at the process itself, so a command processor is on its own console. The first claim
  // met wins, which puts programs under a nested processor on the inner console.
  pid_t p = pid;
  for (int depth = 0; p > 1 && depth < 64; ++depth) {
    if (const TConsoleClaim* c = claimOf(p)) {
      v.vc = c->vc;
      v.consoleProcessor = p;
      break;
    }
    THostProcess q;
    if (!ReadHostProcess(p, q)) break;
    p = q.ppid;
  }
  return v;
}

pid_t ConsoleOwner(std::uint8_t vc) {
  for (const auto& c : ConsoleClaims()) {
    if (c.vc != vc) continue;
    pid_t owner = c.ending ? c.guard : c.pid;
    for (int depth = 0; depth < 32; ++depth) {
      pid_t newest = 0;
      std::uint64_t newestStart = 0;
      for (pid_t k : HostChildren(owner)) {
        THostProcess hp;
        // Each step goes to the child started last, not to the newest of all descendants: with 110
        // (start 500) and 120 (start 700) below the processor, only the children of 120 are looked
        // at next. Of equal start times the one listed later wins.
        if (ReadHostProcess(k, hp) && hp.state != 'Z' && hp.startTime >= newestStart) {
          newest = k;
          newestStart = hp.startTime;
        }
      }
      if (!newest) break;
      owner = newest;
    }
    return owner;
  }
  return 0;
}

int OwnConsole() {
  if (gOwnConsole == -2 || gOwnGen != detail::MachineGeneration()) {
    gOwnConsole = ViewOfProcess(::getpid()).vc;
    gOwnGen = detail::MachineGeneration();
  }
  return gOwnConsole;
}

bool SetShownConsole(std::uint8_t vc) {
  TStateLock lock(detail::StatePath("shown.lock"));
  return WriteStateFile(detail::StatePath("shown"), std::to_string(vc) + "\n");
}

std::uint8_t ShownConsole() {
  std::string s;
  // Nothing stored, or nothing readable, means console 0.
  if (!ReadStateFile(detail::StatePath("shown"), s)) return 0;
  return static_cast<std::uint8_t>(std::strtoul(s.c_str(), nullptr, 10));
}

}  // namespace machine
