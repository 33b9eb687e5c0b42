// The file selection dialog: its button column, the detail line, the name
// completion of the result, and runs on the headless screen over a test
// machine (sort switches, directories, drives, the empty button, invalid
// names, tagged names).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

using toolkit::TRect;

// Tests the file selection dialog from its layout functions up to complete runs. Some tests only
// build a dialog, set its nameLine and ask ResultFileName for the completed path. The others queue
// keys and Call steps on the driver and then start ExecView, which works through them and returns
// the closing command; the Call steps look at the dialog between keys. DialogScreen supplies the
// screen and a small file tree. SortMode and the tag counts are global, so a dialog's effect on
// them can be read after it has closed.
TEST(FileDialogLayout, ButtonColumns) {
  struct TRow {
    const char* title;
    int top;
    bool isDefault;
  };
  // A button starts three rows below the one above, but .LIS, Wild, Untag and empty sit one row
  // closer: OK at 3 puts .LIS at 5, Wild at 7 and Cancel at 10. The first button is the default
  // whichever it is, so OK loses that role to Open. In this table the figure appears while the
  // last button starts no lower than row 9.
  const struct {
    std::uint16_t options;
    std::vector<TRow> rows;
    bool figure;
  } cases[] = {
      {foOkButton | foListFileButton | foWildButton,
       {{"O~K~", 3, true}, {"~@~.LIS", 5, false}, {"~W~ild*", 7, false}, {"Cancel", 10, false}}, false},
      {foOkButton | foHelpButton, {{"O~K~", 3, true}, {"Cancel", 6, false}, {"~H~elp", 9, false}}, true},
      {0x1051,
       {{"O~K~", 3, true}, {"~+~  Tag", 6, false}, {"~-~ Untag", 8, false}, {"Cancel", 11, false}, {"~H~elp", 14, false}},
       false},
      {0x0031, {{"O~K~", 3, true}, {"~e~mpty", 5, false}, {"~H~elp", 8, false}}, true},
      {0x0089,
       {{"O~K~", 3, true}, {"~@~.LIS", 5, false}, {"~W~ild*", 7, false}, {"Cancel", 10, false}}, false},
      {foWildButton, {{"~W~ild*", 3, true}, {"Cancel", 6, false}}, true},  // first: not moved up
      {foOpenButton | foOkButton, {{"~O~pen", 3, true}, {"O~K~", 6, false}, {"Cancel", 9, false}}, true},
  };
  for (const auto& c : cases) {
    auto buttons = FileDialogButtons(c.options);
    // The loop indexes both lists by the same i, so a different count must stop the test first.
    ASSERT_EQ(buttons.size(), c.rows.size()) << std::hex << c.options;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].title, c.rows[i].title) << std::hex << c.options;
      EXPECT_EQ(buttons[i].bounds, TRect(38, c.rows[i].top, 49, c.rows[i].top + 2)) << buttons[i].title;
      EXPECT_EQ(buttons[i].isDefault, c.rows[i].isDefault) << buttons[i].title;
    }
    EXPECT_EQ(FileDialogFigureShown(c.options), c.figure) << std::hex << c.options;
  }
  // The dialog measures 52 by 21 for both screen heights; it is the top row that moves, from 0 to
  // 14.
  EXPECT_EQ(FileDialogBounds(25), TRect(22, 0, 74, 21));
  EXPECT_EQ(FileDialogBounds(48), TRect(22, 14, 74, 35));
  // The two figures differ in the first character of this line, "<" against "/".
  EXPECT_EQ(FileDialogFigure(false)[1], "<\xB1\\\xB3 ()\xCD\xB5");
  EXPECT_EQ(FileDialogFigure(true)[1], "/\xB1\\\xB3 ()\xCD\xB5");
}

