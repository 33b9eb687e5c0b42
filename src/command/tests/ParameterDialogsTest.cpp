// The parameter dialogs on a headless screen: layout, input modes, the
// echo line and directory rows, the answers of each button, Cancel; the
// parameter-line dialog; the file-name question in the file selection
// dialog and the rules that shorten a chosen file name.

#include "command/ParameterDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;
using command::TParameterContext;
using command::TParameterKind;

// A dialog of w x h centred on the 80 x 23 desktop below the menu bar.
TPoint Origin(int w, int h) { return {(80 - w) / 2, 1 + (23 - h) / 2}; }

// Keys come later than the key discarding each dialog starts with.
constexpr unsigned kLater = 10;

// The base class sets up the screen before this constructor body runs, so the behaviour is
// installed on a screen that already exists. Tests that run several cases build a new fixture for
// each, which keeps queued keys and beeps from reaching the next case.
struct TDialogFixture : TScreenFixture {
  TDialogFixture() { ui::InstallToolkitBehaviour(); }
};

// Five groups of nine ticks and a tenth-column mark make 50 characters, and five more ticks make
// 55, the width the tests read from column 3 of the dialog.
const std::string kRuler = std::string(9, '\xCF') + "\xD8" + std::string(9, '\xCF') + "\xD8" +
                           std::string(9, '\xCF') + "\xD8" + std::string(9, '\xCF') + "\xD8" +
                           std::string(9, '\xCF') + "\xD8" + std::string(5, '\xCF');

// The script is queued before the dialog is opened, because ParameterDialog does not return until
// a button or key ends it. The checks inside Call therefore run while the dialog is on the screen.
// Origin(60, 12) gives x = (80 - 60) / 2 = 10 and y = 1 + 11 / 2 = 6.
TEST(ParameterDialog, TextDialogLayoutAndAnswer) {
  TDialogFixture f;
  const TPoint o = Origin(60, 12);
  TParameterContext ctx{"WORD", "C>WORD LETTER.TXT ", "C:\\WORK"};
  machine::Str255 value;
  f.driver.Call([&] {
    EXPECT_NE(f.driver.Row(o.y).find("Parameter for WORD.BAT"), std::string::npos);
    EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 2, 17), "Optional switches");  // a label leaves its first column free
    EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 4, 55), kRuler);
    // The echo line is 18 characters with its closing blank, and the added "_" marks where the
    // answer will go, which makes 19.
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 7, 19), "C>WORD LETTER.TXT _");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 10, 7), "C:\\WORK");
    EXPECT_NE(f.driver.Text(o.x + 2, o.y + 5, 10).find("OK"), std::string::npos);
    EXPECT_NE(f.driver.Text(o.x + 13, o.y + 5, 10).find("Cancel"), std::string::npos);
    // The input spans columns 2-57 and has the cursor.
    EXPECT_EQ(f.driver.CursorY(), o.y + 3);
  }, kLater)
      .Keys("/x /Y")
      .Call([&] { EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 3, 5), "/x /Y"); })
      .Key(kbEnter);
  EXPECT_TRUE(command::ParameterDialog("Optional switches", TParameterKind::Text, value, ctx));
  EXPECT_EQ(value.view(), "/x /Y");
}

