/*
 * Turns a typed pattern into the sorted list a file dialog shows, and holds the name and path
 * rules used on the way. ReadFileEntries expands the pattern, splits it, scans files once per
 * extension, then scans directories and finally adds the parent entry. Entries enter the
 * collection through its Compare, which ends in CompareEntries, and both ordering and filtering
 * read the global SortMode. That mode must therefore be set before a scan and stay unchanged while
 * the list is searched. Rules that depend on the user take the numbers as arguments, and short
 * overloads supply the current ones from mdos::Os().
 */
#include "files/FileList.h"

#include <algorithm>

#include "machine/dos/Dos.h"
#include "machine/dos/SearchRec.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"
#include "toolkit/Memory.h"

namespace files {

void ResetTagCounters() {
  TagCount = 0;
  TagBytes = 0;
  TagKBytes = 0;
}

namespace {

// Has no result for equality, so callers test for a difference first.
int Sign(bool greater) { return greater ? 1 : -1; }

int CompareNames(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // by code: char_traits compares as unsigned
  return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

// Takes up to three characters after the first dot: "A.TXT" gives "TXT". A name without a dot
// gives an empty type, which sorts before the others.
std::string_view TypeOf(std::string_view name) {
  auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1, 3);
}

}  // namespace

// Files come first, then directories, then the parent entry, whatever the mode. Equal keys fall
// through to the name comparison. Without that, two files of the same date or size would compare
// as equal, and the collection would drop one of them. The two filter modes have no key of their
// own and sort by name.
int CompareEntries(const TFileEntry& a, const TFileEntry& b, std::uint8_t mode) {
  if (a.IsParent()) return 1;
  if (b.IsParent()) return -1;
  if (a.IsDir() && !b.IsDir()) return 1;
  if (b.IsDir() && !a.IsDir()) return -1;
  // Directories are ordered by name even under a type, date, size or owner sort.
  if (a.IsDir() && b.IsDir()) mode = smName;
  switch (mode) {
    case smType: {
      int c = CompareNames(TypeOf(a.name), TypeOf(b.name));
      if (c != 0) return c;
      break;
    }
    case smDate:
      if (a.time != b.time) return Sign(a.time > b.time);
      break;
    case smSize:
      if (a.size != b.size) return Sign(a.size > b.size);
      break;
    case smOwner:
      // The group is the high byte and so outweighs the user: user 200 of group 0 has key 200 and
      // sorts before user 5 of group 1 with key 261.
      if (OwnerKey(a.security) != OwnerKey(b.security)) return Sign(OwnerKey(a.security) > OwnerKey(b.security));
      break;
    default:
      break;
  }
  return CompareNames(a.name, b.name);
}

int CompareEntries(const TFileEntry& a, const TFileEntry& b) { return CompareEntries(a, b, SortMode); }

bool PassesFilter(const mdos::TSecurityRecord& sec, std::uint8_t mode, std::uint8_t userNo, std::uint8_t groupNo) {
  // Without security the owner numbers decide nothing, so every entry passes in any mode.
  if (userNo == mdos::kNoSecurity) return true;
  if (mode == smGroupFilter) return sec.group == groupNo;
  if (mode == smUserFilter) return sec.user == userNo && sec.group == groupNo;
  return true;
}

bool PassesFilter(const mdos::TSecurityRecord& sec) {
  return PassesFilter(sec, SortMode, mdos::Os().UserNo, mdos::Os().GroupNo);
}

// The owner picks the first mark, then a password may replace it. Without security the result is
// blank and passwords are not looked at.
char EntryMark(const mdos::TSecurityRecord& sec, std::uint8_t userNo, std::uint8_t groupNo,
               std::uint16_t defaultPassword, bool usePassword) {
  if (userNo == mdos::kNoSecurity) return ' ';
  char mark = ' ';
  if (sec.user == userNo && sec.group == groupNo) {
    mark = ' ';
  } else if (sec.user == 0 && sec.group == 0) {
    mark = '\xC4';  // ─
  } else {
    mark = '\x04';  // diamond
  }
  if (usePassword && sec.password != 0) {
    // A file protected with the own default password opens without asking.
    if (mark == ' ' || sec.password != defaultPassword) mark = '*';
  }
  return mark;
}

std::string EntryTextOf(const TFileEntry& e, std::uint8_t userNo, std::uint8_t groupNo,
                        std::uint16_t defaultPassword) {
  std::string s(1, EntryMark(e.security, userNo, groupNo, defaultPassword, true));
  s += e.name.view();
  if (e.IsDir()) s += '\\';
  return s;
}

// ---- text-extension table ----

namespace {

// Each text is exactly four characters, padded with blanks, because the table is read back in
// steps of four bytes.
constexpr std::array<std::string_view, kTextExtInUse> kDefaultTextExts = {
    ".   ", ".ME ", ".MAP", ".BAK", ".BAS", ".H  ", ".C  ", ".LIS", ".PAS", ".ASM",
    ".A86", ".SYM", ".EQU", ".INC", ".LST", ".PRN", ".DOK", ".DOC", ".BAT", ".TXT",
};

// With an 11-character start marker the slots begin at offset 11, so the second slot is at 15. The
// count byte follows 24 slots and the 3-character end marker, at 11 + 96 + 3 = 110.
constexpr std::size_t kTextExtSlotsOffset = kTextExtStartMarker.size();
constexpr std::size_t kTextExtCountOffset = kTextExtSlotsOffset + 4 * kTextExtSlots + kTextExtEndMarker.size();

constexpr std::array<std::uint8_t, kTextExtAreaSize> MakeTextExtArea() {
  std::array<std::uint8_t, kTextExtAreaSize> a{};
  std::size_t p = 0;
  auto put = [&](std::string_view s) {
    for (char c : s) a[p++] = static_cast<std::uint8_t>(c);
  };
  put(kTextExtStartMarker);
  for (std::size_t i = 0; i < kTextExtSlots; ++i) put(i < kTextExtInUse ? kDefaultTextExts[i] : ".???");
  put(kTextExtEndMarker);
  a[p++] = static_cast<std::uint8_t>(kTextExtInUse);
  put(kTextExtCountMarker);
  return a;
}

}  // namespace

// Not const: it stays in the initialised data of the program file, where an
// operator may patch it, and is read from there at run time.
extern std::array<std::uint8_t, kTextExtAreaSize> gTextExtPatchArea;
std::array<std::uint8_t, kTextExtAreaSize> gTextExtPatchArea = MakeTextExtArea();

std::span<const std::uint8_t> TextExtPatchArea() { return gTextExtPatchArea; }

// An area that is too short gives an empty list. The count byte comes from patchable data, so it
// is capped: a value of 200 still reads only 24 slots.
std::vector<std::string> TextExtensionsOf(std::span<const std::uint8_t> area) {
  std::vector<std::string> out;
  if (area.size() < kTextExtAreaSize) return out;
  std::size_t count = std::min<std::size_t>(area[kTextExtCountOffset], kTextExtSlots);
  for (std::size_t i = 0; i < count; ++i) {
    std::string ext;
    for (std::size_t k = 0; k < 4; ++k) ext += static_cast<char>(area[kTextExtSlotsOffset + 4 * i + k]);
    out.push_back(ext);
  }
  return out;
}

std::vector<std::string> TextExtensions() { return TextExtensionsOf(TextExtPatchArea()); }

// ---- name helpers ----

TPathParts SplitPath(std::string_view path) {
  // "C:\DIR\A.B.TXT" gives "C:\DIR\", "A.B" and ".TXT", while "C:FILE" gives "C:" and "FILE".
  // Joining the three parts restores the path, so a scan can put another extension in place of the
  // last part.
  TPathParts p;
  auto cut = path.find_last_of('\\');
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  std::string_view rest = path;
  if (cut != std::string_view::npos) {
    p.dir = std::string(path.substr(0, cut + 1));
    rest = path.substr(cut + 1);
  }
  // Only the last part is searched, so a dot in a directory name does not start an extension.
  auto dot = rest.find_last_of('.');
  if (dot == std::string_view::npos) {
    p.name = std::string(rest);
  } else {
    p.name = std::string(rest.substr(0, dot));
    p.ext = std::string(rest.substr(dot));
  }
  return p;
}

namespace {
// Only text is raised to upper case; what must already be in capitals.
bool ContainsUpper(std::string_view text, std::string_view what) {
  std::string up;
  for (char c : text) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return up.find(what) != std::string::npos;
}
}  // namespace

bool IsWildName(std::string_view text) {
  return text.find_first_of("?*/") != std::string_view::npos || ContainsUpper(text, ".T__") ||
         ContainsUpper(text, ".C__");
}

std::string StripWildChars(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != '?' && c != '*') s += c;
  }
  return s;
}

