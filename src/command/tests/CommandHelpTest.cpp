// The help of a command file: which lines are help lines, the window's size
// and place, its owner line, closing on any key or click, and the Sorry
// notice of a file without help.

#include "command/CommandHelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/TestMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;

// Only HOME has a value; other names expand to nothing.
command::TEnvLookup Env() {
  return [](std::string_view n) { return n == "HOME" ? std::string("C:\\USERS\\ANNA") : std::string(); };
}

// Builds numbered lines from 1 to n, used both as file input and as expected help.
std::vector<std::string> Numbered(const char* prefix, int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

TEST(CommandHelp, HelpLines) {
  struct TCase {
    const char* title;
    std::vector<std::string> lines;
    std::vector<std::string> help;
  };
  // Twenty texts stand between the markers, so the expected sixteen show that the limit cuts the
  // end and not the beginning.
  std::vector<std::string> twenty = {"REM BEGINHELP"};
  for (const auto& l : Numbered("REM line ", 20)) twenty.push_back(l);
  twenty.push_back("REM ENDHELP");
  // Many cases end with a spare "x" because the last line of a file is never taken as help;
  // without it the end marker would be that last line. A bare "REM" counts as an empty help line,
  // whereas "ECHO." adds none.
  const std::vector<TCase> cases = {
      {"labels, ECHO lines and references",
       {"@ECHO OFF", ":BEGINHELP", "REM Starts the word processor.", "ECHO Files are kept in %HOME%\\DOCS.",
        ":ENDHELP", "REM not help", "WP"},
       {"Starts the word processor.", "Files are kept in C:\\USERS\\ANNA\\DOCS."}},
      {"a comment start line", {"REM BEGINHELP", "REM one", "REM ENDHELP", "x"}, {"one"}},
      {"a ';' start line in lower case", {";beginhelp", "; one", "rem endhelp", "x"}, {"one"}},
      {"a label in mixed case", {":BeginHelp", "REM one", ":EndHelp", "x"}, {"one"}},
      {"a label with a leading blank starts nothing", {" :BEGINHELP", "REM one", ":ENDHELP", "x"}, {}},
      {"no start line", {"REM one", "REM two", "x"}, {}},
      {"a start line as the last line", {"REM x", ":BEGINHELP"}, {}},
      {"the last line of the file is never shown", {":BEGINHELP", "REM one", "REM two"}, {"one"}},
      {"ECHO. and other lines are skipped, echo in lower case counts",
       {":BEGINHELP", "ECHO.", "SET A=1", "echo hello", "REM", ":ENDHELP", "x"},
       {"hello", ""}},
      {"sixteen lines at most", twenty, Numbered("line ", 16)},
      {"texts are cut to 60",
       {":BEGINHELP", "REM " + std::string(70, 'a'), ":ENDHELP", "x"},
       {std::string(60, 'a')}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(command::ReadHelpLines(c.lines, Env()), c.help) << c.title;
  }
}

TEST(CommandHelp, Layout) {
  struct TCase {
    const char* title;
    std::vector<std::string> help;
    std::string owner;
    TRect bounds;  // on the 80 x 23 desktop
    bool shown;
    bool sorry;
  };
  const std::string long60(60, 'w');
  // Right edge 78 and bottom 21 stay put, and the window grows to the left and upwards. The left
  // edge is 78 minus the text width plus 4: a 50-character line gives 78 - 54 = 24, and short
  // texts use the minimum of 35, giving 39. The height is the text lines, plus one for an owner,
  // plus 2: sixteen lines with an owner take 19 rows, from 2 to 21.
  const std::vector<TCase> cases = {
      // Width 35 plus 4, height rows + 1.
      {"three short lines", {"one", "two", "three"}, "", TRect(39, 16, 78, 21), true, false},
      {"one line of 50", {std::string(50, 'x')}, "", TRect(24, 18, 78, 21), true, false},
      {"sixteen lines and an owner", Numbered("l", 16), "\x04Owner=BOB", TRect(39, 2, 78, 21), true, false},
      {"the sorry lines with an owner", {}, "\x04Owner=BOB", TRect(29, 14, 78, 21), true, true},
      {"a long owner line is limited to 60", {"x"}, std::string(90, 'o'), TRect(14, 17, 78, 21), true, false},
      {"a 60-character line", {long60}, "", TRect(14, 18, 78, 21), true, false},
      {"nothing to show", {}, "", TRect(29, 15, 78, 21), false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    command::THelpLayout l = command::LayoutCommandHelp("WORD", c.help, c.owner, 23);
    EXPECT_EQ(l.bounds, c.bounds);
    EXPECT_EQ(l.shown, c.shown);
    EXPECT_EQ(l.sorry, c.sorry);
    // The stored owner text may be longer than the 60 columns that limit the window, but not
    // longer than 80.
    EXPECT_LE(l.owner.size(), 80u);
  }
  std::vector<std::string> sorry = command::SorryLines("WORD");
  ASSERT_EQ(sorry.size(), 4u);
  // The bars are uneven because " Sorry " takes 7 of the 45 columns, leaving 20 and 18.
  EXPECT_EQ(sorry[0], std::string(20, '\xB1') + " Sorry " + std::string(18, '\xB1'));
  EXPECT_EQ(sorry[0].size(), 45u);
  EXPECT_EQ(sorry[1], " for WORD.BAT is no /help available");
  EXPECT_EQ(sorry[2], "     For general information press [F1]");
  EXPECT_EQ(sorry[3], std::string(45, '\xB1'));
}

// The toolkit behaviour is installed after the base class has set up the screen, and anew for each
// fixture.
struct THelpFixture : TScreenFixture {
  THelpFixture() { ui::InstallToolkitBehaviour(); }
};

const std::vector<std::string> kFile = {":BEGINHELP", "REM Starts the word processor.", "REM Second line",
                                        "REM Third", ":ENDHELP", "WP"};

// Screen rows are one more than desktop rows, so desktop row 16 is looked up as row 17. Bounds
// exclude their right and bottom edge, which puts the last corner at column 77, row 21. Text
// begins at column 41, two right of the frame's corner.
TEST(CommandHelp, WindowOnScreen) {
  THelpFixture f;
  // Three lines, widest 26: 39 x 5 at desktop (39,16), screen row 17.
  f.driver.Call([&] {
    EXPECT_NE(f.driver.Row(17).find("/Help WORD.BAT"), std::string::npos);
    EXPECT_EQ(f.driver.Char(39, 17), 0xC9);  // top left corner of a dialog frame
    EXPECT_EQ(f.driver.Char(77, 21), 0xBC);  // bottom right corner
    EXPECT_EQ(f.driver.Text(41, 18, 26), "Starts the word processor.");
    EXPECT_EQ(f.driver.Text(41, 19, 11), "Second line");
    EXPECT_EQ(f.driver.Text(41, 20, 5), "Third");
  }, 10).Key('x');
  // The script is queued beforehand because this call runs the window and returns only once it
  // closes; ScriptDone then shows that the checks ran and the key was used.
  command::ShowCommandHelpOf("WORD", kFile, "", Env());
  EXPECT_TRUE(f.driver.ScriptDone());
}

TEST(CommandHelp, AnyKeyOrClickCloses) {
  // Keys that usually have a meaning of their own, such as Tab, F1 and Alt+X, must close the
  // window as well.
  const std::vector<TKeyCode> keys = {'x', kbEnter, kbEsc, kbTab, kbF1, kbAltX, kbDown, ' ', kbCtrlEnter};
  for (TKeyCode k : keys) {
    THelpFixture f;
    bool open = false;
    // The two extra keys are there to be left over: if the first key did not close the window,
    // fewer than 2 would remain.
    f.driver.Call([&] { open = f.driver.Contains("/Help WORD.BAT"); }, 10).Key(k).Key('q', 50).Key('r', 50);
    command::ShowCommandHelpOf("WORD", kFile, "", Env());
    EXPECT_TRUE(open) << k;
    // Closed by the first key: the later ones were still waiting.
    EXPECT_EQ(f.driver.ScriptLeft(), 2u) << k;
  }
  // The first point lies inside the window and the second outside it; both must close it.
  for (TPoint at : {TPoint{50, 19}, TPoint{5, 5}}) {
    THelpFixture f;
    f.driver.Click(at.x, at.y, 10).Key('q', 50).Key('r', 50);
    command::ShowCommandHelpOf("WORD", kFile, "", Env());
    // Closed by the press: its release and the keys were still waiting.
    EXPECT_EQ(f.driver.ScriptLeft(), 3u) << at.x << "," << at.y;
  }
}

// The file has no help markers, yet an owner text is enough to open the window, with the sorry
// lines above the owner row. The last check in the script makes sure the message box is not shown
// instead.
TEST(CommandHelp, SorryLinesWithTheOwnerOfAnotherUser) {
  THelpFixture f;
  // 45 + 4 wide, 4 sorry rows and the owner row: desktop (29,14)-(78,21).
  f.driver.Call([&] {
    EXPECT_NE(f.driver.Row(15).find("/Help CALC.BAT"), std::string::npos);
    EXPECT_EQ(f.driver.Text(31, 16, 45), std::string(20, '\xB1') + " Sorry " + std::string(18, '\xB1'));
    EXPECT_EQ(f.driver.Text(31, 17, 35), " for CALC.BAT is no /help available");
    EXPECT_NE(f.driver.Text(31, 20, 20).find("\x04Owner=BOB"), std::string::npos);
    EXPECT_FALSE(f.driver.Contains("no help text available"));
  }, 10).Key('x');
  command::ShowCommandHelpOf("CALC", std::vector<std::string>{"REM Calculator", "CALC"}, "\x04Owner=BOB", Env());
  EXPECT_TRUE(f.driver.ScriptDone());
}

// An unreadable file, passed as an empty optional, must give the same message box as a readable
// one without help.
TEST(CommandHelp, NoHelpAndNoOwnerGivesTheSorryMessage) {
  for (bool readable : {true, false}) {
    THelpFixture f;
    // Both flags start with the wrong value, so the test also fails if the script step never runs.
    bool box = false;
    bool window = true;
    f.driver.Call([&] {
      box = f.driver.Contains("Sorry") && f.driver.Contains("For CALC.BAT is no help") &&
            f.driver.Contains("[F3][Enter]");
      window = f.driver.Contains("/Help CALC.BAT");
    }, 10).Key(kbEnter);
    std::optional<std::vector<std::string>> lines;
    if (readable) lines = std::vector<std::string>{"REM Calculator", "CALC"};
    command::ShowCommandHelpOf("CALC", lines, "", Env());
    EXPECT_TRUE(box) << readable;
    EXPECT_FALSE(window) << readable;
  }
  EXPECT_EQ(command::NoHelpMessage("CALC"),
            "For CALC.BAT is no help text available. For general information press [F1] and [F3][Enter]");
}

// This goes through the entry point that finds and reads the file itself. The file is written as
// zelk/word.bat and asked for as WORD in C:\ZELK, so the lookup must not depend on case.
TEST(CommandHelp, ReadsTheCommandFileOnTheMachine) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "zelk/word.bat", "@ECHO OFF\r\n:BEGINHELP\r\nREM Starts WP.\r\n:ENDHELP\r\nWP\r\n"));
  THelpFixture f;
  bool shown = false;
  f.driver.Call([&] { shown = f.driver.Contains("Starts WP."); }, 10).Key('x');
  command::ShowCommandHelp("WORD", "C:\\ZELK", mdos::TSecurityRecord{});
  EXPECT_TRUE(shown);
}

}  // namespace
