// The file selection dialog against machine settings: the removable-disk
// question of remote terminals, passwords of protected files appended to
// the result, the marks and owner line with file security, and data set
// into the dialog.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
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

// Gives a test a fresh 80 by 25 headless screen with its own application. The constructor also
// resets state that outlives the object, namely the simulated memory limit, the history and the
// global SortMode, so one case cannot colour the next. The driver is declared before app because
// app is constructed from it.
struct Screen {
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  Screen() {
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    SortMode = smName;
    app.InitViews();
  }
};

TEST(RemovableDisk, AskedOnceOnRemoteTerminalsOnly) {
  machine::TTestMachine m(true);
  for (auto& d : m.cfg.drives) {
    if (d.letter == 'D') d.kind = machine::TDriveKind::Removable;
  }
  ASSERT_TRUE(m.Apply()) << m.LastError();
  ASSERT_TRUE(m.WriteFile('C', "data/a.txt", "a"));
  ASSERT_TRUE(m.WriteFile('D', "f.txt", "f"));
  const struct {
    std::uint8_t station;
    bool asked;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    // Os() is shared by the whole process. The reset has to come before the station is set, or it
    // would wipe the number again.
    mdos::Os() = mdos::TOsState{};
    mdos::Os().StationNo = c.station;
    Screen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton | foNoScan, 102, hkViewFile);
    d.nameLine->SetText("D:\\F.TXT");
    machine::PathStr r;
    int questions = 0;
    if (c.asked) {
      // The question runs inside ResultFileName, so its script is queued first: the callback looks
      // at the screen while the question is open, then Esc declines it.
      s.driver.Call([&] {
        if (s.driver.Contains("removable") && s.driver.Contains("D:")) ++questions;
      }).Key(toolkit::kbEsc);
      EXPECT_FALSE(d.ResultFileName(r, false));  // declined
    }
    // For station 1 this is the second call: declining left the name line as it was, and the same
    // name now passes without a key. For station 0 it is the first call.
    EXPECT_TRUE(d.ResultFileName(r, false));    // not asked again in this dialog
    EXPECT_EQ(r, "D:\\F.TXT");
    EXPECT_EQ(questions, c.asked ? 1 : 0) << int(c.station);
  }
  // A fixed drive is never asked about.
  mdos::Os() = mdos::TOsState{};
  mdos::Os().StationNo = 1;
  Screen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton | foNoScan, 102, hkViewFile);
  d.nameLine->SetText("C:\\DATA\\A.TXT");
  machine::PathStr r;
  EXPECT_TRUE(d.ResultFileName(r, false));
  EXPECT_FALSE(d.removableAsked);
  mdos::Os() = mdos::TOsState{};
}

class SecureDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(
        m, 1, 5, 0x0000,
        {{1, 5, "CLERK", "SALES"}, {2, 2, "EVA", "SHOP"}}));
    Secure("DATA/SECRET.TXT", {2, 2, 0, machine::PasswordWord("KEY")});
    Secure("DATA/OPEN.TXT", {2, 2, 0, 0});
    Secure("DATA/MINE.TXT", {5, 1, 0x0040, 0});
    ASSERT_NO_FATAL_FAILURE(mdos::testing::StartProgramOsLayer(m));
  }
  void TearDown() override { mdos::Os() = mdos::TOsState{}; }
  void Secure(const std::string& rel, const machine::TFileSecurity& sec) {
    ASSERT_TRUE(m.WriteFile('C', rel, "data"));
    // The security record is attached to an existing file, so the write above must come first.
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/" + rel, sec), 0) << rel;
  }
  machine::TTestMachine m;
};

