#pragma once
// The directory tree of the work directory dialog: its lines, the list box
// that shows them, the drive information texts and the marks of a
// directory's security record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/Dos.h"
#include "mdos/Security.h"
#include "mdos/SysCalls.h"
#include "toolkit/Collections.h"
#include "toolkit/Controls.h"
#include "toolkit/Lists.h"

namespace files {

// The directory the drive-list line stands for, and its display text.
inline constexpr std::string_view kDisksLine = "Disks";

struct TTreeLine {
  std::string text;  // what the tree shows
  std::string dir;   // the directory the line stands for ("C:" for a drive)
};

// Marker ("\xC4\xC4\xC4", "r" first for a network drive, "s" second for a
// mapped one) and information text of a drive.
struct TDriveInfo {
  std::string marker = "\xC4\xC4\xC4";
  std::string info;
};

// ---- pure rules ----

// Free space as the tree shows it: "  ??? ..." is not made here; empty for
// no free bytes, else right-aligned in 7 columns with " MB" (1 decimal,
// above 1500 kB) or " kB".
std::string FreeSpaceText(std::uint32_t freeBytes);
// Free bytes of a DOS 36h answer (32 bits).
std::uint32_t FreeBytesOf(const machine::TDiskFree& df);

// Marks of a directory entry: "*" for a password, the diamond for another
// owner (not user 0 of group 0), "\xB6" when rights restrict the user.
std::string DirMarksOf(const mdos::TSecurityRecord& r, std::uint8_t userNo, std::uint8_t groupNo);

// Whether a drive is listed, from the logged-in drives and the drive map.
bool DriveListedIn(char letter, std::uint16_t loginVector, const mdos::TDriveMap& map, std::uint8_t stationNo);
// Whether a drive is a mapped (floating) one; targetKind is DriveKind of its target.
bool IsFloatingIn(char letter, const mdos::TDriveMap& map, std::uint8_t stationNo, std::uint8_t targetKind);

// The lines of a directory's tree: the root line (with the drive's marker
// and information), one line per component, one per subdirectory (with its
// marks), the last line corrected. current receives the index of dir's line.
struct TSubdirName {
  std::string marks;
  std::string name;
};
std::vector<TTreeLine> PathTreeLines(std::string_view dir, const TDriveInfo& rootInfo,
                                     const std::vector<TSubdirName>& subdirs, int& current);
// The last line of a tree loses its open branch ("\xC0" followed by two
// line characters, or the first "\xC3" becomes "\xC0").
void CorrectLastLine(std::string& line);

// The drive list: one line per listed drive, "\xC0\xC2\xC4" first, " \xC3\xC4"
// between, " \xC0\xC4" last; current is the index of currentDrive's line.
struct TListedDrive {
  char letter = 'C';
  TDriveInfo info;
};
std::vector<TTreeLine> DriveListLines(const std::vector<TListedDrive>& drives, char currentDrive, int& current);

// The reason shown after "Invalid directory." for a DOS code.
std::string ChangeDirErrorText(std::uint16_t dosError);

// ---- on the machine ----

std::string DiskSpaceText(char letter);
std::string DirMarks(const mdos::TSecurityRecord& r);
bool DriveListed(char letter);
bool IsFloating(char letter);
TDriveInfo DriveInfo(char letter);

// ---- the list box ----

class TDirTreeLines : public toolkit::TCollection<TTreeLine> {};

class TDirTreeBox : public toolkit::TListViewer {
 public:
  TDirTreeBox(const toolkit::TRect& bounds, toolkit::TScrollBar* bar);

  std::string GetText(int item, int maxLen) const override;
  // The current line (the tree's own directory) shows in the selected colour.
  bool IsSelected(int item) const override { return item == current; }
  void HandleEvent(toolkit::TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;

  // Replaces the lines (the old ones are freed) and focuses the current one.
  void NewLines(std::unique_ptr<TDirTreeLines> lines, std::int16_t currentLine);
  const TDirTreeLines& Lines() const { return *lines_; }
  const TTreeLine* FocusedLine() const { return lines_->At(focused); }

  machine::BString<67> treeDir;
  std::int16_t current = 0;
  // Made the default button while the tree has the focus.
  toolkit::TButton* chooseButton = nullptr;

 private:
  std::unique_ptr<TDirTreeLines> lines_ = std::make_unique<TDirTreeLines>();
};

// Builds the tree for a directory or for "Disks" (the drive list).
void BuildTree(TDirTreeBox& tree, std::string_view dir);

}  // namespace files
