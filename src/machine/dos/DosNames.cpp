/*
 * Maps between host file names and the DOS forms that programs see. Name checks, case folding and
 * wildcard matching work byte by byte on code page 437 text, and wildcard matching first brings
 * both sides to an 11-byte padded form. AssignDosNames takes a whole directory listing at once and
 * gives each entry a DOS name, keeping names that fit and making "~" aliases for the rest. Path
 * expansion folds a relative path onto the current directory supplied by a callback. The date
 * functions pack and unpack the 16-bit DOS fields. No function keeps state between calls.
 */
#include "machine/dos/DosNames.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "machine/Cp437.h"
#include "machine/DosError.h"
#include "machine/dev/DeviceNames.h"

namespace machine {

namespace {
// Code-page-437 lower-case letters that have an upper-case form in the set.
constexpr unsigned char kLowerCp[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0xA4};
// Paired with kLowerCp by index, so both tables must keep the same length and order: each case
// function loops over one and reads the other.
constexpr unsigned char kUpperCp[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0xA5};
}  // namespace

char DosUpper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  for (std::size_t i = 0; i < sizeof kLowerCp; ++i)
    if (u == kLowerCp[i]) return static_cast<char>(kUpperCp[i]);
  return c;
}

char DosLower(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  for (std::size_t i = 0; i < sizeof kUpperCp; ++i)
    if (u == kUpperCp[i]) return static_cast<char>(kLowerCp[i]);
  return c;
}

std::string DosUpperText(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = DosUpper(c);
  return r;
}

std::string DosLowerText(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = DosLower(c);
  return r;
}

// The dot counts as a bad character here, so callers split base and extension before testing.
bool IsDosNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x21 || u == 0x7F) return false;
  if (u >= 0x80) return u != 0xFF;
  static constexpr std::string_view kBad = "\"*+,./:;<=>?[\\]|";
  return kBad.find(c) == std::string_view::npos;
}

// Splits at the first dot, so a second dot lands in the extension and fails there: "A.B.C" is
// refused. "NAME." is refused too, for its empty extension.
bool IsDos83(std::string_view s) {
  auto dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  return std::all_of(base.begin(), base.end(), IsDosNameChar) && std::all_of(ext.begin(), ext.end(), IsDosNameChar);
}

std::string ToFcbForm(std::string_view s) {
  std::string out(11, ' ');
  if (s == "." || s == "..") {
    std::copy(s.begin(), s.end(), out.begin());
    return out;
  }
  auto dot = s.find('.');
  auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(at + i),
                  out.begin() + static_cast<std::ptrdiff_t>(at + width), '?');
        return;
      }
      out[at + i] = DosUpper(part[i]);
    }
  };
  fill(s.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(s.substr(dot + 1), 8, 3);
  return out;
}

