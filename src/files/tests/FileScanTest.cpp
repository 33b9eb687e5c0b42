// Directory scans on a test machine: pseudo-extensions, the parent entry,
// the owner filters with file security, an inaccessible directory and a
// list that cannot grow.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/FileList.h"
#include "machine/system/Security.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/OsState.h"
#include "toolkit/Memory.h"
#include "mdos/tests/SecureMachine.h"

namespace files {
namespace {

// Runs ReadFileEntries over files written on a test machine and compares what the list holds and
// in which order. Names turns a list into strings, with a backslash after each directory, so that
// one comparison covers presence, order and kind. FileScan works without file security; SecureScan
// adds users and owner records and runs as user 5 of group 1. SortMode and mdos::Os() belong to
// the process, so each fixture sets them up and puts SortMode back afterwards.
std::vector<std::string> Names(const TFileEntryCollection& c) {
  std::vector<std::string> v;
  for (int i = 0; i < c.Count(); ++i) v.push_back(c.At(i)->name.str() + (c.At(i)->IsDir() ? "\\" : ""));
  return v;
}

class FileScan : public ::testing::Test {
 protected:
  void SetUp() override {
    mdos::Os() = mdos::TOsState{};
    SortMode = smName;
    // J.HH and K.CC are in neither the text nor the program list, so no pseudo-extension may find
    // them. Each file holds ten bytes, the size checked further down.
    for (const char* f : {"readme", "a.h", "b.c", "c.txt", "d.exe", "e.doc", "f.cmd", "g.com", "h.bat", "i.me",
                          "j.hh", "k.cc"})
      ASSERT_TRUE(m.WriteFile('C', std::string("data/") + f, "0123456789"));
    ASSERT_TRUE(m.WriteFile('C', "data/sub/x.txt", "x"));
    ASSERT_TRUE(m.WriteFile('C', "data/zdir/y.txt", "y"));
  }
  void TearDown() override {
    // Lifts the limit set by the test of the list that cannot grow. Here it also happens when a
    // test stops at a failed assertion.
    toolkit::SimulateAvailableMemory(std::nullopt);
    SortMode = smName;
  }
  // For scans that must succeed: the report is checked here, so callers compare names alone.
  std::vector<std::string> Scan(const std::string& pattern) {
    TScanReport report;
    auto list = ReadFileEntries(pattern, report);
    EXPECT_FALSE(report.parentFailed) << pattern;
    EXPECT_FALSE(report.tooMany) << pattern;
    return Names(*list);
  }
  machine::TTestMachine m;
};

TEST_F(FileScan, PseudoExtensionsAndTheParentEntry) {
  // The pattern selects files but not directories: NOTHERE.* matches no file and still lists SUB,
  // ZDIR and the parent. The parent comes last.
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\DATA\\*.T__", {"A.H", "B.C", "C.TXT", "E.DOC", "H.BAT", "I.ME", "README", "SUB\\", "ZDIR\\", "..\\"}},
      {"C:\\DATA\\*.C__", {"D.EXE", "F.CMD", "G.COM", "SUB\\", "ZDIR\\", "..\\"}},
      {"C:\\DATA\\*.DOC", {"E.DOC", "SUB\\", "ZDIR\\", "..\\"}},
      {"C:\\DATA\\NOTHERE.*", {"SUB\\", "ZDIR\\", "..\\"}},
      {"C:\\DATA\\SUB\\*.*", {"X.TXT", "..\\"}},
      {"C:\\*.*", {"DATA\\"}},  // the root has no parent entry
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.pattern), c.names) << c.pattern;
}

TEST_F(FileScan, SizesTimesAndTheTagCountReset) {
  // Set to a wrong value, so that the 0 below must come from the scan.
  TagCount = 3;
  TScanReport report;
  auto list = ReadFileEntries("C:\\DATA\\C.TXT", report);
  EXPECT_EQ(TagCount, 0);
  ASSERT_GE(list->Count(), 1);
  const TFileEntry* e = list->At(0);
  EXPECT_EQ(e->name, "C.TXT");
  EXPECT_EQ(e->size, 10);
  EXPECT_NE(e->time, 0);
  EXPECT_FALSE(e->tagged);
  EXPECT_EQ(e->security, (mdos::TSecurityRecord{255, 255, 0xFFFF, 0}));
  const TFileEntry* parent = list->At(list->Count() - 1);
  EXPECT_TRUE(parent->IsParent());
  // The parent's record differs from that of the file in its third field, 0 in place of 0xFFFF, so
  // the two never compare equal.
  EXPECT_EQ(parent->security, (mdos::TSecurityRecord{255, 255, 0, 0}));
}