TEST(ParameterDialog, InputModes) {
  struct TMode {
    const char* prompt;
    const char* label;
    const char* typed;
    const char* value;
    bool masked;
  };
  // The marks at the front of a prompt choose the mode and are not shown in the label. "^" turns
  // letters into capitals and keeps the "-". "_" masks the input, makes capitals and drops
  // characters that are neither letters nor digits, so "ab-c1" becomes "ABC1". Both together give
  // the same result as "_" alone: "x.y" becomes "XY".
  const TMode modes[] = {
      {"Plain", "Plain", "ab-C1", "ab-C1", false},
      {"^Upper", "Upper", "ab-c1", "AB-C1", false},
      {"_Secret", "Secret", "ab-c1", "ABC1", true},
      {"^_Both", "Both", "x.y", "XY", true},
  };
  for (const TMode& m : modes) {
    SCOPED_TRACE(m.prompt);
    TDialogFixture f;
    const TPoint o = Origin(60, 12);
    TParameterContext ctx{"APP", "C>APP ", "C:\\"};
    machine::Str255 value;
    // Runs once before and once after the typing, so a masked input has to look the same both
    // times and the screen does not tell how much was typed.
    auto look = [&] {
      EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 2, static_cast<int>(std::strlen(m.label))), m.label);
      if (m.masked) {
        // A 10-column input at columns 12-21 shows eight stars, typed or not;
        // no ruler under it.
        EXPECT_NE(f.driver.Text(o.x + 12, o.y + 3, 10).find("********"), std::string::npos);
        EXPECT_EQ(f.driver.Text(o.x + 22, o.y + 3, 5), "     ");
        EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 4, 55), std::string(55, ' '));
      } else {
        EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 4, 55), kRuler);
      }
    };
    f.driver.Call(look, kLater).Keys(m.typed).Call(look).Key(kbEnter);
    ASSERT_TRUE(command::ParameterDialog(m.prompt, TParameterKind::Text, value, ctx));
    EXPECT_EQ(value.view(), m.value);
  }
}

TEST(ParameterDialog, PasswordTakesEightCharactersAndBeepsAtTheNinth) {
  TDialogFixture f;
  machine::Str255 value;
  TParameterContext ctx{"APP", "C>APP ", "C:\\"};
  // The eight letters fill the input, so "i" is refused with the one beep counted below and does
  // not replace or shift what is there.
  f.driver.Keys("abcdefgh", kLater).Key('i').Key(kbEnter, 70);
  ASSERT_TRUE(command::ParameterDialog("_Password", TParameterKind::Text, value, ctx));
  EXPECT_EQ(value.view(), "ABCDEFGH");
  EXPECT_EQ(f.driver.Beeps(), 1);
}

TEST(ParameterDialog, YesNoAnswers) {
  struct TAnswer {
    TKeyCode key;
    bool result;
    const char* value;
  };
  // The returned bool says whether the question was answered, not what the answer was: No returns
  // true and stores the text "FALSE". A caller has to test the result first and then compare the
  // value.
  const TAnswer answers[] = {
      {kbEnter, true, "TRUE"},  // Yes is the default button
      {kbAltY, true, "TRUE"},
      {kbAltN, true, "FALSE"},
      {kbEsc, false, "before"},  // Cancel leaves the value as it was
  };
  for (const TAnswer& a : answers) {
    TDialogFixture f;
    const TPoint o = Origin(60, 12);
    TParameterContext ctx{"ZIP", "C>ZIP ", "D:\\DATA"};
    // A text that no button can produce, so an untouched value can be told from an answer.
    machine::Str255 value = "before";
    f.driver.Call([&] {
      EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 2, 12), "Make backup?");
      // The buttons stand on row 4, one row higher than in the text dialog, as this kind has no
      // input and no ruler. The echo line and the directory keep their rows 7 and 10 in both
      // kinds.
      EXPECT_NE(f.driver.Text(o.x + 2, o.y + 4, 10).find("Yes"), std::string::npos);
      EXPECT_NE(f.driver.Text(o.x + 13, o.y + 4, 10).find("No"), std::string::npos);
      EXPECT_NE(f.driver.Text(o.x + 24, o.y + 4, 10).find("Cancel"), std::string::npos);
      EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 7, 7), "C>ZIP _");
      EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 10, 7), "D:\\DATA");
    }, kLater).Key(a.key);
    EXPECT_EQ(command::ParameterDialog("Make backup?", TParameterKind::YesNo, value, ctx), a.result) << a.key;
    EXPECT_EQ(value.view(), a.value) << a.key;
  }
}