// The eight stars do not depend on the password's length: "C:\A;PW\B" becomes "C:\A;********\B".
// Text without ";" is returned as it is.
std::string MaskPassword(std::string_view text) {
  auto semi = text.find(';');
  if (semi == std::string_view::npos) return std::string(text);
  auto end = text.find('\\', semi + 1);
  std::string s(text.substr(0, semi + 1));
  s += "********";
  if (end != std::string_view::npos) s += text.substr(end);
  return s;
}

bool IsRelativeName(machine::PathStr& text) {
  std::string_view v = text.view();
  auto b = v.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    text = "";
    return true;
  }
  auto e = v.find_last_not_of(' ');
  // v looks into text itself, so the trimmed part is copied to a string before the assignment, and
  // the view is taken again afterwards.
  text = std::string(v.substr(b, e - b + 1));
  v = text.view();
  return !(v[0] == '\\' || (v.size() >= 2 && v[1] == ':'));
}

bool NameCharsValid(std::string_view dir, std::string_view name) {
  // The backslash must stay last: the directory check cuts off the final character to allow it.
  constexpr std::string_view kBad = ",=+<>|\"[] \\";
  if (name.find_first_of(kBad) != std::string_view::npos) return false;
  return dir.find_first_of(kBad.substr(0, kBad.size() - 1)) == std::string_view::npos;
}

