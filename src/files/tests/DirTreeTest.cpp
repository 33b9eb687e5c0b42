// Table tests of the directory tree's texts: free space, directory marks,
// which drives are listed or floating, the tree lines of a directory and of
// the drive list, and the reasons of a refused change of directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/DirTree.h"

namespace files {
namespace {

// Every text but the empty one for zero is ten characters wide, which keeps the column aligned. Up
// to 1500 kB the amount is given in kB, above that in MB with one decimal: 1501 / 1024 is 1.47 and
// prints as 1.5.
TEST(DirTreeText, FreeSpaceColumnsAndUnits) {
  const struct {
    std::uint32_t bytes;
    const char* text;
  } cases[] = {
      {0, ""},
      {512, "      1 kB"},                // half a kB rounds up
      {1023 * 1024, "   1023 kB"},
      {1500 * 1024, "   1500 kB"},        // the limit itself stays in kB
      {1501 * 1024, "    1.5 MB"},
      {100u * 1024 * 1024, "  100.0 MB"},
      {0xFFFFFFFFu, " 4096.0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeSpaceText(c.bytes), c.text) << c.bytes;
  machine::TDiskFree df{4, 1000, 512, 2000};
  // The fourth number, 2000, does not enter the result: the free bytes are the product of the
  // first three, here 2 048 000.
  EXPECT_EQ(FreeBytesOf(df), 4u * 1000u * 512u);
  machine::TDiskFree big{64, 0xFFFF, 512, 0xFFFF};  // needs all 32 bits
  EXPECT_EQ(FreeBytesOf(big), 64u * 0xFFFFu * 512u);
}

TEST(DirTreeText, DirectoryMarks) {
  const struct {
    mdos::TSecurityRecord r;
    std::uint8_t user, group;
    const char* marks;
  } cases[] = {
      {{5, 1, 0x0FFF, 0}, mdos::kNoSecurity, mdos::kNoSecurity, ""},      // no security
      {{5, 1, 0x0FFF, 0x1234}, mdos::kNoSecurity, mdos::kNoSecurity, "*"},
      {{5, 1, 0x0FFF, 0}, 5, 1, ""},                                       // own directory
      {{5, 1, 0x0FFF, 7}, 5, 1, "*"},
      {{2, 2, 0x0000, 0}, 5, 1, "\x04"},                                   // other owner, open
      {{2, 2, 0x0100, 0}, 5, 1, "\x04\xB6"},                               // other group: 0F00h applies
      {{2, 2, 0x0010, 0}, 5, 1, "\x04"},                                   // other group: 00F0h does not
      {{2, 1, 0x0010, 0}, 5, 1, "\x04\xB6"},                               // same group, other user
      {{2, 1, 0x0100, 0}, 5, 1, "\x04"},
      {{0, 0, 0x0FF0, 0}, 5, 1, "\xB6"},                                   // superuser's: no diamond
      {{2, 2, 0x0FF0, 9}, 0, 0, "*\x04"},                                  // the superuser is never restricted
  };
  // A nonzero last field of the record gives the star. The diamond stands for an owner who is
  // neither the caller nor user 0. The last mark depends on the rights digit for the caller's
  // relation to the owner: rights 0010h restrict user 5 of group 1 on a directory of user 2 in
  // group 1, since 0010h & 00F0h is nonzero, but not on one of group 2, where 0010h & 0F00h is
  // zero.
  for (const auto& c : cases) {
    EXPECT_EQ(DirMarksOf(c.r, c.user, c.group), c.marks)
        << int(c.r.user) << "/" << int(c.r.group) << " rights " << c.r.rights << " as " << int(c.user);
  }
}

// A map with one mapped drive: N, for example, sets bit 13 and puts its target at index 13, every
// other target being blank. The letter must be upper case, since it is turned into an index by
// subtracting 'A'.
mdos::TDriveMap MapOf(char drive, char target) {
  mdos::TDriveMap m;
  m.target.fill(' ');
  m.mapped.set(static_cast<std::size_t>(drive - 'A'));
  m.target[static_cast<std::size_t>(drive - 'A')] = target;
  return m;
}

TEST(DirTreeText, ListedAndFloatingDrives) {
  // Bit 0 is A, so L is bit 11, which is 0800h.
  const std::uint16_t logged = 0x0007 | 0x0800;  // A B C L
  const mdos::TDriveMap none = [] {
    mdos::TDriveMap m;
    m.target.fill(' ');
    return m;
  }();
  const mdos::TDriveMap nOnC = MapOf('N', 'C');
  const mdos::TDriveMap nOnD = MapOf('N', 'D');
  const mdos::TDriveMap qOnC = MapOf('Q', 'C');
  const struct {
    char letter;
    const mdos::TDriveMap* map;
    std::uint8_t station;
    bool listed;
  } cases[] = {
      {'C', &none, 0, true},  {'D', &none, 0, false}, {'L', &none, 0, false},   // L never
      {'A', &none, 0, true},  {'A', &none, 1, false}, {'B', &none, 1, false},   // remote: A and B not counted
      {'C', &none, 1, true},  {'N', &nOnC, 0, true},  {'N', &nOnD, 0, false},   // by the target's bit
      {'Q', &qOnC, 0, true},  {'Q', &none, 0, false}, {'c', &none, 0, true},
  };
  // A mapped drive is judged by the drive behind it: N on C tests bit 2, which is set, and N on D
  // tests bit 3, which is clear. L stays out although its own bit is set.
  for (const auto& c : cases) {
    EXPECT_EQ(DriveListedIn(c.letter, logged, *c.map, c.station), c.listed) << c.letter << " st " << int(c.station);
  }
  const mdos::TDriveMap lOnC = MapOf('L', 'C');
  const struct {
    char letter;
    const mdos::TDriveMap* map;
    std::uint8_t station, targetKind;
    bool floating;
  } floats[] = {
      {'N', &nOnC, 0, 0, true},  {'N', &nOnC, 1, 1, true}, {'N', &nOnC, 1, 0, false},  // remote: fixed targets only
      {'C', &nOnC, 0, 1, false}, {'L', &lOnC, 0, 1, false},
  };
  // At station 0 a mapping alone makes a drive floating; at station 1 the kind of the target
  // decides as well. L is excluded even when it is mapped.
  for (const auto& f : floats) {
    EXPECT_EQ(IsFloatingIn(f.letter, *f.map, f.station, f.targetKind), f.floating)
        << f.letter << " st " << int(f.station) << " kind " << int(f.targetKind);
  }
}

// Comparing whole vectors of one field also catches a missing or surplus line, and a failure
// prints the complete tree.
std::vector<std::string> Texts(const std::vector<TTreeLine>& lines) {
  std::vector<std::string> t;
  for (const auto& l : lines) t.push_back(l.text);
  return t;
}
std::vector<std::string> Dirs(const std::vector<TTreeLine>& lines) {
  std::vector<std::string> t;
  for (const auto& l : lines) t.push_back(l.dir);
  return t;
}

TEST(DirTreeLines, DirectoryTreeWithAndWithoutSubdirectories) {
  // Some literals below are split after a hex escape because a following A or C would be read as a
  // further hex digit of the same escape.
  const TDriveInfo root{"\xC4\xC4\xC4", "   12.0 MB"};
  const struct {
    const char* dir;
    std::vector<TSubdirName> subdirs;
    std::vector<std::string> texts;
    std::vector<std::string> dirs;
    int current;
  } cases[] = {
      {"C:\\", {}, {"Disks", "\xC0\xC4\xC4\xC4\xC4\xC4" "C:\\   12.0 MB"}, {"Disks", "C:\\"}, 1},
      {"C:\\WORK\\SRC",
       {},
       {"Disks", "\xC0\xC4\xC2\xC4\xC4\xC4" "C:\\   12.0 MB", "  \xC0\xC4\xC2WORK", "    \xC0\xC4\xC4SRC"},
       {"Disks", "C:\\", "C:\\WORK", "C:\\WORK\\SRC"},
       3},
      {"C:\\WORK",
       {{"", "ONE"}},
       {"Disks", "\xC0\xC4\xC2\xC4\xC4\xC4" "C:\\   12.0 MB", "  \xC0\xC4\xC2WORK", "    \xC0\xC4\xC4ONE"},
       {"Disks", "C:\\", "C:\\WORK", "C:\\WORK\\ONE"},
       2},
      {"C:\\",
       {{"", "A"}, {"*", "B"}, {"\x04\xB6", "C"}},
       {"Disks", "\xC0\xC4\xC2\xC4\xC4\xC4" "C:\\   12.0 MB", "  \xC0\xC2\xC4" "A", "   \xC3\xC4*B",
        "   \xC0\xC4\x04\xB6" "C"},
       {"Disks", "C:\\", "C:\\A", "C:\\B", "C:\\C"},
       1},
  };
  // Each path component gets a line one step further in, and the subdirectories follow below the
  // last one. The third character of the root line is a plain stroke when nothing hangs below it
  // and a downward branch otherwise. Marks such as the star appear in the text only: the line "*B"
  // still leads to C:\B.
  for (const auto& c : cases) {
    // No line has the index -1, so a call that failed to set the result would show up. For C:\WORK
    // the index is 2: "Disks", the root, then WORK, whatever subdirectories follow.
    int current = -1;
    auto lines = PathTreeLines(c.dir, root, c.subdirs, current);
    EXPECT_EQ(Texts(lines), c.texts) << c.dir;
    EXPECT_EQ(Dirs(lines), c.dirs) << c.dir;
    EXPECT_EQ(current, c.current) << c.dir;
  }
}

TEST(DirTreeLines, DriveListBranchesAndCurrentDrive) {
  // The first string stands before the drive letter and the second after it: r and two strokes, F,
  // then the free space.
  TDriveInfo plain;
  TDriveInfo net{"r\xC4\xC4", "    1.5 MB"};
  TDriveInfo mapped{"\xC4s\xC4", " \xCD\x10" "C:\\WORK"};
  const struct {
    std::vector<TListedDrive> drives;
    char currentDrive;
    std::vector<std::string> texts;
    int current;
  } cases[] = {
      {{{'C', plain}}, 'C', {"Disks", " \xC0\xC4\xC4\xC4\xC4" "C"}, 1},
      {{{'A', plain}, {'C', plain}}, 'C', {"Disks", "\xC0\xC2\xC4\xC4\xC4\xC4" "A", " \xC0\xC4\xC4\xC4\xC4" "C"}, 2},
      {{{'C', plain}, {'F', net}, {'N', mapped}},
       'F',
       {"Disks", "\xC0\xC2\xC4\xC4\xC4\xC4" "C", " \xC3\xC4r\xC4\xC4" "F    1.5 MB",
        " \xC0\xC4\xC4s\xC4N \xCD\x10" "C:\\WORK"},
       2},
      {{{'C', plain}}, 'D', {"Disks", " \xC0\xC4\xC4\xC4\xC4" "C"}, 0},  // current drive not listed
  };
  for (const auto& c : cases) {
    int current = -1;
    auto lines = DriveListLines(c.drives, c.currentDrive, current);
    EXPECT_EQ(Texts(lines), c.texts);
    EXPECT_EQ(current, c.current);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].dir, std::string(1, c.drives[i - 1].letter) + ":");
    }
  }
}

TEST(DirTreeLines, LastLineCorrection) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"    \xC0\xC4\xC2SRC", "    \xC0\xC4\xC4SRC"},  // a directory without children
      {"  \xC0\xC2\xC4ONE", "  \xC0\xC4\xC4ONE"},      // the only subdirectory
      {"   \xC3\xC4LAST", "   \xC0\xC4LAST"},         // the last of several
      {"\xC0\xC4\xC2\xC4\xC4\xC4" "C:\\", "\xC0\xC4\xC4\xC4\xC4\xC4" "C:\\"},
      {"plain", "plain"},
  };
  // The last line may not point to anything further down: a downward branch becomes a plain stroke
  // and a side branch becomes a corner. Characters are replaced one for one, so the name keeps its
  // column, and a text without branches is left alone.
  for (const auto& c : cases) {
    std::string s = c.in;
    CorrectLastLine(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(DirTreeText, RefusedChangeOfDirectory) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {3, " Path not found."},          {5, " Access right violated."},   {86, " PASSWORD protected."},
      {15, " Invalid disk specified."}, {21, " Disk hardware error 21"},  {156, " Disk hardware error 156"},
      {50, " Network problem 50"},      {59, " Network problem 59"},      {64, " Network problem 64"},
      {71, " Network problem 71"},      {60, " Error # 60"},              {72, " Error # 72"},
      {2, " Error # 2"},                {22, " Error # 22"},
  };
  // Codes 60 and 72 get the general text while 59, 64 and 71 count as network problems, so that
  // group is not one unbroken range from 50 to 71. Likewise 21 is a hardware error but 22 is not.
  for (const auto& c : cases) EXPECT_EQ(ChangeDirErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace files