// A "?" also matches the padding, so "A?.TXT" finds "A.TXT". "*" alone leaves the extension blank
// and finds only names without one, while "*.*" finds everything.
bool WildMatch(std::string_view pattern, std::string_view name) {
  std::string p = ToFcbForm(pattern);
  std::string n = ToFcbForm(name);
  for (std::size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

namespace {

// The name part before the last dot and the extension after it, cleaned of
// characters a DOS name cannot hold; leading dots (hidden host files) go.
void CleanParts(const std::string& cp, std::string& base, std::string& ext) {
  std::size_t start = cp.find_first_not_of('.');
  std::string s = start == std::string::npos ? std::string() : cp.substr(start);
  // Splits at the last dot, unlike IsDos83: "ARCHIVE.TAR.GZ" gives base "ARCHIVETAR" and extension
  // "GZ".
  auto dot = s.rfind('.');
  std::string b = dot == std::string::npos ? s : s.substr(0, dot);
  std::string e = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  auto clean = [](const std::string& in, std::size_t max) {
    std::string r;
    for (char c : in) {
      if (r.size() >= max) break;
      if (c == ' ' || c == '.') continue;
      r.push_back(IsDosNameChar(c) ? DosUpper(c) : '_');
    }
    return r;
  };
  base = clean(b, 64);
  ext = clean(e, 3);
  if (base.empty()) base = "_";
}

// A host name that can be shown as it is: 8.3, and not a device's name
// (a host file "aux.c" would otherwise be hidden behind the port).
bool FitsAsIs(const std::string& name) { return IsDos83(name) && !IsDeviceName(name); }

// FNV-1a with 32-bit wraparound. It depends only on the bytes, so a host name gives the same
// digits in every run.
std::uint32_t NameHash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

// Results stand in the order of entries, but names are handed out in host name order, so the
// outcome does not depend on how the directory was read. Adding or removing a file can still shift
// the alias numbers of others.
std::vector<std::string> AssignDosNames(const std::vector<THostEntry>& entries) {
  const std::size_t n = entries.size();
  std::vector<std::string> result(n);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return entries[a].hostName < entries[b].hostName; });

  // A name belongs to the entry whose insert succeeds. With "README" and "readme", the first sorts
  // lower and keeps README; the second falls through to pass 3 and becomes README~1.
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  std::vector<std::string> cp(n);
  for (std::size_t i = 0; i < n; ++i) cp[i] = DosUpperText(Utf8ToCp437(entries[i].hostName, '_'));

  // Pass 1: names that fit as they are.
  for (std::size_t i : order) {
    const std::string& h = entries[i].hostName;
    if (h == "." || h == "..") {
      result[i] = h;
      continue;
    }
    // Held back for pass 2, so that "tool" becomes TOOL.EXE, unless a real "tool.exe" has claimed
    // that name already; then it falls back to TOOL.
    bool bareExe = entries[i].executable && !entries[i].directory && cp[i].find('.') == std::string::npos;
    if (!bareExe && FitsAsIs(cp[i]) && taken.insert(cp[i]).second) result[i] = cp[i];
  }
  // Pass 2: extensionless executables as NAME.EXE.
  for (std::size_t i : order) {
    if (!result[i].empty() || !entries[i].executable || entries[i].directory) continue;
    if (cp[i].find('.') != std::string::npos) continue;
    std::string exe = cp[i] + ".EXE";
    if (FitsAsIs(exe) && taken.insert(exe).second) result[i] = exe;
    else if (FitsAsIs(cp[i]) && taken.insert(cp[i]).second) result[i] = cp[i];
  }
  // Pass 3: aliases. Counters per base and extension keep this linear in
  // the number of collisions, not quadratic in the directory size.
  std::unordered_map<std::string, unsigned> next, nextHashed;
  for (std::size_t i : order) {
    if (!result[i].empty()) continue;
    std::string base, ext;
    CleanParts(cp[i], base, ext);
    // Six characters are what a one-digit tail leaves of the base, so names with equal keys
    // compete for the same aliases and share one counter.
    std::string key = base.substr(0, 6) + "." + ext;
    unsigned& k = next[key];
    std::string dotExt = ext.empty() ? std::string() : "." + ext;
    std::string alias;
    // Four numbers are tried per key, counting those already taken by real names such as
    // "PROGRA~1.TXT"; later names go to the hashed form.
    while (k < 4) {
      ++k;
      std::string tail = "~" + std::to_string(k);
      alias = base.substr(0, 8 - tail.size()) + tail + dotExt;
      if (taken.insert(alias).second) break;
      // An empty alias tells the code below that no number was free.
      alias.clear();
    }
    if (alias.empty()) {
      // Many names share the base: two letters and a hash of the host name.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(NameHash(entries[i].hostName) & 0xFFFF));
      std::string stem = base.substr(0, 2) + hex;
      // Each stem remembers how far its numbers went, so that a crowded
      // stem costs one step per name, not one per earlier name.
      unsigned& m = nextHashed[stem + dotExt];
      while (true) {
        ++m;
        std::string tail = "~" + std::to_string(m);
        // A longer tail shortens the stem: stem "PR1A2F" gives "PR1A2F~1", and at 10 "PR1A2~10".
        // Stems can then coincide, which the insert check catches.
        alias = stem.substr(0, 8 - tail.size()) + tail + dotExt;
        if (taken.insert(alias).second) break;
      }
    }
    result[i] = alias;
  }
  return result;
}

// Purely textual: passwords and wildcards stay in the parts. "C:\DIR\*.TXT" gives 'C', "\DIR" and
// "*.TXT".
TDosPath SplitDosPath(std::string_view path) {
  TDosPath r;
  if (path.size() >= 2 && path[1] == ':') {
    r.drive = DosUpper(path[0]);
    path.remove_prefix(2);
  }
  auto slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) {
    r.name = std::string(path);
  } else {
    r.dir = std::string(path.substr(0, slash));
    // Keeps "\NAME" in the root distinct from a bare "NAME", whose empty dir means no directory
    // was given.
    if (r.dir.empty()) r.dir = "\\";
    r.name = std::string(path.substr(slash + 1));
  }
  return r;
}