// Builds a DOS date and time: the date in the high word with the year counted from 1980, the time
// in the low word, seconds left at 0. 22 December 2026, 15:07 gives 0x5D96 and 0x78E0. The shift
// by 16 is done unsigned because years from 2044 on reach the sign bit.
std::int32_t Packed(int y, int mo, int d, int h, int mi) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(((y - 1980) << 9) | (mo << 5) | d) << 16) |
                                   static_cast<std::uint32_t>((h << 11) | (mi << 5)));
}

TEST(FileDialogLayout, DetailLines) {
  TFileEntry f;
  f.name = "REPORT.TXT";
  f.attr = kAttrArchive | kAttrReadOnly;
  f.size = 12345;
  f.time = Packed(2026, 12, 22, 15, 7);
  // The weekday is not part of the packed time and has to be worked out from the date. 15:07 is
  // written as 3:07pm.
  EXPECT_EQ(EntryDetailLine(f, ' '), "  REPORT.TXT    12345     AR Tu Dec 22,26  3:07pm");
  TFileEntry d;
  d.name = "SUB";
  d.attr = kAttrDirectory;
  d.time = Packed(1999, 1, 3, 0, 30);
  // A directory shows <==DIR==> in place of the size, and the mark stands directly before the
  // name. Hour 0 must be written as 12 in the morning.
  EXPECT_EQ(EntryDetailLine(d, '\x04'), " \x04SUB           <==DIR==>    Su Jan  3,99 12:30am");
  // Month 13 still fits its four bits, so the day, the year and the time are not disturbed.
  d.time = Packed(2001, 13, 1, 12, 0);  // a month out of range
  EXPECT_NE(EntryDetailLine(d, ' ').find("???"), std::string::npos);
  // The time is still written when the month is not known. Hour 12 is pm and stays 12.
  EXPECT_NE(EntryDetailLine(d, ' ').find("12:00pm"), std::string::npos);
}

// Made anew for each case of a table, so that no queued key or changed current directory reaches
// the next one.
struct DialogScreen {
  machine::TTestMachine m{true};
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  DialogScreen() {
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    mdos::Os() = mdos::TOsState{};
    SortMode = smName;
    app.InitViews();
    // Each file contains its own name, so A.TXT has 5 bytes and README 6; the size order and the
    // tagged total depend on this. EXPECT is used because a constructor cannot contain the ASSERT
    // macros.
    for (const char* f : {"a.txt", "b.txt", "c.doc", "readme"}) EXPECT_TRUE(m.WriteFile('C', std::string("data/") + f, f));
    EXPECT_TRUE(m.WriteFile('C', "data/sub/inner.txt", "x"));
    EXPECT_TRUE(m.WriteFile('D', "work/d1.txt", "x"));
    // DOS keeps a current directory for each drive. With one below the root on D:, a bare "D:" has
    // to lead to D:\WORK and not to D:\.
    EXPECT_EQ(machine::Dos_ChDir("D:\\WORK"), 0);
  }
  // A run may end in another sort order. The destructor resets it even when a test stops early.
  ~DialogScreen() { SortMode = smName; }
  // Directories get no backslash here, so SUB and ".." are recognised by their names.
  std::vector<std::string> Names(TFileSelectDialog& d) {
    std::vector<std::string> v;
    for (int i = 0; i < d.list->List().Count(); ++i) v.push_back(d.list->List().At(i)->name.str());
    return v;
  }
};