TEST_F(FileScan, SortModeOrdersTheScan) {
  // After the file without extension come .BAT, .C, .DOC, .H, .ME and .TXT; the directories stay
  // in name order behind them.
  SortMode = smType;
  EXPECT_EQ(Scan("C:\\DATA\\*.T__"),
            (std::vector<std::string>{"README", "H.BAT", "B.C", "E.DOC", "A.H", "I.ME", "C.TXT", "SUB\\", "ZDIR\\", "..\\"}));
}

TEST_F(FileScan, MissingDirectoryGivesTheSyntheticParentAndAReason) {
  TScanReport report;
  auto list = ReadFileEntries("C:\\NODIR\\*.*", report);
  EXPECT_TRUE(report.parentFailed);
  // DOS error 3 is "path not found".
  EXPECT_EQ(report.parentError, 3);
  // A failed scan does not leave the list empty: the parent entry is put in, so there is still a
  // way out of the directory.
  ASSERT_EQ(Names(*list), (std::vector<std::string>{"..\\"}));
  // There is no directory to take a time from, so the entry has a constant one.
  EXPECT_EQ(list->At(0)->time, kParentEntryTime);
  EXPECT_EQ(InaccessibleReason(5), ": access denied.");
  EXPECT_EQ(InaccessibleReason(15), ": illegal disk.");
  EXPECT_EQ(InaccessibleReason(86), ": password.");
  // A code without a text of its own gives an empty string, which can be appended as it is.
  EXPECT_EQ(InaccessibleReason(3), "");
}

TEST_F(FileScan, ListThatCannotGrowKeepsTheWayBack) {
  // Leaves nothing above the reserve, so the list cannot take the files of DATA. The parent entry
  // must get in all the same.
  toolkit::SimulateAvailableMemory(toolkit::kLowMemoryReserve);
  TScanReport report;
  auto list = ReadFileEntries("C:\\DATA\\*.*", report);
  EXPECT_TRUE(report.tooMany);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"..\\"}));
}

TEST_F(FileScan, DirectoryHelpers) {
  EXPECT_TRUE(IsDirectory("C:\\DATA\\SUB"));
  EXPECT_FALSE(IsDirectory("C:\\DATA\\C.TXT"));
  EXPECT_FALSE(IsDirectory("C:\\NODIR"));
  // IsDirectory wants the path without a closing backslash, while DirPathValid below takes it with
  // one.
  EXPECT_FALSE(IsDirectory("C:\\DATA\\SUB\\"));
  EXPECT_TRUE(DirPathValid("C:\\DATA\\SUB\\"));
  EXPECT_TRUE(DirPathValid("C:\\"));
  EXPECT_FALSE(DirPathValid("C:\\DATA\\C.TXT"));
  EXPECT_FALSE(DirPathValid("Q:\\"));
  EXPECT_TRUE(DriveUsable('C'));
  EXPECT_FALSE(DriveUsable('L'));
  EXPECT_FALSE(DriveUsable('Q'));
  // The file need not exist. Its directory must, and the name may hold no forbidden character; a
  // password after the semicolon is accepted.
  EXPECT_TRUE(FileNameValid("C:\\DATA\\NEW.TXT;PW"));
  EXPECT_TRUE(FileNameValid("NEW.TXT"));
  EXPECT_FALSE(FileNameValid("C:\\NODIR\\NEW.TXT"));
  EXPECT_FALSE(FileNameValid("C:\\DATA\\A+B.TXT"));
  // The root already ends in a backslash and gets no second one.
  EXPECT_EQ(CurrentDirSlash(), "C:\\");
}

// ---- with file security ----