// The passed value is both the starting text of the input and the place for the answer. Typed text
// must not reach it before the dialog is accepted, so "zz" is gone after Esc.
TEST(ParameterDialog, CancelKeepsTheValueAndTheInputShowsIt) {
  TDialogFixture f;
  const TPoint o = Origin(60, 12);
  TParameterContext ctx{"APP", "C>APP ", "C:\\"};
  machine::Str255 value = "kept";
  f.driver.Call([&] { EXPECT_EQ(f.driver.Text(o.x + 3, o.y + 3, 4), "kept"); }, kLater)
      .Keys("zz")
      .Key(kbEsc);
  EXPECT_FALSE(command::ParameterDialog("Name", TParameterKind::Text, value, ctx));
  EXPECT_EQ(value.view(), "kept");
}

TEST(ParameterDialog, LongEchoLineShowsItsEnd) {
  TDialogFixture f;
  const TPoint o = Origin(60, 12);
  // The parts are 7 + 40 + 1 + 12 = 60 characters. The row has 56 columns, of which the arrow and
  // the "_" take two, so the last 54 characters are shown and substr(6) drops the first six.
  std::string echo = "C>WORD " + std::string(40, 'a') + " " + std::string(12, 'b');  // 60 characters
  ASSERT_EQ(echo.size(), 60u);
  TParameterContext ctx{"WORD", echo, "C:\\"};
  machine::Str255 value;
  f.driver.Call([&] {
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 7, 56), "\x11" + echo.substr(6) + "_");
  }, kLater).Key(kbEsc);
  EXPECT_FALSE(command::ParameterDialog("Name", TParameterKind::Text, value, ctx));
}

// Up to 53 characters are shown whole with "_" behind them. From 54 on the arrow stands in front
// of the last 54 characters. At exactly 54 nothing is cut yet but the arrow is there already; at
// 59 the leading "12345" goes.
TEST(ParameterDialog, EchoDisplayText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "_"},
      {"C>A ", "C>A _"},
      {std::string(53, 'x'), std::string(53, 'x') + "_"},
      {std::string(54, 'x'), "\x11" + std::string(54, 'x') + "_"},
      {"12345" + std::string(54, 'y'), "\x11" + std::string(54, 'y') + "_"},
  };
  for (const auto& [echo, shown] : cases) EXPECT_EQ(command::EchoDisplayText(echo), shown) << echo;
}

// The dialog stands at x = 6 and y = 1 + 5 / 2 = 3. "C>WORD" fills columns 2-7 and the input
// starts at 4 + 4 = 8, but its text begins one column further in, which is why the cursor is
// expected at 9.
TEST(ParameterLineDialog, LayoutAndTrimmedLine) {
  TDialogFixture f;
  const TPoint o = Origin(68, 18);
  machine::LineStr line;
  f.driver.Call([&] {
    EXPECT_NE(f.driver.Row(o.y).find("Parameter entry for WORD"), std::string::npos);
    EXPECT_EQ(f.driver.Text(o.x + 55, o.y + 1, 9), "Console=7");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 3, 6), "C>WORD");
    EXPECT_EQ(f.driver.Text(o.x + 9, o.y + 2, 26), "Enter any parameters here:");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 7, 60), "CAUTION: You selected a .BAT command here, which is probably");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 12, 52), "  >>>---> Some .BAT programs give Help with /H or /?");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 14, 59), "    .BAT programmer: see BEGINPARAMS ENDPARAMS instruction.");
    EXPECT_EQ(f.driver.Text(o.x + 2, o.y + 16, 10), "CD=C:\\MENU");
    EXPECT_EQ(f.driver.CursorY(), o.y + 3);
    EXPECT_EQ(f.driver.CursorX(), o.x + 9);  // input from column 4 + length of the name
  }, kLater)
      .Keys("  /H  ")
      .Key(kbEnter);
  ASSERT_TRUE(command::ParameterLineDialog(line, "WORD", "C:\\MENU", "7"));
  EXPECT_EQ(line.view(), "/H");

  // A second screen for the Cancel case, set up while f still exists; as locals end in reverse
  // order, g is taken down first. The line passed in must come back unchanged.
  TDialogFixture g;
  machine::LineStr kept = "old";
  g.driver.Keys("new", kLater).Key(kbEsc);
  EXPECT_FALSE(command::ParameterLineDialog(kept, "WORD", "C:\\MENU", "7"));
  EXPECT_EQ(kept.view(), "old");
}

