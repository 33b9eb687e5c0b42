/*
 * Reads the user file, finds the security data of files met in a directory search, and turns both
 * into display text. ReadUserFile first asks the system for the own group and user, because
 * ParseUserFile checks the environment names against the entry with those numbers. For searches,
 * FindFirstSec and FindNextSec run the DOS call and at once copy the matching entry from the
 * security area in system data. The owner texts then combine such a record with the names stored
 * in TOsState.
 */
#include "mdos/Security.h"

#include <vector>

#include "machine/dos/Dos.h"
#include "machine/system/SysCalls.h"
#include "machine/system/Sysdat.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {

namespace {

std::string_view Column(std::string_view line, std::size_t from, std::size_t count) {
  // A line too short to reach the column gives an empty text; substr would throw for a start
  // beyond the end.
  if (from >= line.size()) return {};
  return line.substr(from, count);
}

std::string TrimTrailingBlanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// Splits a DOS text into lines (CR LF or LF); Ctrl-Z ends the text.
std::vector<std::string_view> TextLines(std::string_view text) {
  // The lines are views into the given text, so that text must outlive them.
  std::vector<std::string_view> lines;
  if (auto eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Only a CR directly before the line end is dropped; one inside the line stays.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

const char kUserFile[] = "USER.INF";

}  // namespace

bool HexValue(std::string_view text, std::uint16_t& value) {
  value = 0;
  // Accepts capital hex digits only, so a blank or a small letter fails, while an empty text gives
  // 0 and true. "1F" runs 1, then 1 * 16 + 15 = 31.
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    value = static_cast<std::uint16_t>(value * 16u + digit);
  }
  return true;
}

std::string UserFilePath(std::string_view systemDir) {
  std::string path(systemDir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + kUserFile;
}

TFault ParseUserFile(std::string_view fileText, TOsState& os) {
  os.UserNames.Clear();
  std::vector<std::string_view> lines = TextLines(fileText);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // A blank line describes no user (it would otherwise read as group 0,
    // user 0 and collide with the real entry of that pair).
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::uint16_t group = 0;
    std::uint16_t user = 0;
    if (!HexValue(Column(line, 0, 2), group) || !HexValue(Column(line, 2, 2), user)) {
      return Fault(56, std::string("Error in ") + kUserFile + "\r\n");
    }
    // The columns are hexadecimal but the limits decimal: user "3F" is 63 and passes, "40" is 64
    // and fails, as does group "10", which is 16.
    if (group > 15 || user > 63) {
      return Fault(55, "Error reading InfFile. Max Group=15, Max User=63\r\nGroup=" + std::to_string(group) +
                           "  User=" + std::to_string(user) +
                           "\r\nWrite to programmer if your demand is higher.\r\n");
    }
    // Must come before Set, which would overwrite the earlier entry whose text the message shows.
    if (const std::string* old = os.UserNames.Find(group, user)) {
      return Fault(54, "Error: duplicate Group/User Group:" + std::to_string(group) + " User:" +
                           std::to_string(user) + "\r\n" + *old + "\r\n");
    }
    // Stores 26 columns from column 5: 13 of user name and 13 of group name, padding included.
    // OwnerTextOf squeezes the blanks later.
    os.UserNames.Set(group, user, std::string(Column(line, 5, 26)));
    // With the numbers still at 255 no line can match, since the limits above allow at most 15 and
    // 63, and the environment names then go unchecked.
    if (group == os.GroupNo && user == os.UserNo) {
      std::string userName = TrimTrailingBlanks(Column(line, 5, 13));
      std::string groupName = TrimTrailingBlanks(Column(line, 18, 13));
      if (!os.EnvUserName.empty() && os.EnvUserName.view() != userName) {
        return Fault(214, "Environment Error:\r\nSET USERNAME=\"" + os.EnvUserName.str() + "\"   correct:\"" +
                              userName + "\"\r\n");
      }
      // An unset name is taken from the file; one that is set must equal the file's exactly,
      // including case, or start-up ends with a fault.
      if (os.EnvUserName.empty()) os.EnvUserName = userName;
      if (!os.EnvGroupName.empty() && os.EnvGroupName.view() != groupName) {
        return Fault(215, "Environment Error:\r\nSET GROUPNAME=\"" + os.EnvGroupName.str() + "\"  correct:\"" +
                              groupName + "\"\r\n");
      }
      if (os.EnvGroupName.empty()) os.EnvGroupName = groupName;
    }
  }
  return {};
}

TSecurityRecord SecurityOfEntry(std::span<const std::uint8_t> entry, std::string_view foundName) {
  TSecurityRecord sec;
  for (std::size_t i = 0; i < 8; ++i) {
    char stored = static_cast<char>(machine::GetByte(entry, machine::TSecEntryOfs::Name + i));
    // Stored names are padded with blanks, so the first blank ends the comparison. For a found
    // name "A.TXT" and a stored "A", it ends before the dot is compared.
    if (stored == ' ') break;
    char found = i < foundName.size() ? foundName[i] : '\0';
    // A different name means the slot holds another file's data, so the untouched default record
    // goes back.
    if (stored != found) return sec;
  }
  sec.user = machine::GetByte(entry, machine::TSecEntryOfs::User);
  sec.group = machine::GetByte(entry, machine::TSecEntryOfs::Group);
  sec.rights = machine::GetWord(entry, machine::TSecEntryOfs::Rights);
  sec.password = machine::GetWord(entry, machine::TSecEntryOfs::Password);
  return sec;
}

namespace {
std::uint16_t EntryOffset(const TOsState& os, std::uint16_t reservedWord) {
  // The area has four slots, chosen by the remainder: word 6 uses slot 2. Words four apart share a
  // slot, which is why SecurityOfEntry compares the name before it trusts the contents.
  return static_cast<std::uint16_t>(os.SecurityArea + machine::TSecurityLayout::EntrySize * (reservedWord % 4));
}
}  // namespace

TSecurityRecord SecurityOfFoundIn(const TSysdat& sys, const TOsState& os, std::uint16_t reservedWord,
                                  std::string_view foundName) {
  // Without a known user or a recognised security area there is no slot to read, and offset 0 must
  // not be taken for one.
  if (os.UserNo == kNoSecurity || os.SecurityArea == 0) return {};
  std::string entry = sys.Bytes(EntryOffset(os, reservedWord), machine::TSecurityLayout::EntrySize);
  return SecurityOfEntry(std::span(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()), foundName);
}

void SecurityOfFound(const machine::TSearchRec& rec, TSecurityRecord& sec) {
  const TOsState& os = Os();
  sec = {};
  if (os.UserNo == kNoSecurity || os.SecurityArea == 0) return;
  std::array<std::uint8_t, machine::TSecurityLayout::EntrySize> entry{};
  // Reads the running system's data directly, so this belongs right after the search that filled
  // the slot; a later search may reuse it.
  machine::S_ReadSysdatBytes(EntryOffset(os, rec.EntryIndex()), entry);
  sec = SecurityOfEntry(entry, rec.Name());
}

namespace {
template <typename Search>
std::uint16_t SearchWithSecurity(Search search, machine::TSearchRec& rec, TSecurityRecord& sec) {
  // The raised priority covers both the search and the slot read, because the slot lies in
  // system-wide data that can change between the two.
  if (Os().UserNo != kNoSecurity) {
    P_Priority(kPriorityRaised);
    P_Delay(0);
  }
  std::uint16_t code = search();
  if (code == 0) {
    SecurityOfFound(rec, sec);
  } else {
    sec = {};
  }
  // Runs after success and failure alike, so a search leaves the process at normal priority.
  P_Priority(kPriorityNormal);
  return code;
}
}  // namespace

std::uint16_t FindFirstSec(std::string_view path, std::uint8_t attributes, machine::TSearchRec& rec,
                           TSecurityRecord& sec) {
  return SearchWithSecurity([&] { return machine::Dos_FindFirst(path, attributes, rec); }, rec, sec);
}

std::uint16_t FindNextSec(machine::TSearchRec& rec, TSecurityRecord& sec) {
  return SearchWithSecurity([&] { return machine::Dos_FindNext(rec); }, rec, sec);
}

std::string OwnerText(const TSecurityRecord& sec) {
  TSnapshot snap;
  return OwnerTextOf(sec, Os(), Pd(snap.Sys(), Os().OwnPD).GlobalPassword());
}

TFault ReadUserFile(TOsState& os) {
  // Without a system directory there is no file to look for; this is no fault, and the identity
  // stays at its defaults.
  if (os.SystemDir.empty()) return {};
  std::uint16_t value = 0xFFFF;
  if (machine::S_ServiceIdentity(0, value) == 0) os.DefaultRights = value;
  value = 0xFFFF;
  if (machine::S_ServiceIdentity(2, value) == 0) {
    // Group in the high byte, user in the low one: 0205h is group 2, user 5.
    os.GroupNo = static_cast<std::uint8_t>(value >> 8);
    os.UserNo = static_cast<std::uint8_t>(value & 0xFF);
  }
  std::string text;
  std::uint16_t handle = 0;
  bool ok = machine::Dos_Open(UserFilePath(os.SystemDir), machine::kOpenRead, handle) == 0;
  if (ok) {
    std::array<std::uint8_t, 4096> buf{};
    for (;;) {
      std::size_t got = 0;
      if (machine::Dos_Read(handle, buf, got) != 0) {
        // A read error ends in the same fault as a missing file, so a partly read list is never
        // parsed; the handle is still closed below.
        ok = false;
        break;
      }
      if (got == 0) break;
      text.append(reinterpret_cast<const char*>(buf.data()), got);
    }
    machine::Dos_Close(handle);
  }
  if (!ok) return Fault(46, std::string(kUserFile) + " not found\r\n");
  return ParseUserFile(text, os);
}

std::string RightsText(std::uint16_t rights) {
  std::string t = " rwd rwd rwd";
  for (unsigned k = 0; k < 3; ++k) {
    // Each group of three letters has its own four bits, lowest first, and a set bit removes a
    // right: 8 for r, 4 for w, 1 for d. For 0850h the groups are 0, 5 and 8, which gives " rwd r--
    // -wd".
    unsigned bits = (rights >> (4 * k)) & 0x0F;
    if (bits & 0x8) t[1 + 4 * k] = '-';
    if (bits & 0x4) t[2 + 4 * k] = '-';
    if (bits & 0x1) t[3 + 4 * k] = '-';
  }
  return t;
}

std::string OwnerTextOf(const TSecurityRecord& sec, const TOsState& os, std::uint16_t globalPassword) {
  std::string t;
  bool own = sec.user == os.UserNo && sec.group == os.GroupNo;
  // The owner is named only for files of somebody else, and only if the user file has an entry for
  // the pair.
  if (sec.user != 255 && sec.group != 255 && !own) {
    if (const std::string* entry = os.UserNames.Find(sec.group, sec.user)) {
      t = (sec.user == 0 && sec.group == 0) ? "\xC4" : "\x04";
      t += "Owner=" + *entry;
      while (!t.empty() && static_cast<unsigned char>(t.back()) <= 0x20) t.pop_back();
      // Erases one blank of a pair until no pair is left, so the padded columns "BOB", blanks,
      // "STAFF" become "BOB STAFF".
      for (std::size_t p; (p = t.find("  ")) != std::string::npos;) t.erase(p, 1);
    }
  }
  if (sec.password != 0) {
    if (!t.empty()) t += ' ';
    t += "*Passw";
    // Marks an own file whose password equals the global password of the own process.
    if (sec.password == globalPassword && own) t += '\x18';
  }
  // Rights follow only an owner or password mark; an own file without a password gives an empty
  // text.
  if (!t.empty()) t += RightsText(sec.rights);
  return t;
}

std::string UserLineText() { return UserLineText(Os()); }

std::string UserLineText(const TOsState& os) {
  // Without a known group there is no user line, even if the environment supplied names.
  if (os.GroupNo == kNoSecurity) return {};
  return os.EnvUserName.str() + "  " + os.EnvGroupName.str() + "  /F=" + RightsText(os.DefaultRights);
}

}  // namespace mdos
