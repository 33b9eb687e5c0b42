/*
 * Keeps a text table of host logins and the stations they hold, one row a station. A claim takes a
 * console first and then writes its row, all under one lock, and gives the console back if the row
 * cannot be stored. Rows are checked against the current console claims after each read, so a row
 * whose process no longer holds its console drops out by itself. The lookup by user name goes
 * through the same filter.
 */
#include "machine/system/Logins.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>

#include "machine/DosError.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"

namespace machine {

namespace {

std::string LoginsPath() { return detail::StatePath("logins"); }
std::string LoginsLock() { return detail::StatePath("logins.lock"); }

// One line a login: station vc pid start login user. Names hold no blanks
// (host login names cannot, DOS user names are stored with '_').
std::vector<TLoginRecord> ReadRecords() {
  std::vector<TLoginRecord> v;
  std::string text;
  if (!ReadStateFile(LoginsPath(), text)) return v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    TLoginRecord r;
    unsigned st = 0, vc = 0;
    long pid = 0;
    // A line with fewer than six readable fields is skipped; the others still count.
    if (!(ls >> st >> vc >> pid >> r.startTime >> r.login >> r.user)) continue;
    r.station = static_cast<std::uint8_t>(st);
    r.vc = static_cast<std::uint8_t>(vc);
    r.pid = static_cast<pid_t>(pid);
    std::replace(r.user.begin(), r.user.end(), '_', ' ');
    v.push_back(r);
  }
  return v;
}

bool WriteRecords(const std::vector<TLoginRecord>& v) {
  std::ostringstream o;
  for (const auto& r : v) {
    // An empty name would leave the line one field short and ReadRecords would skip it, so "-"
    // holds the place. "ANN LEE" is stored as "ANN_LEE".
    std::string user = r.user.empty() ? "-" : r.user;
    std::replace(user.begin(), user.end(), ' ', '_');
    o << unsigned(r.station) << ' ' << unsigned(r.vc) << ' ' << r.pid << ' ' << r.startTime << ' ' << r.login << ' '
      << user << '\n';
  }
  return WriteStateFile(LoginsPath(), o.str());
}

// A record lives while its command processor holds the console it claimed.
void DropDead(std::vector<TLoginRecord>& v) {
  std::vector<TConsoleClaim> claims = ConsoleClaims();
  std::erase_if(v, [&](const TLoginRecord& r) {
    return std::none_of(claims.begin(), claims.end(), [&](const TConsoleClaim& c) {
      // All three must match, and a claim already marked as ending counts as gone.
      return c.vc == r.vc && c.pid == r.pid && c.startTime == r.startTime && !c.ending;
    });
  });
}

std::string Upper(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

}  // namespace

std::uint16_t ClaimLoginStation(const std::string& login, const std::string& user, TLoginRecord& out,
                                pid_t guard) {
  const TConfig& cfg = Machine().Config();
  if (cfg.login.stations == 0) return kErrInvalidDrive;
  TStateLock lock(LoginsLock());
  if (!lock.Ok()) return kErrAccessDenied;
  for (unsigned st = cfg.FirstLoginStation(); st < cfg.stations.size(); ++st) {
    std::uint8_t vc = 0;
    std::uint16_t rc = ClaimConsole(static_cast<int>(st), static_cast<int>(cfg.FirstConsoleOf(st)), vc, "", guard);
    // Whatever the reason for the refusal, the search goes on with the next station.
    if (rc != kErrNone) continue;
    std::vector<TLoginRecord> all = ReadRecords();
    DropDead(all);
    TLoginRecord r;
    r.station = static_cast<std::uint8_t>(st);
    r.vc = vc;
    r.pid = ::getpid();
    // DropDead compares this with the start time in the console claim; a different value would
    // make the new record look dead.
    r.startTime = detail::ProcessStartTime(r.pid);
    r.login = login.empty() ? "-" : login;
    r.user = user;
    // The console is ours now, so an older record for this station is out of date.
    std::erase_if(all, [&](const TLoginRecord& o) { return o.station == r.station; });
    all.push_back(r);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.station < b.station; });
    if (!WriteRecords(all)) {
      ReleaseConsole(vc);
      return kErrAccessDenied;
    }
    out = r;
    return kErrNone;
  }
  return kQErrQueueInUse;  // 10: every pool station is taken
}

void ReleaseLoginStation(std::uint8_t station) {
  TStateLock lock(LoginsLock());
  std::vector<TLoginRecord> all = ReadRecords();
  pid_t self = ::getpid();
  // Only the caller's own record goes; one that another process has since made for the station
  // stays.
  std::erase_if(all, [&](const TLoginRecord& r) { return r.station == station && r.pid == self; });
  DropDead(all);
  WriteRecords(all);
}

std::vector<TLoginRecord> LoginRecords() {
  std::vector<TLoginRecord> all = ReadRecords();
  // Dead records leave this copy only; the file is rewritten by the next claim or release.
  DropDead(all);
  return all;
}

int StationOfUser(const std::string& user) {
  std::string want = Upper(user);
  while (!want.empty() && want.back() == ' ') want.pop_back();
  if (want.empty()) return -1;
  for (const auto& r : LoginRecords()) {
    std::string u = Upper(r.user);
    while (!u.empty() && u.back() == ' ') u.pop_back();
    if (u == want) return r.station;
  }
  return -1;
}

}  // namespace machine
