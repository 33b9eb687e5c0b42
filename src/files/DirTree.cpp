/*
 * Builds the directory tree and the drive list shown in a list box, and gathers the marks and
 * texts beside each entry. BuildTree collects drives or subdirectories from the system,
 * PathTreeLines or DriveListLines turns them into lines, and TDirTreeBox takes over the finished
 * collection. Functions ending in Of or In work on passed values alone, while their counterparts
 * read the shared state in mdos::Os(). That state includes the login vector, which BuildTree
 * refreshes first and which a failed disk query can change.
 */
#include "files/DirTree.h"

#include <cmath>
#include <cstdio>

#include "files/FileList.h"
#include "machine/system/SysCalls.h"
#include "mdos/OsState.h"
#include "toolkit/Controls.h"
#include "toolkit/Program.h"

namespace files {
namespace {

constexpr char kLast = '\xC0';    // corner
constexpr char kTee = '\xC2';     // branch down
constexpr char kLine = '\xC4';    // horizontal
constexpr char kSide = '\xC3';    // branch right

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

bool IsMapped(char letter, const mdos::TDriveMap& map) {
  letter = Upper(letter);
  // The range check must come first, because the letter is turned into a bit index right after it.
  return letter >= 'A' && letter <= 'Z' && map.mapped.test(static_cast<std::size_t>(letter - 'A'));
}

char TargetOf(char letter, const mdos::TDriveMap& map) {
  letter = Upper(letter);
  if (!IsMapped(letter, map)) return letter;
  char t = Upper(map.target[static_cast<std::size_t>(letter - 'A')]);
  // A target that is no letter falls back to the drive itself, so a damaged map entry makes the
  // drive count as its own target.
  return (t >= 'A' && t <= 'Z') ? t : letter;
}

}  // namespace

std::uint32_t FreeBytesOf(const machine::TDiskFree& df) {
  // The cast comes first so that the multiplication is unsigned from the start. For example, 8
  // sectors times 1000 clusters times 512 bytes gives 4,096,000.
  return static_cast<std::uint32_t>(df.sectorsPerCluster) * df.freeClusters * df.bytesPerSector;
}

std::string FreeSpaceText(std::uint32_t freeBytes) {
  if (freeBytes == 0) return {};
  double kb = freeBytes / 1024.0;
  char buf[32];
  // Exactly 1500 kB is still shown in kB; above that the text changes to MB. 4,096,000 bytes are
  // 4000 kB and appear as "3.9 MB", right-aligned in seven places.
  if (kb > 1500) {
    std::snprintf(buf, sizeof buf, "%7.1f MB", kb / 1024.0);
  } else {
    std::snprintf(buf, sizeof buf, "%7.0f kB", std::round(kb));
  }
  return buf;
}

std::string DirMarksOf(const mdos::TSecurityRecord& r, std::uint8_t userNo, std::uint8_t groupNo) {
  std::string s;
  // The password mark is set before any question of identity, so the owner sees it too, and so
  // does everybody when security is off.
  if (r.password != 0) s += '*';
  if (userNo == mdos::kNoSecurity) return s;
  if (r.user == userNo && r.group == groupNo) return s;
  if (!(r.user == 0 && r.group == 0)) s += '\x04';
  if (!(userNo == 0 && groupNo == 0)) {
    // The viewer's group decides which bits count: 0x00F0 for the record's own group, 0x0F00 for
    // another. With rights of 0x0040 a member of the same group sees the mark and a member of
    // another group does not.
    std::uint16_t bits = r.group != groupNo ? (r.rights & 0x0F00) : (r.rights & 0x00F0);
    if (bits != 0) s += '\xB6';
  }
  return s;
}

bool DriveListedIn(char letter, std::uint16_t loginVector, const mdos::TDriveMap& map, std::uint8_t stationNo) {
  letter = Upper(letter);
  if (letter == 'L') return false;
  char t = TargetOf(letter, map);
  // The vector has 16 bits, one for each drive from A to P, so a target beyond P cannot be looked
  // up in it. A mapped drive is judged by its target, and L is refused in either role.
  if (t < 'A' || t > 'P' || t == 'L') return false;
  std::uint16_t v = loginVector;
  // On a station other than 0 the two lowest bits are ignored, whatever the vector says.
  if (stationNo != 0) v &= static_cast<std::uint16_t>(~0x0003u);
  return (v & mdos::DriveBit(t)) != 0;
}

bool IsFloatingIn(char letter, const mdos::TDriveMap& map, std::uint8_t stationNo, std::uint8_t targetKind) {
  letter = Upper(letter);
  if (letter == 'L' || !IsMapped(letter, map)) return false;
  // Station 0 treats every mapped drive as floating; elsewhere the kind of the target drive has to
  // be 1.
  return stationNo == 0 || targetKind == 1;
}

// Nothing follows the last line, so its branch must not lead further down. A line with a corner
// has the two characters behind it made horizontal, turning corner, tee, line into corner, line,
// line. A line without a corner has its side branch turned into one.
void CorrectLastLine(std::string& line) {
  std::size_t corner = line.find(kLast);
  if (corner != std::string::npos) {
    for (std::size_t i = corner + 1; i < corner + 3 && i < line.size(); ++i) line[i] = kLine;
    return;
  }
  std::size_t side = line.find(kSide);
  if (side != std::string::npos) line[side] = kLast;
}

// Needs a dir that starts with a root such as "C:\". For "C:\A\B" the lines are the disks line,
// the root, "C:\A" and "C:\A\B", so current becomes 3; the subdirectories follow behind it.
std::vector<TTreeLine> PathTreeLines(std::string_view dir, const TDriveInfo& rootInfo,
                                     const std::vector<TSubdirName>& subdirs, int& current) {
  std::vector<TTreeLine> lines;
  lines.push_back({std::string(kDisksLine), std::string(kDisksLine)});
  std::string root(dir.substr(0, 3));
  lines.push_back({std::string{kLast, kLine, kTee} + rootInfo.marker + root + rootInfo.info, root});
  std::string indent = "  ";
  std::string sofar = root;
  std::size_t pos = 3;
  while (pos < dir.size()) {
    std::size_t end = dir.find('\\', pos);
    if (end == std::string_view::npos) end = dir.size();
    std::string comp(dir.substr(pos, end - pos));
    pos = end + 1;
    // A trailing or doubled backslash yields an empty component, which must not become a level of
    // its own.
    if (comp.empty()) continue;
    if (sofar.back() != '\\') sofar += '\\';
    sofar += comp;
    lines.push_back({indent + std::string{kLast, kLine, kTee} + comp, sofar});
    // Two blanks more per level put the next corner right under the tee of the line above.
    indent += "  ";
  }
  // Taken before the subdirectories are added, so that it points at dir itself and not at the last
  // line.
  current = static_cast<int>(lines.size()) - 1;
  std::string e = lines.back().dir;
  if (e.back() != '\\') e += '\\';
  bool first = true;
  for (const auto& s : subdirs) {
    // Only the first subdirectory carries the corner that hangs from the parent's tee; the later
    // ones branch off the vertical that its own tee begins.
    std::string branch = first ? std::string{kLast, kTee, kLine} : std::string{' ', kSide, kLine};
    first = false;
    lines.push_back({indent + branch + s.marks + s.name, e + s.name});
  }
  CorrectLastLine(lines.back().text);
  return lines;
}

std::vector<TTreeLine> DriveListLines(const std::vector<TListedDrive>& drives, char currentDrive, int& current) {
  std::vector<TTreeLine> lines;
  lines.push_back({std::string(kDisksLine), std::string(kDisksLine)});
  // Stays on the disks line when the current drive is not among the listed ones.
  current = 0;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const auto& d = drives[i];
    // The test for the last drive comes before the one for the first, so a single drive gets the
    // closing corner and no branch leading down.
    std::string branch = i + 1 == drives.size() ? std::string{' ', kLast, kLine}
                         : i == 0               ? std::string{kLast, kTee, kLine}
                                                : std::string{' ', kSide, kLine};
    if (Upper(d.letter) == Upper(currentDrive)) current = static_cast<int>(lines.size());
    lines.push_back({branch + d.info.marker + std::string(1, d.letter) + Cut(d.info.info, 80),
                     std::string(1, d.letter) + ":"});
  }
  return lines;
}