// The result has at least one element for an ordinary extension, even an empty one, so the
// caller's loop still runs one search.
std::vector<std::string> ScanExtensions(std::string_view ext) {
  std::string up;
  for (char c : ext) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (up == ".C__") return {".CMD", ".COM", ".EXE"};
  if (up == ".T__") {
    std::vector<std::string> t = TextExtensions();
    std::reverse(t.begin(), t.end());  // last in use first; the list is sorted anyway
    return t;
  }
  return {std::string(ext)};
}

// ---- on the machine ----

bool ExpandName(std::string_view name, std::string& full) {
  full.clear();
  // A "/" in the last part of the name starts a switch ("*.*/S"), not a
  // directory: only the part before is expanded, the rest stays as typed.
  std::size_t cut = name.find_last_of('\\');
  if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':') cut = 1;
  const std::size_t last = cut == std::string_view::npos ? 0 : cut + 1;
  // Directory passwords stay with their directories: the scan needs them.
  if (name.find('/', last) == std::string_view::npos) return machine::Dos_ExpandPathWithPasswords(name, full) == 0;
  std::string dir;
  // A name without a directory part is resolved against the current directory through ".".
  if (machine::Dos_ExpandPathWithPasswords(last == 0 ? std::string_view(".") : name.substr(0, last), dir) != 0)
    return false;
  if (!dir.ends_with('\\')) dir += '\\';
  full = dir + mdos::UpperCase(name.substr(last));
  return true;
}

bool IsDirectory(std::string_view path) {
  // A name ending in "\" names no entry (a directory search for it fails on DOS).
  if (path.empty() || path.back() == '\\') return false;
  machine::TSearchRec rec;
  // A search with the directory attribute also returns ordinary files, so the attribute of the
  // found entry is tested as well.
  return machine::Dos_FindFirst(path, kAttrDirectory, rec) == 0 && (rec.Attr() & kAttrDirectory) != 0;
}

bool DriveUsable(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter == 'L') return false;
  if (letter < 'A' || letter > 'Z') return false;
  machine::TDiskFree df;
  // DOS numbers the drives from 1 for A, as 0 would mean the current drive. It answers 0xFFFF
  // sectors per cluster for an invalid drive.
  machine::Dos_DiskFree(static_cast<std::uint8_t>(letter - 'A' + 1), df);
  return df.sectorsPerCluster != 0xFFFF;
}

bool DirPathValid(std::string_view path) {
  std::string full;
  if (!ExpandName(path, full)) return false;
  // A root such as "C:\" has no directory entry to find, so the drive is tested instead.
  if (full.size() <= 3) return !full.empty() && DriveUsable(full[0]);
  // IsDirectory refuses names that end in a backslash.
  if (full.back() == '\\') full.pop_back();
  return IsDirectory(full);
}

bool FileNameValid(std::string_view name) {
  TPathParts p = SplitPath(name);
  if (!p.dir.empty() && !DirPathValid(p.dir)) return false;
  return NameCharsValid(p.dir, p.name);
}

// On failure dir keeps its old value.
bool CurrentDirOf(char letter, std::string& dir) {
  std::string sub;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (machine::Dos_GetCurrentDir(letter, sub) != 0) return false;
  dir = std::string(1, letter) + ":\\" + sub;
  return true;
}

std::string CurrentDirSlash() {
  std::string dir;
  if (!CurrentDirOf(machine::Dos_GetCurrentDrive(), dir)) return {};
  // A root is three characters long and already ends in a backslash.
  if (dir.size() > 3) dir += '\\';
  return dir;
}

