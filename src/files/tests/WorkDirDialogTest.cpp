// The work directory dialog on a test machine: the tree of the work
// directory, the drive list, a typed directory shown before it is chosen,
// refused changes, password-protected directories, and the list of all
// work directories.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/WorkDirDialog.h"
#include "machine/dos/Dos.h"
#include "machine/system/Security.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/OsState.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"
#include "mdos/tests/SecureMachine.h"

namespace files {
namespace {

// The driver is declared before the app because members are built in that order and the app takes
// a reference to the driver; on destruction the app goes first, while its driver still exists.
struct Screen {
  toolkit::THeadlessDriver driver;
  toolkit::TApplication app{driver};
  explicit Screen(int rows = 25) : driver(80, rows) {
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    app.InitViews();
  }
};

// Row order is kept, so an index into the result is also an item number of the tree. The tests
// below rely on this when they focus a row by its number.
std::vector<std::string> TreeTexts(const TDirTreeBox& t) {
  std::vector<std::string> v;
  for (int i = 0; i < t.Lines().Count(); ++i) v.push_back(t.Lines().At(i)->text);
  return v;
}

bool AnyLineHas(const TDirTreeBox& t, std::string_view text) {
  for (const auto& s : TreeTexts(t)) {
    if (s.find(text) != std::string::npos) return true;
  }
  return false;
}

// The path comes back without drive letter or leading backslash: C:\WORK\SRC gives "WORK\SRC" and
// a root gives an empty text. The check is EXPECT because the ASSERT macros return without a value
// and so cannot stand in a function with a result.
std::string CurrentDir(char drive) {
  std::string d;
  EXPECT_EQ(machine::Dos_GetCurrentDir(drive, d), 0);
  return d;
}

// The state a started program has: its own process and LASTDRIVE.
void ResetOs(std::uint8_t station) {
  mdos::Os() = mdos::TOsState{};
  mdos::Os().OwnPD = machine::kSysdatFirstFree;
  // The footer test looks for this letter as LASTDRIVE=P.
  mdos::Os().LastDrive = 'P';
  mdos::Os().StationNo = station;
}

class WorkDir : public ::testing::Test {
 protected:
  // The extra drives join the configuration before Apply, and the files are written through the
  // applied machine. N and L are set up alike, both mapped to C:\WORK, so when a list shows N but
  // not L the letter alone makes the difference. Each test starts on C: in \WORK\SRC.
  void SetUp() override {
    m.cfg.drives.push_back(machine::TDriveConfig{'E', "e", machine::TDriveKind::Network, "", ""});
    m.cfg.drives.push_back(machine::TDriveConfig{'N', "", machine::TDriveKind::Fixed, "C:\\WORK", ""});
    m.cfg.drives.push_back(machine::TDriveConfig{'L', "", machine::TDriveKind::Fixed, "C:\\WORK", ""});
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "work/src/alpha/x.txt", "x"));
    ASSERT_TRUE(m.WriteFile('C', "work/src/beta/y.txt", "y"));
    ASSERT_TRUE(m.WriteFile('C', "work/src/file.txt", "f"));
    ASSERT_TRUE(m.WriteFile('D', "data/d.txt", "d"));
    ResetOs(0);
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    ASSERT_EQ(machine::Dos_ChDir("C:\\WORK\\SRC"), 0);
  }
  // The OS state is shared by the whole process and would otherwise carry the station number and
  // process of one test into the next.
  void TearDown() override { mdos::Os() = mdos::TOsState{}; }
  machine::TTestMachine m{true};
};