TEST(FileSelectDialog, ResultNameCompletion) {
  DialogScreen s;
  // What is typed is laid over the pattern, and a missing directory, name or extension is taken
  // from there: "A" becomes C:\DATA\A.TXT. Wild characters are dropped from a borrowed extension,
  // so .TX? adds .TX, and .T__ adds nothing. SUB exists in the tree as a directory and therefore
  // gets no extension, unlike "A".
  const struct {
    const char* pattern;
    const char* typed;
    const char* result;
  } cases[] = {
      {"C:\\DATA\\*.T__", "README", "C:\\DATA\\README"},   // accepted as it stands
      {"C:\\DATA\\*.TX?", "README", "C:\\DATA\\README.TX"},
      {"C:\\DATA\\*.TXT", "A", "C:\\DATA\\A.TXT"},
      {"C:\\DATA\\*.TXT", "  b.txt ", "C:\\DATA\\B.TXT"},
      {"C:\\DATA\\*.TXT", ".DOC", "C:\\DATA\\*.DOC"},        // no name: the pattern's
      {"C:\\DATA\\*.TXT", "C:\\DATA\\SUB\\", "C:\\DATA\\SUB\\*.TXT"},
      {"C:\\DATA\\*.TXT", "C:\\DATA\\SUB", "C:\\DATA\\SUB"},   // a directory stays
      {"C:\\DATA\\*.TXT", "X*", "C:\\DATA\\X*.TXT"},
      {"C:\\DATA\\*.TXT", "*/S", "C:\\DATA\\*/S.TXT"},         // the switch is no longer at the end
      {"C:\\DATA\\*.TXT", "*.*/D", "C:\\DATA\\*.*/D"},
      {"C:\\DATA\\*.TXT", "NEW.TXT;PW", "C:\\DATA\\NEW.TXT;PW"},
      {"C:\\DATA\\*.TXT", "SUB;PW\\INNER.TXT", "C:\\DATA\\SUB;PW\\INNER.TXT"},  // a directory's password
      {"C:\\DATA\\*.TXT", "\x1B", "\x1B"},
      {"C:\\DATA\\*.TXT", "D:", "D:\\WORK"},  // the current directory of D:
  };
  for (const auto& c : cases) {
    TFileSelectDialog d(c.pattern, "Pick", "~N~ame", foOkButton | foNoScan, 102, hkFileParameter);
    // Completion needs no run: it works from the text of the name line and the dialog's pattern.
    d.nameLine->SetText(c.typed);
    machine::PathStr r;
    EXPECT_TRUE(d.ResultFileName(r, false)) << c.typed;
    EXPECT_EQ(r, c.result) << c.typed;
  }
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Pick", "~N~ame", foOkButton | foNoScan, 102, hkFileParameter);
  d.nameLine->SetText("Q:");  // no such drive
  machine::PathStr r;
  // A drive that does not exist cannot be expanded, which is reported by the return value.
  EXPECT_FALSE(d.ResultFileName(r, false));
}

TEST(FileSelectDialog, OpensOnThePatternAndEndsWithAFile) {
  DialogScreen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton | foHelpButton, 102, hkFileParameter);
  // The constructor has already read the directory, so the list can be checked before the dialog
  // runs.
  EXPECT_EQ(s.Names(d), (std::vector<std::string>{"A.TXT", "B.TXT", "SUB", ".."}));
  EXPECT_EQ(d.Pattern(), "*.TXT");
  EXPECT_EQ(d.Directory(), "C:\\DATA\\");
  EXPECT_EQ(d.nameLine->Text(), "C:\\DATA\\*.TXT");
  // These steps run inside ExecView below. Right moves from the first of the four entries to the
  // last, and each Up goes back by one, with the name line following every move.
  s.driver.Call([&] {
         EXPECT_TRUE(s.driver.Contains("List of files"));
         EXPECT_TRUE(s.driver.Contains(" C:\\DATA\\*.TXT"));  // pane line 0
         EXPECT_TRUE(s.driver.Contains(" CD=C:\\"));
       })
      .Key(toolkit::kbTab)  // to the list: the name line follows the focus
      .Key(toolkit::kbRight)
      .Call([&] { EXPECT_EQ(d.nameLine->Text(), "C:\\*.TXT"); })  // "..": the parent with the pattern
      .Key(toolkit::kbUp)
      .Call([&] { EXPECT_EQ(d.nameLine->Text(), "C:\\DATA\\SUB\\*.TXT"); })  // a directory
      .Key(toolkit::kbUp)
      .Call([&] {
        EXPECT_EQ(d.nameLine->Text(), "B.TXT");
        EXPECT_TRUE(s.driver.Contains("()\xCD\xB5"));  // room for the figure under OK, Cancel, Help
      })
      .Key(toolkit::kbEnter);
  EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
  machine::PathStr r;
  // The name line holds just B.TXT; the directory comes from the dialog, which can still be asked
  // after it has closed.
  EXPECT_TRUE(d.ResultFileName(r, true));
  EXPECT_EQ(r, "C:\\DATA\\B.TXT");
}

