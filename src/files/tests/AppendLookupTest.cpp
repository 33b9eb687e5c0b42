// The APPEND/PATH look-up: which directories a name is looked for in, the
// question's wording, the search along a directory list, and the dialog
// offering to switch to the directory where the file was found.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/AppendLookup.h"
#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
#include "files/tests/DialogLooks.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace files {
namespace {

using testing::Lists;
using testing::Shows;

// Programs get APPEND followed by PATH, other files APPEND alone. The extension is compared whole
// and without regard to case: .com counts as a program, .EXEC does not. An empty APPEND leaves no
// stray semicolon before the PATH part.
TEST(AppendPlan, ProgramsUsePathAsWellOthersOnlyAppend) {
  const struct {
    const char* ext;
    const char* append;
    const char* list;
    const char* label;
    bool help;
  } cases[] = {
      {".EXE", "C:\\LIB", "C:\\LIB;C:\\BIN", "n APPEND or PATH", true},
      {".com", "C:\\LIB", "C:\\LIB;C:\\BIN", "n APPEND or PATH", true},
      {".BAT", "", "C:\\BIN", " PATH", false},
      {".CMD", "", "C:\\BIN", " PATH", false},
      {".TXT", "C:\\LIB", "C:\\LIB", "n APPEND", true},
      {"", "C:\\LIB", "C:\\LIB", "n APPEND", true},
      {".TXT", "", "", "n APPEND", true},
      {".EXEC", "", "", "n APPEND", true},
  };
  for (const auto& c : cases) {
    TAppendPlan p = AppendSearchPlan(c.ext, c.append, "C:\\BIN");
    EXPECT_EQ(p.list, c.list) << c.ext << " " << c.append;
    EXPECT_EQ(p.label, c.label) << c.ext;
    // The help flag follows the label, not the list: it is set wherever APPEND is named, even for
    // .TXT with nothing to search, and clear where only PATH is named.
    EXPECT_EQ(p.showHelp, c.help) << c.ext;
  }
  // The label is joined directly to the article "a", which is why it starts with "n" or with a
  // blank: "a" and "n APPEND" give "an APPEND", "a" and " PATH" give "a PATH".
  EXPECT_EQ(AppendSwitchQuestion("n APPEND"), "Found the file in an APPEND directory, switch?");
  EXPECT_EQ(AppendSwitchQuestion(" PATH"), "Found the file in a PATH directory, switch?");
  EXPECT_EQ(AppendSwitchQuestion("n APPEND or PATH"), "Found the file in an APPEND or PATH directory, switch?");
}

// A fresh application on an 80 by 25 headless screen. The driver is declared before the
// application because the application is constructed with it.
struct Screen {
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  Screen() {
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    SortMode = smName;
    // This wipes the APPEND path too, so a test must construct its Screen first and set AppendPath
    // afterwards.
    mdos::Os() = mdos::TOsState{};
    app.InitViews();
  }
};

class AppendMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A PATH left in the environment of the test run would add directories to the search and
    // change the results.
    unsetenv("MDOS_PATH");
    ASSERT_TRUE(m.Apply()) << m.LastError();
    // NOTES.TXT lies in two directories so that the order of a list shows in the result, while
    // ONLY2.TXT forces the search past LIB. The file below SUBDIR is there only to make SUBDIR a
    // directory.
    for (const char* f : {"WORK/HERE.TXT", "LIB/NOTES.TXT", "LIB2/NOTES.TXT", "LIB2/ONLY2.TXT", "BIN/TOOL.EXE",
                          "LIB/SUBDIR/X"}) {
      ASSERT_TRUE(m.WriteFile('C', f, "x"));
    }
  }
  void TearDown() override {
    unsetenv("MDOS_PATH");
    mdos::Os() = mdos::TOsState{};
  }
  machine::TTestMachine m;
};