TEST_F(WorkDir, OpensOnTheTreeOfTheWorkDirectory) {
  Screen s;
  TWorkDirDialog d(woHelpButton, kWorkDirHistoryId);
  EXPECT_EQ(d.input->Text(), "C:\\WORK\\SRC");
  EXPECT_EQ(d.SavedDrive, 'C');
  // The prefixes are code page 437 line drawing. ALPHA and BETA stand in literals of their own
  // because a hex escape takes in every hex digit that follows, and A and B are hex digits; SRC
  // and WORK need no such split.
  const std::vector<std::string> want = {
      "Disks", "", "  \xC0\xC4\xC2WORK", "    \xC0\xC4\xC2SRC", "      \xC0\xC2\xC4" "ALPHA", "       \xC0\xC4" "BETA"};
  auto got = TreeTexts(*d.tree);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The free space differs from host to host, so the root row is compared by its beginning only;
    // rfind with position 0 is a starts-with test.
    if (i == 1) {
      EXPECT_EQ(got[i].rfind("\xC0\xC4\xC2\xC4\xC4\xC4" "C:\\", 0), 0u) << got[i];  // root, with free space after it
    } else {
      EXPECT_EQ(got[i], want[i]) << i;
    }
  }
  // Rows count from 0: Disks, the root, WORK, then SRC as 3, with ALPHA and BETA as 4 and 5.
  EXPECT_EQ(d.tree->current, 3);
  EXPECT_EQ(d.tree->focused, 3);
  EXPECT_EQ(d.tree->Lines().At(5)->dir, "C:\\WORK\\SRC\\BETA");
  bool sawDialog = false;
  bool currentMarked = false;
  // Calls and keys are only queued here and run in order once ExecView is under way. The screen
  // has to be read inside a Call, while the dialog is showing, and the last key must close the
  // dialog so that ExecView returns.
  s.driver.Call([&] {
    sawDialog = s.driver.Contains("Work directory CHDIR") && s.driver.Contains("keep patient please") &&
                s.driver.Contains("~H~elp") == false && s.driver.Contains("Help");
    int x = 0, y = 0;
    // ALPHA serves as an ordinary row for comparison: the current directory counts as marked when
    // its screen attribute differs from that of its neighbour.
    if (s.driver.Find("SRC", x, y)) {
      int ax = 0, ay = 0;
      currentMarked = s.driver.Find("ALPHA", ax, ay) && s.driver.Attr(x, y) != s.driver.Attr(ax, ay);
    }
  }).Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(currentMarked);
  EXPECT_EQ(CurrentDir('C'), "WORK\\SRC");  // Cancel changes nothing
}

// Station 0 sees the floppy drives A and B, station 1 does not. L is missing for both, although it
// is configured just like N.
TEST_F(WorkDir, DrivesListWithMarkersAndWithoutDriveL) {
  const struct {
    std::uint8_t station;
    bool floppies;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    ResetOs(c.station);
    Screen s;
    TWorkDirDialog d(0, kWorkDirHistoryId);
    // Row 0 is "Disks", and choosing it replaces the directory tree by the drive list. The empty
    // Call stands between the two keys because keys typed while the tree is built are dropped, and
    // a lost Esc would leave the dialog open.
    s.driver.Call([&] { d.tree->Select(); d.tree->FocusItemNum(0); })
        .Key(toolkit::kbAltC)
        .Call([&] {})
        .Key(toolkit::kbEsc);
    s.app.desktop->ExecView(d);
    auto lines = TreeTexts(*d.tree);
    ASSERT_GE(lines.size(), 2u);
    std::string letters;
    // Row 0 is the "Disks" heading, so the letters start at row 1. Six drives at station 0 make
    // seven rows and the text "ABCDEN".
    for (int i = 1; i < d.tree->Lines().Count(); ++i) letters += d.tree->Lines().At(i)->dir.substr(0, 1);
    EXPECT_EQ(letters, c.floppies ? "ABCDEN" : "CDEN") << int(c.station);
    // The branch characters depend on the place in the list: the first drive hangs from the
    // heading, the last one closes the branch, and those between carry a tee. With seven rows the
    // tees are checked on rows 2 to 5.
    EXPECT_EQ(lines[1].substr(0, 3), "\xC0\xC2\xC4");
    EXPECT_EQ(lines.back().substr(0, 3), " \xC0\xC4");
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 3), " \xC3\xC4") << i;
    // The letter r before the drive marks a network drive and s a mapped one, which also has an
    // arrow after it; a fixed drive has plain line characters there.
    EXPECT_TRUE(AnyLineHas(*d.tree, "r\xC4\xC4" "E")) << "network drive E";
    EXPECT_TRUE(AnyLineHas(*d.tree, "\xC4s\xC4N \xCD\x10")) << "mapped drive N";
    EXPECT_TRUE(AnyLineHas(*d.tree, "\xC4\xC4\xC4" "C ")) << "fixed drive C with its free space";
    EXPECT_EQ(d.tree->Lines().At(d.tree->current)->dir, "C:");
    EXPECT_EQ(d.input->Text(), "Disks");
  }
}