TEST(FileSelectDialog, SortSwitchReordersAndTheNextRunStartsInNameOrder) {
  DialogScreen s;
  // Six bytes like README, so the size order has a tie in both groups, and the name must settle
  // each.
  ASSERT_TRUE(s.m.WriteFile('C', "data/zz.txt", "newest"));
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
  // Enter on a wild name reads the list again and leaves the dialog open. The switch is taken off
  // to set SortMode, so Pattern() gives *.* while the pane line still shows /S.
  s.driver.Call([&] { d.nameLine->SetText("*.*/S"); })
      .Key(toolkit::kbEnter)
      .Call([&] {
        EXPECT_EQ(SortMode, smSize);
        // Sizes: A.TXT 5, B.TXT 5, C.DOC 5, README 6, ZZ.TXT 6.
        EXPECT_EQ(s.Names(d), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DOC", "README", "ZZ.TXT", "SUB", ".."}));
        EXPECT_TRUE(s.driver.Contains("C:\\DATA\\*.*/S"));
        EXPECT_EQ(d.Pattern(), "*.*");
      })
      .Key(toolkit::kbEnter);  // the focused list's first file
  EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
  EXPECT_EQ(SortMode, smName);  // reset by the validation that closed it
}

TEST(FileSelectDialog, OwnerSwitchWithoutSecurityIsRefused) {
  DialogScreen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
  // The first Enter brings up the message and the second closes it.
  s.driver.Call([&] { d.nameLine->SetText("*.*/U"); })
      .Key(toolkit::kbEnter)
      .Call([&] { EXPECT_TRUE(s.driver.Contains("non-SECURITY")); })
      .Key(toolkit::kbEnter)
      .Call([&] {
        EXPECT_EQ(SortMode, smName);
        // The switch alone is refused. The *.* before it still takes effect, which is why C.DOC
        // and README are now listed.
        EXPECT_EQ(s.Names(d), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DOC", "README", "SUB", ".."}));
      })
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
}

TEST(FileSelectDialog, DirectoriesAndDrivesChangeTheList) {
  DialogScreen s;
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
  // A name without wild characters that turns out to be a directory is entered, and the pattern in
  // use is kept.
  s.driver.Call([&] { d.nameLine->SetText("SUB"); })
      .Key(toolkit::kbEnter)
      .Call([&] {
        EXPECT_EQ(d.Directory(), "C:\\DATA\\SUB\\");
        EXPECT_EQ(d.Pattern(), "*.TXT");
        EXPECT_EQ(s.Names(d), (std::vector<std::string>{"INNER.TXT", ".."}));
        // After a scan the focus is in the list, where Enter would choose an entry. The name line
        // has to be selected again first.
        d.nameLine->Select();
        d.nameLine->SetText("D:");
      })
      .Key(toolkit::kbEnter)
      .Call([&] {
        // A bare drive leads to its current directory, again with the pattern kept.
        EXPECT_EQ(d.Directory(), "D:\\WORK\\");
        EXPECT_EQ(s.Names(d), (std::vector<std::string>{"D1.TXT", ".."}));
        d.nameLine->Select();
        d.nameLine->SetText("C:\\DATA\\");
      })
      .Key(toolkit::kbEnter)
      .Call([&] { EXPECT_EQ(s.Names(d), (std::vector<std::string>{"A.TXT", "B.TXT", "SUB", ".."})); })
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
}

TEST(FileSelectDialog, InvalidNamesAndDirectoriesKeepItOpen) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"A+B.TXT", "Invalid file name."},
      {"C:\\NODIR\\*.TXT", "Invalid drive or directory."},
      {"1:*.TXT", nullptr},  // no such drive: the name cannot be expanded, no message
  };
  for (const auto& c : cases) {
    // The rows share no state: each gets its own machine, driver and dialog.
    DialogScreen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
    s.driver.Call([&] { d.nameLine->SetText(c.typed); })
        .Key(toolkit::kbEnter)
        .Call([&] {
          if (c.message != nullptr) {
            EXPECT_TRUE(s.driver.Contains(c.message)) << c.typed;
          } else {
            EXPECT_FALSE(s.driver.Contains("Invalid")) << c.typed;
          }
        })
        .Key(c.message != nullptr ? toolkit::kbEnter : toolkit::kbLeft);
    // With no message box open, an Enter in the step above would submit the same name again, so
    // that row sends a cursor key instead.
    if (c.message == nullptr) {
      // Even Cancel takes the name first: a name that cannot be expanded
      // keeps the dialog open until it is corrected.
      s.driver.Key(toolkit::kbEsc).Call([&] {
        EXPECT_EQ(d.nameLine->Text(), c.typed);
        d.nameLine->SetText("*.TXT");
      });
    }
    // Closes the dialog. In the row without a message this is the second Esc, as the first one was
    // refused.
    s.driver.Key(toolkit::kbEsc);
    EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel) << c.typed;
  }
}

