#pragma once
// File security of the machine: owner user and group, rights word and
// password word of each file and directory, kept in one extended attribute
// of the host file (user.mdos.sec = "user,group,0xRRRR,0xPPPP"; files
// stamped earlier carry user.mdos.owner, user.mdos.rights and
// user.mdos.password, still read). Files without them get defaults from the
// host owner and mode bits. Active only when the configuration turns
// security on.
//
// Rights word: bits 0-3 owner, 4-7 group, 8-11 others; in each nibble bit 3
// = read denied, bit 2 = write denied, bit 0 = delete denied.

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace machine {

struct TFileSecurity {
  std::uint8_t user = 255;
  std::uint8_t group = 255;
  std::uint16_t rights = 0xFFFF;
  std::uint16_t password = 0;     // hash word, 0 = no password
};

constexpr std::uint16_t kDenyRead = 0x8;
constexpr std::uint16_t kDenyWrite = 0x4;
constexpr std::uint16_t kDenyDelete = 0x1;

// The password word stored for a password: a 16-bit hash, never 0 for a
// non-empty password, 0 for the empty one. Case-insensitive like DOS
// passwords (upper-cased first).
std::uint16_t PasswordWord(std::string_view password);

// True when the machine's security is on.
bool SecurityOn();

// The drives whose host file system keeps no extended attributes, so that
// their files cannot hold file security (they get the defaults of their
// host owner and mode). Empty when security is off.
std::string DrivesWithoutFileSecurity();

// The user identity of the calling process's host login (from the
// configuration's table); false when security is off or the login is missing.
struct TIdentity {
  std::uint8_t user = 255;
  std::uint8_t group = 255;
  std::uint16_t defaultRights = 0xFFFF;
};
bool OwnIdentity(TIdentity& out);

// Reads the security of a host file (extended attributes, else the
// defaults: owner from the host uid mapped through the user table, rights
// from the mode bits). False when the file does not exist.
bool ReadFileSecurity(const std::string& hostPath, TFileSecurity& out);
// The same for a file whose stat the caller has: one attribute listing and,
// for a stamped file, one attribute read.
void ReadFileSecurity(const std::string& hostPath, const struct stat& st, TFileSecurity& out);
// Writes the attribute (and drops an older stamp's single ones). Returns a DOS code (5 when the file system
// refuses extended attributes).
std::uint16_t WriteFileSecurity(const std::string& hostPath, const TFileSecurity& sec);
// The default rights word of host mode bits (owner, group, others: read,
// write; delete follows write).
std::uint16_t RightsFromMode(unsigned mode);

// Whether `who` may do `what` (kDenyRead/kDenyWrite/kDenyDelete) to a file
// of `sec`: user 0 of group 0 may do everything.
bool AccessAllowed(const TFileSecurity& sec, const TIdentity& who, std::uint16_t what);
// Password checks (the machine's salted hashes, the tries' delays) are in
// Passwords.h.

// The security area entries the directory searches fill (shared by every
// process, like the system's area): entry k of 4.
struct TSecAreaEntry {
  std::string name8 = "        ";  // base name blank-padded to 8
  TFileSecurity sec;
};
void StoreSecurityEntry(unsigned k, const TSecAreaEntry& e);
bool LoadSecurityEntries(TSecAreaEntry (&out)[4]);

}  // namespace machine