// OK works in two steps. When the typed text differs from the tree shown, Enter only builds the
// tree for it; the next OK makes the change, across drives too, and closes the dialog. The cases
// cover lower case input, another drive and a root.
TEST_F(WorkDir, TypedDirectoryShowsItsTreeBeforeTheSecondOkChangesToIt) {
  const struct {
    const char* typed;
    const char* shown;
    char drive;
    const char* dir;
  } cases[] = {
      {"c:\\work", "C:\\WORK", 'C', "WORK"},
      {"C:\\WORK\\SRC\\BETA", "C:\\WORK\\SRC\\BETA", 'C', "WORK\\SRC\\BETA"},
      {"d:\\data", "D:\\DATA", 'D', "DATA"},
      {"C:\\", "C:\\", 'C', ""},
  };
  for (const auto& c : cases) {
    // Every case leaves DOS somewhere else, so both drives are put back first. D needs it as well,
    // since the third case ends in D:\DATA; changing the directory of D does not make D the
    // current drive.
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    ASSERT_EQ(machine::Dos_ChDir("C:\\WORK\\SRC"), 0);
    ASSERT_EQ(machine::Dos_ChDir("D:\\"), 0);
    Screen s;
    TWorkDirDialog d(woHelpButton, kWorkDirHistoryId);
    std::string afterFirst;
    char driveAfterFirst = 0;
    // The middle Call records the state between the two OKs and also lets the tree be finished
    // before the second one is typed.
    s.driver.Call([&] { d.input->SetText(c.typed); })
        .Key(toolkit::kbEnter)
        .Call([&] {
          afterFirst = d.tree->Lines().At(d.tree->current)->dir;
          driveAfterFirst = machine::Dos_GetCurrentDrive();
        })
        .Key(toolkit::kbAltK);
    EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmOK) << c.typed;
    EXPECT_EQ(afterFirst, c.shown) << c.typed;
    EXPECT_EQ(driveAfterFirst, 'C') << c.typed;  // the first OK only shows the tree
    EXPECT_EQ(machine::Dos_GetCurrentDrive(), c.drive) << c.typed;
    EXPECT_EQ(CurrentDir(c.drive), c.dir) << c.typed;
  }
}

// Choosing a row puts its path into the input line, and Alt-R brings back the directory the dialog
// was opened with. After Cancel the DOS directory is still the one from the start.
TEST_F(WorkDir, ChooseAndRevertFollowTheTree) {
  Screen s;
  TWorkDirDialog d(woHelpButton, kWorkDirHistoryId);
  std::string chosen, reverted;
  s.driver.Call([&] { d.tree->Select(); d.tree->FocusItemNum(4); })  // ALPHA
      .Key(toolkit::kbEnter)                                         // Chdir is the default in the tree
      .Call([&] { chosen = d.input->Text(); })
      .Key(toolkit::kbAltR)
      .Call([&] { reverted = d.input->Text(); })
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  EXPECT_EQ(chosen, "C:\\WORK\\SRC\\ALPHA");
  EXPECT_EQ(reverted, "C:\\WORK\\SRC");
  EXPECT_EQ(CurrentDir('C'), "WORK\\SRC");
}

// A directory that does not exist is still shown as the current row after the first OK; only the
// second OK tries it and brings the message. Enter then closes the message and Esc the dialog, so
// cmCancel as result proves that the refusal had left the dialog open.
TEST_F(WorkDir, RefusedChangeShowsTheReasonAndKeepsTheDialogOpen) {
  Screen s;
  TWorkDirDialog d(woHelpButton, kWorkDirHistoryId);
  bool message = false;
  std::string shown;
  s.driver.Call([&] { d.input->SetText("C:\\NOPE"); })
      .Key(toolkit::kbEnter)
      .Call([&] { shown = d.tree->Lines().At(d.tree->current)->dir; })  // keys typed while the tree is built are dropped
      .Key(toolkit::kbAltK)
      .Call([&] { message = s.driver.Contains("Invalid directory. Path not found."); })
      .Key(toolkit::kbEnter)
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  EXPECT_EQ(shown, "C:\\NOPE");
  EXPECT_TRUE(message);
  EXPECT_EQ(CurrentDir('C'), "WORK\\SRC");
}

