#pragma once
// Users, groups and file security: the user file, the security record of a
// found file, and the owner and rights texts shown next to files.

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos/SearchRec.h"
#include "mdos/Fault.h"
#include "mdos/OsState.h"
#include "mdos/SysView.h"

namespace mdos {

struct TSecurityRecord {
  std::uint8_t user = 255;
  std::uint8_t group = 255;
  std::uint16_t rights = 0xFFFF;
  std::uint16_t password = 0;
  friend bool operator==(const TSecurityRecord&, const TSecurityRecord&) = default;
};

// Value of a text of upper-case hexadecimal digits (empty = 0); false when a
// character other than 0-9, A-F occurs.
bool HexValue(std::string_view text, std::uint16_t& value);

// Reads the lines of the user file (its whole text) into os.UserNames and
// checks them against os.GroupNo/os.UserNo and the environment names, which
// it fills when they are empty. A fault carries the message and exit code.
TFault ParseUserFile(std::string_view fileText, TOsState& os);

// Path of the user file in the system directory.
std::string UserFilePath(std::string_view systemDir);

// The security record of a found file: the security area entry chosen by the
// search record's reserved word, when its name matches the found name.
TSecurityRecord SecurityOfFoundIn(const TSysdat& sys, const TOsState& os, std::uint16_t reservedWord,
                                  std::string_view foundName);

// " rwd rwd rwd" with "-" for each denied right (owner, group, others).
std::string RightsText(std::uint16_t rights);

// Owner, password mark and rights of a file; empty for an own file without
// password. globalPassword is the own process's global password value.
std::string OwnerTextOf(const TSecurityRecord& sec, const TOsState& os, std::uint16_t globalPassword);

// The status window's user line; empty without security.
std::string UserLineText(const TOsState& os);
std::string UserLineText();

// The security record from one 32-byte security area entry.
TSecurityRecord SecurityOfEntry(std::span<const std::uint8_t> entry, std::string_view foundName);

// Asks the system for the own identity and reads the user file of the
// system directory (nothing without a system directory).
TFault ReadUserFile(TOsState& os);

// Directory searches that also deliver the found file's security record
// (DOS codes; the priority is raised around the search so that the shared
// security area entry is read before another search overwrites it).
std::uint16_t FindFirstSec(std::string_view path, std::uint8_t attributes, machine::TSearchRec& rec,
                           TSecurityRecord& sec);
std::uint16_t FindNextSec(machine::TSearchRec& rec, TSecurityRecord& sec);
void SecurityOfFound(const machine::TSearchRec& rec, TSecurityRecord& sec);
std::string OwnerText(const TSecurityRecord& sec);

}  // namespace mdos
