#pragma once
// Host logins as stations: a login takes a free station of the machine's
// login pool ([login] in machine.toml), claims its first console and is
// recorded with its host login and DOS user name, so that others can find
// the station a user holds. Kept in the machine's state under a lock;
// records whose command processor has ended are ignored and dropped.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace machine {

struct TLoginRecord {
  std::uint8_t station = 0;
  std::uint8_t vc = 0;
  pid_t pid = 0;                 // the login's command processor
  std::uint64_t startTime = 0;   // its host start time (guards against pid reuse)
  std::string login;             // host login name
  std::string user;              // DOS user name (USERNAME)
};

// Takes the first free station of the login pool for the calling process:
// claims its first console (as ClaimConsole does, with `guard`) and records
// the login. Returns 0 with the record, 10 when every pool station is in
// use, 15 when the machine has no login pool, 5 when the machine's state
// cannot be written.
std::uint16_t ClaimLoginStation(const std::string& login, const std::string& user, TLoginRecord& out,
                                pid_t guard = 0);
// Drops the calling process's login record (the console is released with
// ReleaseConsole).
void ReleaseLoginStation(std::uint8_t station);
// Every live login, by station.
std::vector<TLoginRecord> LoginRecords();
// The station of the first live login whose DOS user name is `user`
// (compared without regard to case); -1 when that user holds none.
int StationOfUser(const std::string& user);

}  // namespace machine