TEST(FileSelectDialog, EmptyButtonAndWildButton) {
  DialogScreen s;
  {
    // The same option word as in the layout test, which gives OK, empty and Help.
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", 0x0031, 102, hkFileParameter);
    s.driver.Key(toolkit::kbAltE);
    EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
    machine::PathStr r;
    EXPECT_TRUE(d.ResultFileName(r, true));
    // The choice of no file comes back as the single character \x1B. That keeps it apart from the
    // empty name that a cancelled RunFileSelectDialog leaves.
    EXPECT_EQ(r, "\x1B");
  }
  {
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", 0x0089, 102, hkFileParameter);
    s.driver.Call([&] { d.nameLine->SetText("*.DOC"); }).Key(toolkit::kbAltW);
    // Enter on *.DOC would read the list again. This button ends the dialog with the pattern
    // itself as the result.
    EXPECT_EQ(s.app.desktop->ExecView(d), cmFileWild);
    machine::PathStr r;
    EXPECT_TRUE(d.ResultFileName(r, false));
    EXPECT_EQ(r, "C:\\DATA\\*.DOC");
  }
}

TEST(FileSelectDialog, TaggedNamesAndTheNewSearchWarning) {
  DialogScreen s;
  // This option word gives the Tag and Untag buttons of the layout test.
  TFileSelectDialog d("C:\\DATA\\*.TXT", "Tag", "~N~ame", 0x1051, 104, hkTagFiles);
  // Tagging leaves the focus where it is, so the two Down keys lead from A.TXT past B.TXT to SUB.
  s.driver.Key(toolkit::kbTab)
      .Key('+')                 // A.TXT
      .Key(toolkit::kbDown)
      .Key(toolkit::kbDown)
      .Key('+')                 // SUB: a directory is not tagged
      .Call([&] {
        EXPECT_EQ(TagCount, 1);
        // A.TXT has 5 bytes, which round up to one kilobyte.
        EXPECT_TRUE(s.driver.Contains("  1      1kB"));
        d.nameLine->Select();
        d.nameLine->SetText("*.DOC");
      })
      .Key(toolkit::kbEnter)
      .Call([&] { EXPECT_TRUE(s.driver.Contains("markings")); })
      .Key(toolkit::kbEnter)
      .Call([&] {
        EXPECT_EQ(TagCount, 0);
        EXPECT_EQ(TagKBytes, 0u);
        d.nameLine->Select();
        d.nameLine->SetText("*.TXT");
      })
      .Key(toolkit::kbEnter)
      .Call([] {}, 5)  // the scan is over: keys typed during it were dropped
      .Key('+')
      .Key(toolkit::kbDown)
      .Key('+')
      .Key(toolkit::kbEsc);
  EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  // Cancel closes the dialog without clearing the tags, so they can be read afterwards.
  EXPECT_EQ(TagCount, 2);
  std::vector<std::string> names;
  // The index runs over all entries of the list, not over the tagged ones. An untagged entry gives
  // an empty string and the end gives \x1A, which is what stops this loop; SUB and ".." account
  // for the two empty strings below.
  for (int i = 0;; ++i) {
    std::string n = d.TaggedEntryName(i);
    if (n == "\x1A") break;
    names.push_back(n);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT", "", ""}));
}

}  // namespace
}  // namespace files