std::string ChangeDirErrorText(std::uint16_t e) {
  switch (e) {
    case 3: return " Path not found.";
    case 5: return " Access right violated.";
    case 86: return " PASSWORD protected.";
    case 15: return " Invalid disk specified.";
    case 21: case 23: case 25: case 26: case 27: case 30: case 34: case 100: case 152: case 154: case 156:
      return " Disk hardware error " + std::to_string(e);
    default: break;
  }
  // Codes between the two ranges, such as 60, fall through to the general text " Error # 60".
  if ((e >= 50 && e <= 59) || (e >= 64 && e <= 71)) return " Network problem " + std::to_string(e);
  return " Error # " + std::to_string(e);
}

// ---- on the machine ----

std::string DiskSpaceText(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return {};
  machine::TDiskFree df;
  machine::Dos_DiskFree(static_cast<std::uint8_t>(letter - 'A' + 1), df);
  // DOS reports an invalid drive with 0xFFFF. For A and B the drive is then taken out of the login
  // vector and reset, and the text tells whether the reset worked; other drives get no text.
  if (df.sectorsPerCluster == 0xFFFF) {
    if (letter != 'A' && letter != 'B') return {};
    mdos::Os().LoginVector &= static_cast<std::uint16_t>(~mdos::DriveBit(letter));
    return machine::Drv_Reset(mdos::DriveBit(letter)) == 0 ? "  ??? ^C" : "  ??? !!";
  }
  return FreeSpaceText(FreeBytesOf(df));
}