TEST_F(AppendMachine, FindInSearchListTakesTheFirstDirectoryThatHoldsAFile) {
  Screen s;
  const struct {
    const char* name;
    const char* list;
    bool found;
    const char* result;
  } cases[] = {
      {"C:\\WORK\\NOTES.TXT", "C:\\LIB;C:\\LIB2", true, "C:\\LIB\\NOTES.TXT"},
      {"C:\\WORK\\NOTES.TXT", "C:\\LIB2;C:\\LIB", true, "C:\\LIB2\\NOTES.TXT"},
      {"C:\\WORK\\ONLY2.TXT", ";;C:\\NODIR; C:\\LIB\\ ;C:\\LIB2;", true, "C:\\LIB2\\ONLY2.TXT"},
      {"C:\\WORK\\HERE.TXT", "C:\\LIB", false, "C:\\WORK\\HERE.TXT"},     // where it is named
      {"C:\\WORK\\MISSING.TXT", "C:\\LIB", false, "C:\\WORK\\MISSING.TXT"},
      {"C:\\WORK\\SUBDIR", "C:\\LIB", false, "C:\\WORK\\SUBDIR"},         // a directory is no file
  };
  // The name is both input and output: a hit replaces it with the full path found, a miss leaves
  // it as it was. In the ONLY2.TXT case the search passes over empty items, a directory that does
  // not exist, and LIB written with blanks and a trailing backslash, before LIB2 gives the hit. A
  // file that exists where it is named returns false, since there is nothing to switch to.
  for (const auto& c : cases) {
    machine::PathStr n = c.name;
    EXPECT_EQ(FindInSearchList(n, c.list, false), c.found) << c.name << " " << c.list;
    EXPECT_EQ(n, c.result) << c.name;
  }
  // The current directory comes before the list.
  ASSERT_EQ(machine::Dos_ChDir("C:\\LIB2"), 0);
  machine::PathStr n = "C:\\WORK\\NOTES.TXT";
  EXPECT_TRUE(FindInSearchList(n, "C:\\LIB", false));
  // LIB holds a NOTES.TXT as well, so this result can come only from the current directory.
  EXPECT_EQ(n, "C:\\LIB2\\NOTES.TXT");
}

// What a Valid run showed: the APPEND help window and the switch question.
struct Seen {
  bool help = false;
  bool question = false;
};

TEST_F(AppendMachine, TextFileFoundThroughAppendOffersTheSwitch) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    Screen s;
    mdos::Os().AppendPath = "C:\\LIB";
    TFileSelectDialog d("C:\\WORK\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
    d.nameLine->SetText("NOTES.TXT");
    Seen seen;
    // The script is queued before Valid is called, because Valid opens both windows itself and
    // returns only once they are answered. Enter closes the help, and the last key answers the
    // question.
    s.driver.Call([&] { seen.help = Shows(s.driver, "APPEND Considerations"); })
        .Key(toolkit::kbEnter)
        .Call([&] { seen.question = Shows(s.driver, "Found the file in an APPEND directory, switch?"); })
        .Key(yes ? 'y' : 'n');
    // After a switch Valid refuses to close, so the user sees the new directory first; after "no"
    // the name is accepted as typed.
    EXPECT_EQ(d.Valid(cmFileOk), !yes);
    EXPECT_TRUE(seen.help);
    EXPECT_TRUE(seen.question);
    EXPECT_TRUE(s.driver.ScriptDone());
    machine::PathStr r;
    ASSERT_TRUE(d.ResultFileName(r, false));
    if (yes) {
      EXPECT_EQ(d.Directory(), "C:\\LIB\\");
      EXPECT_EQ(d.Pattern(), "*.TXT");
      EXPECT_EQ(d.nameLine->Text(), "NOTES.TXT");
      EXPECT_TRUE(d.nameLine->GetState(toolkit::sfSelected));
      EXPECT_TRUE(Lists(d, "NOTES.TXT"));
      // HERE.TXT exists only in WORK, so its absence shows that the list was read again for LIB
      // and not merely added to.
      EXPECT_FALSE(Lists(d, "HERE.TXT"));
      EXPECT_EQ(r, "C:\\LIB\\NOTES.TXT");
    } else {
      EXPECT_EQ(d.Directory(), "C:\\WORK\\");
      EXPECT_EQ(r, "C:\\WORK\\NOTES.TXT");
    }
  }
}