// Cuts at the first ";", so further ones belong to the password, whose case is left alone.
void SplitPassword(std::string_view in, std::string& name, std::string& password) {
  auto p = in.find(';');
  name = std::string(in.substr(0, p));
  password = p == std::string_view::npos ? std::string() : std::string(in.substr(p + 1));
}

std::uint16_t ExpandDosPath(std::string_view path, char curDrive, const std::function<std::string(char)>& curDirOf,
                            std::string& out) {
  std::vector<std::string> passwords;
  return ExpandDosPathPw(path, curDrive, curDirOf, out, passwords);
}

// passwords runs parallel to the components of out, with an empty string where none was given.
// With current directory "DIR", "..\A;pw\B" on C: gives "C:\A\B" and {"pw", ""}. On an error out
// is empty, but passwords may hold entries already gathered.
std::uint16_t ExpandDosPathPw(std::string_view path, char curDrive,
                              const std::function<std::string(char)>& curDirOf, std::string& out,
                              std::vector<std::string>& passwords) {
  out.clear();
  passwords.clear();
  char drive = DosUpper(curDrive);
  if (path.size() >= 2 && path[1] == ':') {
    drive = DosUpper(path[0]);
    path.remove_prefix(2);
  }
  if (drive < 'A' || drive > 'Z') return kErrInvalidDrive;
  std::vector<std::string> parts;
  auto addParts = [&](std::string_view s, bool strict) -> bool {
    std::size_t i = 0;
    // Using <= visits the empty piece after a trailing separator and lets an empty string, the
    // root, pass once.
    while (i <= s.size()) {
      std::size_t j = s.find_first_of("\\/", i);
      if (j == std::string_view::npos) j = s.size();
      std::string_view c = s.substr(i, j - i);
      // Each component may carry its own ";password".
      std::string_view pw;
      if (auto semi = c.find(';'); semi != std::string_view::npos) {
        pw = c.substr(semi + 1);
        c = c.substr(0, semi);
        if (c.empty()) return false;
      }
      if (c.empty()) {
        // A doubled separator is an error; a trailing one is allowed.
        if (strict && j < s.size()) return false;
      } else if (c == ".") {
      } else if (c == "..") {
        // Going above the root is an error, not a stay at the root.
        if (parts.empty()) return false;
        parts.pop_back();
        passwords.pop_back();
      } else if (c.find_first_not_of('.') == std::string_view::npos) {
        return false;
      } else {
        parts.push_back(DosUpperText(c));
        passwords.emplace_back(pw);
      }
      i = j + 1;
    }
    return true;
  };
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) {
    std::string cur = curDirOf ? curDirOf(drive) : std::string();
    if (!addParts(cur, false)) return kErrPathNotFound;
  } else {
    // Without this the strict pass would take the leading separator for a doubled one.
    path.remove_prefix(1);
  }
  if (!addParts(path, true)) return kErrPathNotFound;
  out = std::string(1, drive) + ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return kErrNone;
}

// Seven bits of year since 1980, four of month, five of day: 15 March 2024 is 44, 3, 15, giving
// 586Fh. Only the year is clamped; month and day are just masked.
std::uint16_t PackDosDate(int year, int month, int day) {
  year = std::clamp(year, 1980, 2107);
  return static_cast<std::uint16_t>(((year - 1980) << 9) | ((month & 15) << 5) | (day & 31));
}

// Seconds are stored halved, so an odd second is lost: 13:45:31 packs to 6DAFh and reads back as
// 13:45:30.
std::uint16_t PackDosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>(((hour & 31) << 11) | ((minute & 63) << 5) | ((second / 2) & 31));
}

// Uses local time. With the date in the high word, packed values compare in time order.
std::uint32_t PackDosDateTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) return 0x00210000;  // 1 January 1980
  // Clamping the year alone would keep month and day and so break that order; later times all
  // become the last representable moment.
  if (tm.tm_year + 1900 > 2107)
    return (static_cast<std::uint32_t>(PackDosDate(2107, 12, 31)) << 16) | PackDosTime(23, 59, 58);
  // A leap second of 60 is held to 59, since its half, 30, would read back as second 60.
  return (static_cast<std::uint32_t>(PackDosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) << 16) |
         PackDosTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
}

// Fields are not checked, so a zero date yields month 0 and day 0.
void UnpackDosDate(std::uint16_t date, int& year, int& month, int& day) {
  year = 1980 + (date >> 9);
  month = (date >> 5) & 15;
  day = date & 31;
}

void UnpackDosTime(std::uint16_t time, int& hour, int& minute, int& second) {
  hour = time >> 11;
  minute = (time >> 5) & 63;
  second = (time & 31) * 2;
}

}  // namespace machine