// A chosen name loses the directory that DOS would add again by itself. On the current drive that
// is the current directory; on another drive it is that drive's own directory, and the drive
// letter stays: "D:\\DATA\\X.TXT" becomes "D:X.TXT".
TEST(FileNameParameter, ShorteningRules) {
  const std::map<char, std::string> driveDirs = {{'C', "C:\\WORK"}, {'D', "D:\\DATA"}, {'E', "E:\\"}};
  // Stands in for asking DOS for a drive's directory. An unknown drive gives an empty string, and
  // the name then has to keep its full path.
  auto driveDir = [&](char d) {
    auto it = driveDirs.find(d);
    return it == driveDirs.end() ? std::string() : it->second;
  };
  struct TCase {
    const char* chosen;
    const char* currentDir;
    bool fullPath;
    bool listFile;
    const char* result;
  };
  // The directory must match up to a backslash, or "C:\\WORK2" would be taken for a part of
  // "C:\\WORK". Upper and lower case match each other, but the rest keeps the case it was typed
  // in. A final dot goes even when the full path is wanted. "@" is put in front last, after the
  // shortening.
  const TCase cases[] = {
      {"C:\\WORK\\A.TXT", "C:\\WORK", false, false, "A.TXT"},
      {"C:\\WORK\\A.TXT", "C:\\WORK", true, false, "C:\\WORK\\A.TXT"},
      {"C:\\WORK\\SUB\\A.TXT", "C:\\WORK", false, false, "SUB\\A.TXT"},
      {"C:\\WORK2\\A.TXT", "C:\\WORK", false, false, "C:\\WORK2\\A.TXT"},
      {"C:\\OTHER\\A.TXT", "C:\\WORK", false, false, "C:\\OTHER\\A.TXT"},
      {"D:\\DATA\\X.TXT", "C:\\WORK", false, false, "D:X.TXT"},
      {"D:\\OLD\\X.TXT", "C:\\WORK", false, false, "D:\\OLD\\X.TXT"},
      {"E:\\X.TXT", "C:\\WORK", false, false, "E:\\X.TXT"},  // a root is never removed
      {"C:\\A.TXT", "C:\\", false, false, "C:\\A.TXT"},
      {"F:\\X\\Y.TXT", "C:\\WORK", false, false, "F:\\X\\Y.TXT"},  // drive without a known directory
      {"C:\\WORK\\README.", "C:\\WORK", false, false, "README"},
      {"C:\\WORK\\README.", "C:\\WORK", true, false, "C:\\WORK\\README"},
      {"C:\\WORK\\LIST.LIS", "C:\\WORK", false, true, "@LIST.LIS"},
      {"c:\\work\\a.txt", "C:\\WORK", false, false, "a.txt"},
      {"C:\\WORK\\A.TXT;PW", "C:\\WORK", false, false, "A.TXT;PW"},
      {"\x1B", "C:\\WORK", false, true, "\x1B"},  // the empty marker stays as it is
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(command::FinishFileName(c.chosen, c.fullPath, c.listFile, c.currentDir, driveDir), c.result)
        << c.chosen << " in " << c.currentDir;
  }
}