TEST_F(AppendMachine, ProgramFollowsPathWithoutHelpWhenThereIsNoAppend) {
  // TOOL.EXE is only in BIN, so the search has to get past the missing NODIR and, in the second
  // round, past LIB.
  ASSERT_EQ(setenv("MDOS_PATH", "C:\\NODIR;C:\\BIN", 1), 0);
  for (bool withAppend : {false, true}) {
    SCOPED_TRACE(withAppend);
    Screen s;
    if (withAppend) mdos::Os().AppendPath = "C:\\LIB";
    // A non-wild pattern stays too.
    TFileSelectDialog d("C:\\WORK\\HERE.TXT", "Select", "~N~ame", foOkButton, 103, hkProgramFile);
    d.nameLine->SetText("TOOL.EXE");
    Seen seen;
    std::string question = withAppend ? "Found the file in an APPEND or PATH directory, switch?"
                                      : "Found the file in a PATH directory, switch?";
    // The help step is queued only when APPEND is set. Without it the question is the first
    // window, and a surplus Enter would answer that question instead.
    if (withAppend) s.driver.Call([&] { seen.help = Shows(s.driver, "APPEND Considerations"); }).Key(toolkit::kbEnter);
    s.driver.Call([&] {
      seen.question = Shows(s.driver, question);
      // With no help window expected, its absence is checked while the question is on the screen.
      if (!withAppend) seen.help = Shows(s.driver, "APPEND Considerations");
    }).Key('y');
    EXPECT_FALSE(d.Valid(cmFileOk));
    // The file comes from PATH in both rounds, yet the help appears in the second: what counts is
    // that APPEND took part in the search, not that it supplied the hit.
    EXPECT_EQ(seen.help, withAppend);
    EXPECT_TRUE(seen.question);
    EXPECT_TRUE(s.driver.ScriptDone());
    EXPECT_EQ(d.Directory(), "C:\\BIN\\");
    EXPECT_EQ(d.Pattern(), "HERE.TXT");
    EXPECT_EQ(d.nameLine->Text(), "TOOL.EXE");
    EXPECT_FALSE(Lists(d, "TOOL.EXE"));  // the pattern still selects
  }
}

TEST_F(AppendMachine, NamesNeedingNoLookupAreTakenAtOnce) {
  const struct {
    const char* typed;
    const char* append;
    const char* result;
  } cases[] = {
      {"HERE.TXT", "C:\\LIB", "C:\\WORK\\HERE.TXT"},       // exists where named
      {"NEW.TXT", "C:\\LIB", "C:\\WORK\\NEW.TXT"},         // nowhere
      {"NOTES.TXT", "", "C:\\WORK\\NOTES.TXT"},            // no APPEND
      {"TOOL.EXE", "", "C:\\WORK\\TOOL.EXE"},              // no APPEND, no PATH
  };
  for (const auto& c : cases) {
    Screen s;
    mdos::Os().AppendPath = c.append;
    TFileSelectDialog d("C:\\WORK\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
    d.nameLine->SetText(c.typed);
    // This key must stay unread. Valid returning true with the script unfinished shows that no
    // window was opened to consume it.
    s.driver.Key('y');  // would switch, were the question asked
    EXPECT_TRUE(d.Valid(cmFileOk)) << c.typed;
    EXPECT_FALSE(s.driver.ScriptDone()) << c.typed;
    machine::PathStr r;
    ASSERT_TRUE(d.ResultFileName(r, false));
    EXPECT_EQ(r, c.result);
  }
}

TEST_F(AppendMachine, TypedNameSwitchesAndOkTakesTheFoundFile) {
  Screen s;
  mdos::Os().AppendPath = "C:\\LIB";
  TFileSelectDialog d("C:\\WORK\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
  Seen seen;
  bool switched = false;
  // The whole round through the running dialog: the first Enter leads to help, question and switch
  // and leaves the dialog open. The second finds NOTES.TXT in the directory now shown, so no
  // look-up is needed and the dialog ends.
  s.driver.Key(toolkit::kbCtrlY)
      .Keys("notes.txt")
      .Key(toolkit::kbEnter)
      .Call([&] { seen.help = Shows(s.driver, "APPEND Considerations"); })
      .Key(toolkit::kbEnter)
      .Call([&] { seen.question = Shows(s.driver, "Found the file in an APPEND directory, switch?"); })
      .Key('y')
      .Call([&] { switched = d.Directory() == "C:\\LIB\\" && Shows(s.driver, "NOTES.TXT"); })
      .Key(toolkit::kbEnter);  // OK: no question this time
  // ExecView returns only after the second Enter, so the flags below were all set by script steps
  // during this call.
  EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
  EXPECT_TRUE(seen.help);
  EXPECT_TRUE(seen.question);
  EXPECT_TRUE(switched);
  machine::PathStr r;
  ASSERT_TRUE(d.ResultFileName(r, false));
  EXPECT_EQ(r, "C:\\LIB\\NOTES.TXT");
}

}  // namespace
}  // namespace files