namespace files {
namespace {

TEST(FileSelectDialog, HelpShowsTheWindowOfItsKindAndRefocuses) {
  // The last column says where the focus goes when the help closes: to the list, or back to the
  // name line.
  const struct {
    std::uint8_t kind;
    const char* title;
    bool listFocused;
  } cases[] = {
      {hkViewFile, "How to select a file", false},
      {hkTagFiles, "Marking Files for @ application", true},
      {hkListFileName, "Create @LISTFILE for @ application", false},
      {hkProgramFile, "Select program file", true},
      {hkFileParameter, "Filename for parameter", true},
  };
  for (const auto& c : cases) {
    DialogScreen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton | foHelpButton, 102, c.kind);
    bool shown = false;
    // Starts as the opposite of what is expected. If the step that sets it never ran, the check
    // after the run would fail.
    bool listSelected = !c.listFocused;
    s.driver.Key(toolkit::kbAltH)
        .Call([&] { shown = s.driver.Contains(c.title); })
        .Key(toolkit::kbEnter)
        .Call([&] { listSelected = d.list->GetState(toolkit::sfSelected); })
        .Key(toolkit::kbEsc);
    // The steps store their findings, which are checked after the dialog has closed.
    EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel) << c.title;
    EXPECT_TRUE(shown) << c.title;
    EXPECT_EQ(listSelected, c.listFocused) << c.title;
  }
}

}  // namespace
}  // namespace files