class SecureScan : public ::testing::Test {
 protected:
  void SetUp() override {
    SortMode = smName;
    // A failed assertion in a helper leaves just that helper. The macro makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(
        m, 1, 5, 0x0000,
        {{1, 5, "CLERK", "SALES"}, {1, 7, "OTTO", "SALES"}, {2, 2, "EVA", "SHOP"}}));
    // These records give the user first and then the group, the reverse of the lists passed to
    // UseSecurity: {5, 1} is user 5 of group 1.
    Secure("DATA/MINE.TXT", {5, 1, 0, 0}, false);
    Secure("DATA/OTTO.TXT", {7, 1, 0, 0}, false);
    Secure("DATA/EVA.TXT", {2, 2, 0, 0}, false);
    Secure("DATA/EVADIR", {2, 2, 0, 0}, true);
    // The record holds a word computed from the password, not its text.
    Secure("LOCKED", {2, 2, 0, machine::PasswordWord("KEY")}, true);
    Secure("LOCKED/IN.TXT", {2, 2, 0, 0}, false);

    ASSERT_NO_FATAL_FAILURE(mdos::testing::StartProgramOsLayer(m));
    // The expected lists hold for this user and group alone, so a wrong logon ends the test here.
    ASSERT_EQ(mdos::Os().UserNo, 5);
    ASSERT_EQ(mdos::Os().GroupNo, 1);
  }
  void TearDown() override {
    SortMode = smName;
    mdos::Os() = mdos::TOsState{};
  }
  void Secure(const std::string& rel, const machine::TFileSecurity& sec, bool dir) {
    if (dir) {
      // A directory comes into being through a file inside it. LOCKED gets a .keep too, which does
      // not appear in the scan results below.
      ASSERT_TRUE(m.WriteFile('C', rel + "/.keep", ""));
    } else {
      ASSERT_TRUE(m.WriteFile('C', rel, "data"));
    }
    // The record is attached to an existing path, so the file or directory has to be written
    // first.
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/" + rel, sec), 0) << rel;
  }
  machine::TTestMachine m;
};

TEST_F(SecureScan, OwnerFiltersHideFilesButNotDirectories) {
  // EVADIR belongs to user 2 of group 2 and stays under both filters. In owner order the keys are
  // 0x0105 for MINE.TXT, 0x0107 for OTTO.TXT and 0x0202 for EVA.TXT.
  const struct {
    std::uint8_t mode;
    std::vector<std::string> names;
  } cases[] = {
      {smName, {"EVA.TXT", "MINE.TXT", "OTTO.TXT", "EVADIR\\", "..\\"}},
      {smGroupFilter, {"MINE.TXT", "OTTO.TXT", "EVADIR\\", "..\\"}},
      {smUserFilter, {"MINE.TXT", "EVADIR\\", "..\\"}},
      {smOwner, {"MINE.TXT", "OTTO.TXT", "EVA.TXT", "EVADIR\\", "..\\"}},
  };
  for (const auto& c : cases) {
    // One variable chooses both the order and the filter. The two filter modes leave the remaining
    // files in name order.
    SortMode = c.mode;
    TScanReport report;
    auto list = ReadFileEntries("C:\\DATA\\*.*", report);
    EXPECT_EQ(Names(*list), c.names) << int(c.mode);
    // The parent entry carries the user's own record.
    EXPECT_EQ(list->At(list->Count() - 1)->security, (mdos::TSecurityRecord{5, 1, 0, 0}));
  }
}

TEST_F(SecureScan, ProtectedDirectoryIsNotAccessible) {
  TScanReport report;
  auto list = ReadFileEntries("C:\\LOCKED\\*.*", report);
  EXPECT_TRUE(report.parentFailed);
  EXPECT_EQ(report.parentError, 86);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"..\\"}));
  // With the directory's password, given with the directory, it lists.
  for (const char* pattern : {"C:\\LOCKED;KEY\\*.*", "C:\\LOCKED;KEY\\..\\LOCKED;KEY\\*.*"}) {
    // The report is used again and still says failed from the scan before, so a scan that succeeds
    // has to reset it. The second pattern enters LOCKED twice and gives the password each time.
    list = ReadFileEntries(pattern, report);
    EXPECT_FALSE(report.parentFailed) << pattern;
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"IN.TXT", "..\\"})) << pattern;
  }
  list = ReadFileEntries("C:\\LOCKED;WRONG\\*.*", report);
  EXPECT_TRUE(report.parentFailed);
  // A wrong password gives the same error as a missing one.
  EXPECT_EQ(report.parentError, 86);
}

}  // namespace
}  // namespace files