TEST_F(SecureDialog, PasswordOfAProtectedFileTravelsWithTheName) {
  const struct {
    const char* typed;
    // Null means no prompt is expected and no key is queued; an empty string means the prompt
    // appears and gets only the end key. In the first case "key" is typed in lower case and comes
    // back as ";KEY".
    const char* keys;
    toolkit::TKeyCode end;
    const char* result;
  } cases[] = {
      {"SECRET.TXT", "key", toolkit::kbEnter, "C:\\DATA\\SECRET.TXT;KEY"},
      {"SECRET.TXT", "", toolkit::kbEnter, "C:\\DATA\\SECRET.TXT"},  // empty: the plain name
      {"SECRET.TXT", "key", toolkit::kbEsc, "C:\\DATA\\SECRET.TXT"},
      {"SECRET.TXT;OLD", nullptr, 0, "C:\\DATA\\SECRET.TXT;OLD"},   // a given password: no prompt
      {"OPEN.TXT", nullptr, 0, "C:\\DATA\\OPEN.TXT"},
  };
  for (const auto& c : cases) {
    Screen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton | foNoScan, 102, hkFileParameter);
    d.nameLine->SetText(c.typed);
    bool prompted = false;
    if (c.keys != nullptr) {
      s.driver.Call([&] { prompted = s.driver.Contains("Password for SECRET.TXT"); }).Keys(c.keys).Key(c.end);
    }
    machine::PathStr r;
    EXPECT_TRUE(d.ResultFileName(r, true)) << c.typed;
    EXPECT_EQ(r, c.result) << c.typed;
    EXPECT_EQ(prompted, c.keys != nullptr) << c.typed;
    // Without asking, the name stays plain.
    d.nameLine->SetText(c.typed);
    EXPECT_TRUE(d.ResultFileName(r, false));
  }
}

TEST_F(SecureDialog, MarksAndOwnerLine) {
  Screen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkFileParameter);
  // Three files plus the parent entry. Without foNoScan the list is already filled after
  // construction.
  ASSERT_EQ(d.list->List().Count(), 4);
  EXPECT_EQ(d.list->EntryText(0), " MINE.TXT");
  // The \x04 marks another user's file without a password, the star one with a password, and a
  // blank the user's own. A hex escape swallows every hex digit after it; it ends here only
  // because O is none.
  EXPECT_EQ(d.list->EntryText(1), "\x04OPEN.TXT");
  EXPECT_EQ(d.list->EntryText(2), "*SECRET.TXT");
  EXPECT_EQ(d.list->EntryText(3), " ..\\");
  // Own file: the rights; another's: the owner without "Owner=".
  auto lines = d.pane->Lines();
  EXPECT_EQ(lines[2], " " + mdos::RightsText(0x0040));
  d.list->FocusItemNum(1);
  // Lines() is fetched again because the earlier copy still describes MINE.TXT.
  lines = d.pane->Lines();
  EXPECT_EQ(lines[2].find("Owner="), std::string::npos);
  EXPECT_NE(lines[2].find("EVA"), std::string::npos);
}

TEST(FileSelectData, SettingAWildNameRescans) {
  machine::TTestMachine m;
  mdos::Os() = mdos::TOsState{};
  ASSERT_TRUE(m.WriteFile('C', "data/a.txt", "a"));
  ASSERT_TRUE(m.WriteFile('C', "data/b.doc", "b"));
  Screen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkFileParameter);
  // A.TXT and the parent entry.
  ASSERT_EQ(d.list->List().Count(), 2);
  toolkit::TDataRecord rec{{"*.DOC", 0}};
  std::size_t pos = 0;
  d.SetData(rec, pos);
  EXPECT_EQ(d.Pattern(), "*.DOC");
  // The count is 2 before and after, now for B.DOC and the parent entry, so the name checked next
  // is what proves the rescan.
  ASSERT_EQ(d.list->List().Count(), 2);
  EXPECT_EQ(d.list->List().At(0)->name, "B.DOC");
  // A plain name is only put into the line.
  rec = {{"A.TXT", 0}};
  pos = 0;
  d.SetData(rec, pos);
  EXPECT_EQ(d.Pattern(), "*.DOC");
  toolkit::TDataRecord out;
  d.GetData(out);
  ASSERT_EQ(out.size(), 1u);
  // The bare name comes back completed with the dialog's directory, although A.TXT does not match
  // the current *.DOC pattern.
  EXPECT_EQ(out[0].text, "C:\\DATA\\A.TXT");
}

}  // namespace
}  // namespace files
