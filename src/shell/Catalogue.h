#pragma once
// The catalogue of command files: where they are searched, which are left
// out, how duplicates are ordered, and how an entry is shown and found by
// its first letter. Directory and file access go through TCatalogueSource so
// that tests can serve a fake directory tree.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"
#include "mdos/Security.h"

namespace shell {

inline constexpr int kMaxCommandDirs = 10;

// The searched directories, numbered 1..count.
struct TCommandDirs {
  std::array<machine::PathStr, kMaxCommandDirs> dirs{};
  int count = 0;

  const machine::PathStr& operator[](int number) const { return dirs[static_cast<std::size_t>(number - 1)]; }
};

// Splits `value` (ZELK, or PATH when ZELK is empty; only its first 79
// characters) at ";" into at most 10 directories. An empty entry stands for
// the current directory; `fullPath` expands each entry to a full path, and a
// trailing "\" of a root is removed ("C:\" gives "C:").
TCommandDirs BuildCommandDirs(std::string_view zelk, std::string_view path,
                              const std::function<machine::PathStr(std::string_view)>& fullPath);

// AUTOEXEC, MENU, START + 3 characters, AUX + one digit: batch files of the
// system and of this program itself that are never listed.
bool IsExcludedName(std::string_view name);

struct TCommandItem {
  virtual ~TCommandItem() = default;
  machine::BString<8> name;        // file name without extension, upper case
  machine::CommentStr description; // first comment line of the file
  std::uint8_t dirIndex = 1;       // 1..10, number in TCommandDirs
  bool excluded = false;
  mdos::TSecurityRecord security;
};

// Command items sorted by name (and, with duplicates allowed, by directory
// number); owns its items. Equal items are not stored.
class TCommandCollection {
 public:
  static constexpr std::size_t kMaxItems = 16380;

  explicit TCommandCollection(bool dupMode = false) : dupMode_(dupMode) { items_.reserve(32); }

  // <0, 0, >0 as a sorts before, equal to, after b.
  int Compare(const TCommandItem& a, const TCommandItem& b) const;

  // Inserts in order; false (the item is dropped) when an equal item is
  // already stored or the collection is full.
  bool Insert(std::unique_ptr<TCommandItem> item);
  bool ContainsEqual(const TCommandItem& item) const;
  bool Full() const { return items_.size() >= kMaxItems; }

  int Count() const { return static_cast<int>(items_.size()); }
  const TCommandItem& At(int i) const { return *items_[static_cast<std::size_t>(i)]; }
  bool DupMode() const { return dupMode_; }
  void SetDupMode(bool on) { dupMode_ = on; }
  void Clear() { items_.clear(); }

 private:
  bool dupMode_ = false;
  std::vector<std::unique_ptr<TCommandItem>> items_;
};

struct TFoundFile {
  machine::BString<12> name;  // "NAME.EXT" as the directory returns it
  mdos::TSecurityRecord security;
};

// Directory searches, text files, environment and path expansion as the
// catalogue needs them.
class TCatalogueSource {
 public:
  virtual ~TCatalogueSource() = default;
  virtual std::string GetEnv(std::string_view name) = 0;
  virtual machine::PathStr FullPath(std::string_view dir) = 0;
  // Normal, read-only and hidden files matching `pattern`.
  virtual bool FindFirst(std::string_view pattern, TFoundFile& found) = 0;
  virtual bool FindNext(TFoundFile& found) = 0;
  // Feeds the file's lines (without line ends) to `line` until it returns
  // false or the file ends; false when the file cannot be opened.
  virtual bool ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) = 0;
};

// Fills `dirs` from ZELK or PATH and `catalogue` with the listed files.
// Returns false when the catalogue ran full and the scan stopped early.
bool ScanCommandDirs(TCatalogueSource& source, TCommandDirs& dirs, TCommandCollection& catalogue);

// Two-character owner marker shown between name and description.
machine::BString<2> OwnerMarker(const mdos::TSecurityRecord& security, std::uint8_t userNo, std::uint8_t groupNo);

// The list box text of item i: "    NAME" + marker + description, cut to
// maxLen; empty when i is not an item.
std::string CommandListText(const TCommandCollection& catalogue, int i, std::size_t maxLen,
                            std::uint8_t userNo, std::uint8_t groupNo);

// " ZELK=" + the directories joined with ";" + " " + a rule of 62 F0h.
std::string CommandPathText(const TCommandDirs& dirs);

// The " PATH=..." and " APPEND=..." information lines: label and value
// upper-cased, cut to the 80 columns of the screen.
std::string InfoLineText(std::string_view label, std::string_view value);

// What a typed character does in the command list.
struct TQuickSelect {
  enum Action : std::uint8_t { Pass, Focus, Consume, Help };
  Action action = Pass;
  int index = -1;  // with Focus: the item to focus
};

TQuickSelect QuickSelect(const TCommandCollection& catalogue, int focused, char typed);

}  // namespace shell