TEST(FileNameParameter, LabelMarks) {
  struct TCase {
    const char* label;
    std::uint16_t options;
    bool fullPath;
    std::uint16_t result;
    const char* rest;
  };
  // "\\" sets fullPath and leaves the options alone. "?" adds the bits 0x1008 and "@" adds 0x1080,
  // so both turn 0x0011 into 0x1099. The bits are added to what the caller passed: 0x0031 with "@"
  // gives 0x10B1. In "@?Text" the place for "?" has passed, so it remains in the label and its
  // bits are not set.
  const TCase cases[] = {
      {"Text", 0x0011, false, 0x0011, "Text"},
      {"\\Text", 0x0011, true, 0x0011, "Text"},
      {"?Text", 0x0011, false, 0x1019, "Text"},
      {"@Text", 0x0031, false, 0x10B1, "Text"},
      {"\\?@Text", 0x0011, true, 0x1099, "Text"},
      {"@?Text", 0x0011, false, 0x1091, "?Text"},  // the marks count only in their order
  };
  for (const TCase& c : cases) {
    command::TFileLabel l = command::SplitFileLabel(c.label, c.options);
    EXPECT_EQ(l.fullPath, c.fullPath) << c.label;
    EXPECT_EQ(l.options, c.result) << c.label;
    EXPECT_EQ(l.label, c.rest) << c.label;
  }
}

// A file-name parameter is asked in the file selection dialog.
TEST(FileNameParameter, AskedInTheFileSelectionDialog) {
  // The files are written before the change of directory because that is what creates C:\\WORK.
  // Being in that directory is also what shortens the answers to bare names.
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "work/a.txt", "x"));
  ASSERT_TRUE(m.WriteFile('C', "work/b.txt", "x"));
  ASSERT_EQ(machine::Dos_ChDir("C:\\WORK"), 0);
  TParameterContext ctx{"WORD", "C>WORD ", "C:\\WORK"};
  struct TCase {
    const char* label;
    std::uint16_t options;
    // The script gets the look as an argument and places it itself, just before the key or click
    // that closes the dialog; afterwards the file list would be gone from the screen.
    std::function<void(THeadlessDriver&, std::function<void()>)> script;
    bool result;
    const char* value;
  };
  // Each script looks at the dialog once it has typed into it.
  const TCase cases[] = {
      {"Text file", 0x0011, [](THeadlessDriver& d, auto look) { d.Keys("a.txt", kLater).Call(look).Key(kbEnter); },
       true, "A.TXT"},
      {"\\Text file", 0x0011, [](THeadlessDriver& d, auto look) { d.Keys("b.txt", kLater).Call(look).Key(kbEnter); },
       true, "C:\\WORK\\B.TXT"},
      {"Text file", 0x0031, [](THeadlessDriver& d, auto look) { d.Key(kbRight, kLater).Call(look).Key(kbAltE); }, true,
       "\x1B"},
      {"Text file", 0x0011, [](THeadlessDriver& d, auto look) { d.Keys("a.txt", kLater).Call(look).Key(kbEsc); },
       false, "before"},
      // A file password typed after the name stays with it.
      {"Text file", 0x0011,
       [](THeadlessDriver& d, auto look) { d.Keys("a.txt;pw", kLater).Call(look).Key(kbEnter); }, true,
       "A.TXT;PW"},
      // The list-file button (the dialog's third row of buttons) puts "@" in front.
      {"@List", 0x0011,
       [](THeadlessDriver& d, auto look) { d.Keys("a.txt", kLater).Call(look).Click(22 + 40, 1 + 5); }, true,
       "@A.TXT"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TDialogFixture f;
    bool listed = false;
    // The look fills a flag instead of expecting on the spot, so a script whose look did not run
    // fails the test as well. The flag must be declared before the dialog runs, since the queued
    // call refers to it.
    c.script(f.driver, [&] { listed = f.driver.Contains("A.TXT") && f.driver.Contains("B.TXT"); });
    machine::Str255 value = "before";
    // The pattern fills the list, while the label's marks shape the answer: the same kind of typed
    // name comes back as "A.TXT", with its full path after "\\", or as "@A.TXT" through the
    // list-file button. Alt-E answers with the one-character empty marker, which counts as an
    // answer and returns true, unlike Esc.
    EXPECT_EQ(command::FileNameParameter("*.TXT", "Filename for WORD.BAT", c.label, c.options, value, ctx),
              c.result);
    EXPECT_EQ(value.view(), c.value);
    EXPECT_TRUE(listed);  // the dialog shows the matching files
  }
}

}  // namespace