std::string DirMarks(const mdos::TSecurityRecord& r) { return DirMarksOf(r, mdos::Os().UserNo, mdos::Os().GroupNo); }

bool DriveListed(char letter) {
  if (Upper(letter) == 'L') return false;
  // An empty vector is refreshed before it is consulted. The text the call returns is not needed
  // here.
  if (mdos::Os().LoginVector == 0) mdos::LoggedDrivesText();
  return DriveListedIn(letter, mdos::Os().LoginVector, mdos::DriveMap(), mdos::Os().StationNo);
}

bool IsFloating(char letter) {
  letter = Upper(letter);
  if (letter == 'L') return false;
  mdos::TDriveMap map = mdos::DriveMap();
  if (!IsMapped(letter, map)) return false;
  // The kind is queried only away from station 0, since IsFloatingIn does not look at it there.
  std::uint8_t kind = mdos::Os().StationNo == 0 ? 1 : mdos::DriveKind(TargetOf(letter, map));
  return IsFloatingIn(letter, map, mdos::Os().StationNo, kind);
}

TDriveInfo DriveInfo(char letter) {
  letter = Upper(letter);
  TDriveInfo d;
  if (letter > '@' && letter <= 'Z') {
    std::uint16_t dx = 0;
    // DOS counts drives from 1 for A, and bit 0x1000 of the returned word marks a remote drive.
    if (machine::Dos_IoctlRemote(static_cast<std::uint8_t>(letter - 'A' + 1), dx) == 0 && (dx & 0x1000) != 0) {
      d.marker[0] = 'r';
    }
  }
  bool floating = IsFloating(letter);
  // A floating drive shows the path it stands for, cut to 31 characters, in place of its free
  // space. A and B are asked for their space only when they are listed, so an unlisted floppy
  // drive is not touched here.
  if (floating) {
    d.marker[1] = 's';
    d.info = std::string(" \xCD\x10") + Cut(mdos::TruePath(std::string(1, letter) + ":\\"), 31);
  } else if (letter >= 'C' || ((letter == 'A' || letter == 'B') && DriveListed(letter))) {
    d.info = DiskSpaceText(letter);
  }
  return d;
}

// ---- the list box ----

TDirTreeBox::TDirTreeBox(const toolkit::TRect& bounds, toolkit::TScrollBar* bar)
    : TListViewer(bounds, 1, nullptr, bar) {}