namespace files {
namespace {

TEST(FileSelectDialog, RunOnTheDesktopGivesCommandAndName) {
  const struct {
    const char* typed;
    toolkit::TKeyCode end;
    toolkit::TCommand result;
    const char* name;
  } cases[] = {
      {"b", toolkit::kbEnter, cmFileOk, "C:\\DATA\\B.TXT"},
      {"b", toolkit::kbEsc, toolkit::cmCancel, ""},
  };
  for (const auto& c : cases) {
    DialogScreen s;
    s.driver.Keys(c.typed, 2).Key(c.end);  // typing replaces the selected pattern
    // Starts filled to show that cancelling empties it.
    machine::PathStr name = "OLD";
    // Builds the dialog, runs it and completes the name in one call. The typed "b" comes back in
    // upper case with the directory and extension of the pattern.
    EXPECT_EQ(RunFileSelectDialog("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkFileParameter, name, true),
              c.result)
        << c.typed;
    EXPECT_EQ(name, c.name) << c.typed;
  }
}

// A switch after a bare "*" is no switch: the pattern's extension follows
// it, the list shows directories only, and the path keeps its "/" (a drive
// typed next shows that drive's directory with the pattern as it is).
TEST(FileSelectDialog, SwitchesOnAnyPatternAndADriveAfterwards) {
  const struct {
    const char* typed;
    std::uint8_t mode;
    const char* pattern;
    std::vector<std::string> names;
    const char* paneLine;
  } cases[] = {
      {"*/S", smName, "*/S.TXT", {"SUB", ".."}, " C:\\DATA\\*/S.TXT"},
      {"*/D", smName, "*/D.TXT", {"SUB", ".."}, " C:\\DATA\\*/D.TXT"},
      {"*.*/S", smSize, "*.*", {"A.TXT", "B.TXT", "C.DOC", "README", "SUB", ".."}, " C:\\DATA\\*.*/S"},
  };
  for (const auto& c : cases) {
    // Names the row in every failure below, including those raised in the steps, which run during
    // ExecView.
    SCOPED_TRACE(c.typed);
    DialogScreen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
    s.driver.Call([&] { d.nameLine->SetText(c.typed); })
        .Key(toolkit::kbEnter)
        .Call([&] {
          EXPECT_FALSE(s.driver.Contains("not accessible"));
          EXPECT_EQ(SortMode, c.mode);
          EXPECT_EQ(d.Directory(), "C:\\DATA\\");
          EXPECT_EQ(d.Pattern(), c.pattern);
          EXPECT_EQ(s.Names(d), c.names);
          EXPECT_EQ(d.pane->Lines()[0], c.paneLine);
          d.nameLine->Select();
          d.nameLine->SetText("D:");
        })
        .Key(toolkit::kbEnter)
        .Call([&] {
          EXPECT_EQ(d.Directory(), "D:\\WORK\\");
          // Ten characters reach as far as the star, which all three rows have in common.
          EXPECT_EQ(d.pane->Lines()[0].substr(0, 10), " D:\\WORK\\*");
          // A pattern that still contains the slash matches no file on D: either, so the parent
          // entry is all that is left. With *.* D1.TXT is found.
          const bool wild = std::string_view(c.pattern).find('/') != std::string_view::npos;
          const std::vector<std::string> names = wild ? std::vector<std::string>{".."} : std::vector<std::string>{"D1.TXT", ".."};
          EXPECT_EQ(s.Names(d), names);
        })
        .Key(toolkit::kbEsc);
    EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
  }
}

// A name refused, with or without a message, leaves the name line focused
// with its text selected: what is typed next replaces it.
TEST(FileSelectDialog, RefusedNameStaysSelectedForTheNextTyping) {
  // boxes is the number of messages to close before the name line has the focus again. A star in
  // the directory part starts a global search, which has messages of its own.
  const struct {
    const char* typed;
    const char* message;
    int boxes;
  } cases[] = {
      {"A+B.TXT", "Invalid file name.", 1},
      {"C:\\NODIR\\*.TXT", "Invalid drive or directory.", 1},
      {"*\\NOSUCH.XYZ", "Global search not successful.", 1},
      {"*\\*.*", "Illegal wildcard *.* for global search", 2},  // then "not successful"
      {"1:*.TXT", "", 0},  // no such drive: refused without a message
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    DialogScreen s;
    TFileSelectDialog d("C:\\DATA\\*.TXT", "Select", "~N~ame", foOkButton, 102, hkViewFile);
    bool shown = false;
    s.driver.Call([&] { d.nameLine->SetText(c.typed); })
        .Key(toolkit::kbEnter)
        .Call([&] { shown = testing::Shows(s.driver, c.message); });
    // One Enter for each box. One too many would reach the name line and submit the refused name
    // again.
    for (int i = 0; i < c.boxes; ++i) s.driver.Key(toolkit::kbEnter);
    s.driver.Call([&] {
          EXPECT_TRUE(d.nameLine->GetState(toolkit::sfFocused));
          EXPECT_EQ(d.nameLine->Text(), c.typed);
          // A selection from 0 to the length of the text covers all of it.
          EXPECT_EQ(d.nameLine->SelStart(), 0);
          EXPECT_EQ(d.nameLine->SelEnd(), static_cast<int>(d.nameLine->Text().size()));
        })
        .Keys("*.DOC")
        .Key(toolkit::kbEnter)
        .Call([&] {
          EXPECT_EQ(d.Pattern(), "*.DOC");
          EXPECT_EQ(s.Names(d), (std::vector<std::string>{"C.DOC", "SUB", ".."}));
        })
        .Key(toolkit::kbEsc);
    EXPECT_EQ(s.app.desktop->ExecView(d), toolkit::cmCancel);
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace files