// The texts begin with a colon because they are appended to a message; other codes add nothing.
std::string_view InaccessibleReason(std::uint16_t dosError) {
  switch (dosError) {
    case 5: return ": access denied.";
    case 15: return ": illegal disk.";
    case 86: return ": password.";
    default: return "";
  }
}

namespace {

std::unique_ptr<TFileEntry> EntryOf(const machine::TSearchRec& rec, const mdos::TSecurityRecord& sec) {
  auto e = std::make_unique<TFileEntry>();
  e->attr = rec.Attr();
  e->time = static_cast<std::int32_t>(rec.DateTime());
  e->size = static_cast<std::int32_t>(rec.Size());
  e->name = rec.Name();
  e->security = sec;
  return e;
}

// Carries the current user's numbers and no password, so the parent entry gets a blank mark.
mdos::TSecurityRecord OwnSecurity() {
  return {mdos::Os().UserNo, mdos::Os().GroupNo, 0, 0};
}

// Inserts e; false when the list cannot grow any more.
bool Add(TFileEntryCollection& list, std::unique_ptr<TFileEntry> e, TScanReport& report) {
  // Running short of memory and reaching the collection's limit are reported through the same
  // flag. On a false result the entry is freed and the caller ends its scan.
  if (!toolkit::MemoryWouldStayFree(sizeof(TFileEntry))) {
    report.tooMany = true;
    return false;
  }
  auto st = list.Insert(std::move(e));
  if (st == toolkit::TCollStatus::overflow || st == toolkit::TCollStatus::lowMemory) {
    report.tooMany = true;
    return false;
  }
  return true;  // a duplicate is dropped
}

}  // namespace

std::unique_ptr<TFileEntryCollection> ReadFileEntries(std::string_view pattern, TScanReport& report) {
  report = {};
  TagCount = 0;
  auto list = std::make_unique<TFileEntryCollection>();
  std::string full;
  if (!ExpandName(pattern, full)) full = std::string(pattern);
  TPathParts p = SplitPath(full);
  const bool security = mdos::Os().UserNo != mdos::kNoSecurity;
  machine::TSearchRec rec;
  mdos::TSecurityRecord sec;

  // Files.
  for (const std::string& ext : ScanExtensions(p.ext)) {
    // The break after a failed Add leaves only the inner loop; this test ends the loop over the
    // extensions.
    if (report.tooMany) break;
    for (auto rc = mdos::FindFirstSec(p.dir + p.name + ext, kFileSearchMask, rec, sec); rc == 0;
         rc = mdos::FindNextSec(rec, sec)) {
      if (rec.Attr() & kAttrDirectory) continue;
      // The owner filter applies to files only; the directory pass below does not use it.
      if (!PassesFilter(sec)) continue;
      if (!Add(*list, EntryOf(rec, sec), report)) break;
    }
  }
  // Directories.
  if (!report.tooMany) {
    if (security) mdos::P_Delay(1);
    for (auto rc = mdos::FindFirstSec(p.dir + "*.*", kAttrDirectory, rec, sec); rc == 0;
         rc = mdos::FindNextSec(rec, sec)) {
      // Names that begin with a dot are skipped here, which leaves out "." and ".."; the parent is
      // added separately below.
      if (!(rec.Attr() & kAttrDirectory) || rec.Name().starts_with('.')) continue;
      if (!Add(*list, EntryOf(rec, sec), report)) break;
    }
  }
  // The parent entry, always present below a drive root.
  if (p.dir.size() > 3) {
    std::unique_ptr<TFileEntry> parent;
    if (security) mdos::P_Delay(1);
    std::uint16_t rc = mdos::FindFirstSec(p.dir + "*.*", kAttrDirectory, rec, sec);
    if (rc == 0) {
      mdos::P_Delay(1);
      // The first entry found is expected to be "." and the second "..". If the second is anything
      // else, a parent entry is made up below.
      if (mdos::FindNextSec(rec, sec) == 0 && rec.Name() == "..") {
        parent = EntryOf(rec, sec);
        parent->security = OwnSecurity();
      }
    } else {
      // The failure is only reported: the made-up entry is still inserted, so the list offers a
      // way out of a directory that cannot be read.
      report.parentFailed = true;
      report.parentError = rc;
    }
    if (!parent) {
      parent = std::make_unique<TFileEntry>();
      parent->attr = kAttrDirectory;
      parent->time = kParentEntryTime;
      parent->name = "..";
      parent->security = OwnSecurity();
    }
    // The way back is kept even when the list is full: it takes the last place.
    if (list->IsFull()) list->AtFree(list->Count() - 1);
    if (list->Insert(std::move(parent)) == toolkit::TCollStatus::lowMemory) report.tooMany = true;
  }
  return list;
}

}  // namespace files