std::string TDirTreeBox::GetText(int item, int maxLen) const {
  const TTreeLine* l = lines_->At(item);
  if (l == nullptr) return {};
  // A negative length must become 0 first, as it would otherwise convert to a huge size and cut
  // nothing.
  return Cut(l->text, static_cast<std::size_t>(maxLen < 0 ? 0 : maxLen));
}

void TDirTreeBox::HandleEvent(toolkit::TEvent& event) {
  if (event.what == toolkit::evMouseDown && event.mouse.doubleClick) {
    // The item under the mouse is worked out before the base class handles the click, because that
    // may scroll the list. The choose command is posted only when the click hit an item.
    int item = ItemAt(MakeLocal(event.mouse.where));
    TListViewer::HandleEvent(event);
    if (item >= 0) {
      toolkit::TEvent choose;
      choose.what = toolkit::evCommand;
      choose.message.command = 804;  // the dialog's choose command
      PutEvent(choose);
    }
    return;
  }
  TListViewer::HandleEvent(event);
}

void TDirTreeBox::SetState(std::uint16_t aState, bool enable) {
  TListViewer::SetState(aState, enable);
  // The choose button is the default button only while the tree has the focus, so it gains and
  // loses that role together with the focus.
  if ((aState & toolkit::sfFocused) && chooseButton != nullptr) chooseButton->MakeDefault(enable);
}

void TDirTreeBox::NewLines(std::unique_ptr<TDirTreeLines> lines, std::int16_t currentLine) {
  // The new lines have to be in place before the range is set, as the range is their count and the
  // focus moves within it.
  lines_ = std::move(lines);
  current = currentLine;
  SetRange(lines_->Count());
  topItem = 0;
  FocusItemNum(current);
  DrawView();
}

void BuildTree(TDirTreeBox& tree, std::string_view dir) {
  tree.treeDir = dir;
  mdos::LoggedDrivesText();
  std::vector<TTreeLine> lines;
  int current = 0;
  if (dir == kDisksLine) {
    std::vector<TListedDrive> drives;
    // The main console lists A and B even when they are not logged in.
    const bool mainConsole = mdos::Os().StationNo == 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
      if ((mainConsole && (c == 'A' || c == 'B')) || IsFloating(c) || DriveListed(c)) drives.push_back({c, {}});
    }
    // The details are fetched in a second pass because DriveInfo can clear the bit of A or B in
    // the login vector; by now the choice of drives is settled.
    for (auto& d : drives) d.info = DriveInfo(d.letter);
    lines = DriveListLines(drives, machine::Dos_GetCurrentDrive(), current);
  } else if (dir.size() >= 3) {
    TDriveInfo root = DriveInfo(dir[0]);
    std::vector<TSubdirName> subdirs;
    std::string e(dir);
    if (e.back() != '\\') e += '\\';
    machine::TSearchRec rec;
    mdos::TSecurityRecord sec;
    for (auto rc = mdos::FindFirstSec(e + "*.*", kAttrDirectory, rec, sec); rc == 0;
         rc = mdos::FindNextSec(rec, sec)) {
      std::string name = rec.Name();
      // A DOS search for directories returns plain files as well, and also the "." and ".."
      // entries; all of these are dropped.
      if ((rec.Attr() & kAttrDirectory) == 0 || name.empty() || name[0] == '.') continue;
      subdirs.push_back({DirMarks(sec), name});
    }
    lines = PathTreeLines(dir, root, subdirs, current);
  } else {
    lines.push_back({std::string(kDisksLine), std::string(kDisksLine)});
  }
  auto coll = std::make_unique<TDirTreeLines>();
  for (auto& l : lines) {
    // The loop ends at the first line the collection refuses, leaving a shortened tree. The
    // current line may then lie behind the end and is pulled back to the last one.
    if (coll->Insert(std::make_unique<TTreeLine>(std::move(l))) != toolkit::TCollStatus::ok) break;
  }
  if (current >= coll->Count()) current = coll->Count() - 1;
  tree.NewLines(std::move(coll), static_cast<std::int16_t>(current));
  if (auto* app = toolkit::TProgram::application) app->DrainKeys();
}

}  // namespace files
