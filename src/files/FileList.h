#pragma once
// The file list model: one record per listed file or directory, the order
// of the entries under the chosen sort key, the owner filters, the marks
// shown before the names, tagging counters and the name helpers that every
// file dialog uses.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"
#include "mdos/Security.h"
#include "toolkit/Collections.h"

namespace files {

// DOS attribute bits of a found entry.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
// Files searched with read-only and archive, so hidden and system files stay out.
inline constexpr std::uint8_t kFileSearchMask = 0x21;

// 1 January 1980, 00:00:00 as packed date and time.
inline constexpr std::int32_t kParentEntryTime = 0x00210000;

struct TFileEntry {
  std::uint8_t attr = 0;
  std::int32_t time = 0;
  std::int32_t size = 0;
  machine::BString<12> name;
  mdos::TSecurityRecord security;
  bool tagged = false;

  bool IsDir() const { return (attr & kAttrDirectory) != 0; }
  bool IsParent() const { return name.view() == ".."; }
};

// Sort keys, set from the switch typed after a pattern.
enum : std::uint8_t {
  smName = 0, smGroupFilter = 1, smUserFilter = 2, smType = 3, smDate = 4, smSize = 5, smOwner = 6,
};

// Global to all file lists: read while a list is built and while keys are searched.
inline std::uint8_t SortMode = smName;

// Tag counters of the list being tagged.
inline std::int16_t TagCount = 0;
inline std::uint32_t TagBytes = 0;
inline std::uint32_t TagKBytes = 0;
void ResetTagCounters();

// Size in whole kB, rounded up.
constexpr std::uint32_t KBytesOf(std::int32_t size) {
  return (static_cast<std::uint32_t>(size) + 1023u) >> 10;
}

// The owner key of the owner sort: user in the low byte, group in the high.
constexpr std::uint16_t OwnerKey(const mdos::TSecurityRecord& s) {
  return static_cast<std::uint16_t>(s.user | (s.group << 8));
}

// -1, 0 or 1 as a sorts before, equal to or after b under `mode`.
int CompareEntries(const TFileEntry& a, const TFileEntry& b, std::uint8_t mode);
int CompareEntries(const TFileEntry& a, const TFileEntry& b);

// The filter of the "/G" and "/U" switches (userNo 255: no security).
bool PassesFilter(const mdos::TSecurityRecord& sec, std::uint8_t mode, std::uint8_t userNo, std::uint8_t groupNo);
bool PassesFilter(const mdos::TSecurityRecord& sec);

// The mark before a name: blank, "\xC4" (owned by user 0 of group 0) or the
// diamond (another owner); with usePassword a protected entry shows "*"
// unless it only carries the own default password.
char EntryMark(const mdos::TSecurityRecord& sec, std::uint8_t userNo, std::uint8_t groupNo,
               std::uint16_t defaultPassword, bool usePassword);
// Mark followed by the name, "\" after a directory.
std::string EntryTextOf(const TFileEntry& e, std::uint8_t userNo, std::uint8_t groupNo, std::uint16_t defaultPassword);

// The sorted collection of a file list; equal entries are not both kept.
class TFileEntryCollection : public toolkit::TSortedCollection<TFileEntry> {
 public:
  int Compare(const TFileEntry& a, const TFileEntry& b) const override { return CompareEntries(a, b); }
};

// ---- the text-extension table (patchable in the program file) ----

inline constexpr std::string_view kTextExtStartMarker = " \"*.T__\"==>";
inline constexpr std::string_view kTextExtEndMarker = "-->";
inline constexpr std::string_view kTextExtCountMarker = "<--PATCH # ";
inline constexpr std::size_t kTextExtSlots = 24;
inline constexpr std::size_t kTextExtInUse = 20;
inline constexpr std::size_t kTextExtAreaSize =
    kTextExtStartMarker.size() + 4 * kTextExtSlots + kTextExtEndMarker.size() + 1 + kTextExtCountMarker.size();

// The area as the program file holds it.
std::span<const std::uint8_t> TextExtPatchArea();
// The in-use extensions of an area (four characters each, blanks kept);
// the count is limited to the slots.
std::vector<std::string> TextExtensionsOf(std::span<const std::uint8_t> area);
std::vector<std::string> TextExtensions();

// ---- name helpers ----

// A path split into directory (up to and including the last "\" or the
// drive colon), name and extension (from the last "." of the last part).
struct TPathParts {
  std::string dir;
  std::string name;
  std::string ext;
};
TPathParts SplitPath(std::string_view path);

// Contains "?", "*", "/", ".T__" or ".C__".
bool IsWildName(std::string_view text);
std::string StripWildChars(std::string_view text);
// The characters after the first ";" up to the next "\" become "********".
std::string MaskPassword(std::string_view text);
// Trims blanks at both ends of text (cut to 79); true when it is empty or
// neither begins with "\" nor has ":" second.
bool IsRelativeName(machine::PathStr& text);
// The name part holds none of , = + < > | " [ ] blank \ (the directory part
// none of them but "\").
bool NameCharsValid(std::string_view dir, std::string_view name);
// The extensions a pattern extension stands for (".C__", ".T__" or itself).
std::vector<std::string> ScanExtensions(std::string_view ext);

// ---- on the machine ----

// The full path of a name; false when DOS cannot expand it.
bool ExpandName(std::string_view name, std::string& full);
bool IsDirectory(std::string_view path);
bool DriveUsable(char letter);
bool DirPathValid(std::string_view path);
bool FileNameValid(std::string_view name);
// Current directory of the current drive, "\" appended unless a root.
std::string CurrentDirSlash();
// Current directory of a drive as a full path ("C:\DIR"); false on failure.
bool CurrentDirOf(char letter, std::string& dir);

// What a scan found besides the entries.
struct TScanReport {
  bool tooMany = false;          // stopped for memory or the collection limit
  bool parentFailed = false;     // the directory could not be searched
  std::uint16_t parentError = 0; // DOS code of that search
};

// The reason added to "Directory is not accessible".
std::string_view InaccessibleReason(std::uint16_t dosError);

// Reads the entries matching pattern (a path whose last part may hold
// wildcards or a pseudo-extension) in the current sort mode and filters.
std::unique_ptr<TFileEntryCollection> ReadFileEntries(std::string_view pattern, TScanReport& report);

}  // namespace files