TEST_F(WorkDir, AllWorkDirectoriesAndTheSmallScreen) {
  ASSERT_EQ(machine::Dos_ChDir("D:\\DATA"), 0);
  {
    Screen s;
    // Each flag starts as the opposite of what is expected, so a Call that never ran would fail
    // the test instead of passing unnoticed.
    bool lines = false, footer = false, driveL = true;
    s.driver.Call([&] {
      lines = s.driver.Contains("List of all work directories") && s.driver.Contains("C:\\WORK\\SRC") &&
              s.driver.Contains("D:\\DATA") && s.driver.Contains("N:\\ \xCD\x10");
      footer = s.driver.Contains("logged:") && s.driver.Contains("LASTDRIVE=P");
      driveL = s.driver.Contains("L:\\");
    }).Key(toolkit::kbEnter);
    ShowAllWorkDirs();
    EXPECT_TRUE(lines);
    EXPECT_TRUE(footer);
    EXPECT_FALSE(driveL);
  }
  {
    // With eight rows the list is cut after the first directory, and the footer is dropped as
    // well. The block gives this screen a lifetime of its own, after the larger one is gone.
    Screen s(8);  // room for one line only
    bool first = false, more = true, footer = true;
    s.driver.Call([&] {
      first = s.driver.Contains("C:\\WORK\\SRC");
      more = s.driver.Contains("D:\\DATA");
      footer = s.driver.Contains("logged:") || s.driver.Contains("LASTDRIVE");
    }).Key(toolkit::kbEsc);
    ShowAllWorkDirs();
    EXPECT_TRUE(first);
    EXPECT_FALSE(more);
    EXPECT_FALSE(footer);
  }
}

TEST_F(WorkDir, DriveOfUnknownKindIsRefused) {
  Screen s;
  TWorkDirDialog d(0, kWorkDirHistoryId);
  bool message = false;
  // Here the message comes at the first OK already, before any tree of E is shown, unlike a
  // missing directory on a good drive. The current drive stays C.
  s.driver.Call([&] { d.input->SetText("E:\\"); })
      .Key(toolkit::kbEnter)
      .Call([&] { message = s.driver.Contains("Error with disk specification E:"); })
      .Key(toolkit::kbEnter)
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  EXPECT_TRUE(message);
  EXPECT_EQ(machine::Dos_GetCurrentDrive(), 'C');
}

// The machine is built here and not by the fixture because the kind of D has to be altered before
// Apply.
TEST(WorkDirRemote, RemovableDiskIsConfirmedOnRemoteTerminals) {
  machine::TTestMachine m(true);
  for (auto& dr : m.cfg.drives) {
    if (dr.letter == 'D') dr.kind = machine::TDriveKind::Removable;
  }
  ASSERT_TRUE(m.Apply()) << m.LastError();
  ASSERT_TRUE(m.WriteFile('D', "data/d.txt", "d"));
  // Station 1 is asked before the removable disk is read: Esc keeps the old tree, Enter shows
  // D:\DATA. Station 0 gets the tree without a question.
  const struct {
    std::uint8_t station;
    toolkit::TKeyCode answer;  // 0: no question expected
    bool shown;
  } cases[] = {{1, toolkit::kbEsc, false}, {1, toolkit::kbEnter, true}, {0, 0, true}};
  for (const auto& c : cases) {
    ResetOs(c.station);
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    Screen s;
    TWorkDirDialog d(0, kWorkDirHistoryId);
    bool asked = false;
    std::string shown;
    s.driver.Call([&] { d.input->SetText("D:\\DATA"); }).Key(toolkit::kbEnter);
    // The answer is queued only where a question is due. Without one, the extra Enter would reach
    // the dialog as a second OK and change the directory.
    if (c.answer != 0) {
      s.driver.Call([&] { asked = s.driver.Contains("removable"); }).Key(c.answer);
    }
    s.driver.Call([&] { shown = d.tree->Lines().At(d.tree->current)->dir; }).Key(toolkit::kbEsc);
    s.app.desktop->ExecView(d);
    EXPECT_EQ(asked, c.answer != 0) << int(c.station);
    EXPECT_EQ(shown == "D:\\DATA", c.shown) << int(c.station) << " " << shown;
    EXPECT_EQ(machine::Dos_GetCurrentDrive(), 'C');
  }
  // A plain TEST has no TearDown, so the shared OS state is reset by hand.
  mdos::Os() = mdos::TOsState{};
}

// File security on: the program runs as user 5 of group 1.
class SecureWorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves only the function it stands in; the wrapper makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(m, 1, 5, 0x0000, {{1, 5, "CLERK", "SALES"}}));
    // The first two numbers of a record are the owner's user and group. MINE with 5 and 1 belongs
    // to the running user; SAFE and SHUT belong to somebody else, and only SAFE has a password.
    Secure("SAFE/in.txt", "SAFE", {2, 2, 0x0000, machine::PasswordWord("KEY")});
    Secure("MINE/in.txt", "MINE", {5, 1, 0x0FFF, 0});
    Secure("SHUT/in.txt", "SHUT", {2, 2, 0x0F00, 0});
    ASSERT_NO_FATAL_FAILURE(mdos::testing::StartProgramOsLayer(m));
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    ASSERT_EQ(machine::Dos_ChDir("C:\\"), 0);
  }
  void TearDown() override { mdos::Os() = mdos::TOsState{}; }
  // The file goes first, so that the directory exists when its security record is written to the
  // host path.
  void Secure(const std::string& file, const std::string& dir, const machine::TFileSecurity& sec) {
    ASSERT_TRUE(m.WriteFile('C', file, "data"));
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/" + dir, sec), 0) << dir;
  }
  machine::TTestMachine m;
};

TEST_F(SecureWorkDir, MarksOfOtherOwnersPasswordsAndRestrictions) {
  Screen s;
  TWorkDirDialog d(0, kWorkDirHistoryId);
  // SAFE and SHUT share the mark for a foreign owner. The star is added for the password of SAFE,
  // the other sign for the restriction on SHUT.
  EXPECT_TRUE(AnyLineHas(*d.tree, "*\x04SAFE"));
  EXPECT_TRUE(AnyLineHas(*d.tree, "\x04\xB6SHUT"));
  EXPECT_TRUE(AnyLineHas(*d.tree, "\xC4MINE"));  // own directory: no marks
}

// The second OK asks for the password, and entering it only stores it, right or wrong; the OK
// after that tries the change with it. "key" opens a directory protected with "KEY", so case does
// not count.
TEST_F(SecureWorkDir, PasswordIsAskedOnceAndUsedForTheNextOk) {
  const struct {
    const char* typed;
    bool changes;
  } cases[] = {{"key", true}, {"bad", false}};
  for (const auto& c : cases) {
    // The first case ends inside SAFE, so the second has to be taken back to the root.
    ASSERT_EQ(machine::Dos_ChDir("C:\\"), 0);
    Screen s;
    TWorkDirDialog d(0, kWorkDirHistoryId);
    bool prompt = false;
    bool stored = false;
    int refusals = 0;
    // The words are looked for one by one, which keeps the count independent of where the message
    // is wrapped.
    auto countRefusal = [&] {
      if (s.driver.Contains("Invalid directory.") && s.driver.Contains("PASSWORD") &&
          s.driver.Contains("protected.")) {
        ++refusals;
      }
    };
    s.driver.Call([&] { d.input->SetText("C:\\SAFE"); })
        .Key(toolkit::kbEnter)
        .Call([&] {})
        .Key(toolkit::kbAltK)
        .Call([&] { prompt = s.driver.Contains("Password for SAFE"); })
        .Keys(c.typed)
        .Key(toolkit::kbEnter)
        .Call([&] { stored = !d.password.empty(); })
        .Key(toolkit::kbAltK);
    // Only a wrong password needs more keys: close the message, press OK again, meet the same
    // refusal without a new prompt, close it and cancel. Two refusals therefore show that the
    // stored password was reused.
    if (!c.changes) {
      s.driver.Call(countRefusal).Key(toolkit::kbEnter).Key(toolkit::kbAltK).Call(countRefusal)
          .Key(toolkit::kbEnter).Key(toolkit::kbEsc);
    }
    toolkit::TCommand end = s.app.desktop->ExecView(d);
    EXPECT_TRUE(prompt) << c.typed;
    EXPECT_TRUE(stored) << c.typed;  // kept without a message
    if (c.changes) {
      EXPECT_EQ(end, toolkit::cmOK);
      EXPECT_EQ(CurrentDir('C'), "SAFE");
    } else {
      EXPECT_EQ(end, toolkit::cmCancel);
      EXPECT_EQ(refusals, 2);  // the wrong password is used again, not asked for again
      EXPECT_EQ(CurrentDir('C'), "");
    }
  }
}

}  // namespace
}  // namespace files
