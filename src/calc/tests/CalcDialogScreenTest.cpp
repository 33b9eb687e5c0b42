// Screen tests of the calculator dialog and its help window through the
// headless driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "calc/CalcDialog.h"
#include "calc/Extended80.h"
#include "calc/ResultFile.h"
#include "calc/tests/TestHost.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace calc {
namespace {

using namespace toolkit;

// Records the commands that reach the application unhandled.
class TRecordingApp : public TApplication {
 public:
  explicit TRecordingApp(TDisplayDriver& driver) : TApplication(driver) { InitViews(); }
  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    // The base class has to run first. Whatever is still a command afterwards was consumed by no
    // view; recording before that call would also log commands the dialog handles itself, such as
    // the unit buttons.
    if (event.what == evCommand) commands.push_back(event.message.command);
  }
  std::vector<TCommand> commands;
};

// Members are built in the order declared, and that order matters: the application takes a
// reference to the driver, and the host and settings must exist before the constructor body opens
// the calculator on them.
struct TCalcScreen {
  THeadlessDriver driver{80, 25};
  TRecordingApp app;
  test::TTestHost host;
  TCalcSettings settings;
  TCalcDialog* calc = nullptr;

  explicit TCalcScreen(bool radians = false) : app(Reset(driver)) {
    // The unit must be set before the dialog opens, because opening decides from it which of the
    // two unit commands starts out disabled.
    if (radians) settings.AngleFactor = 1;
    OpenCalculator(*app.desktop, calc, settings, host);
  }
  // Command set, history, tuning and simulated memory are shared by the whole process. Resetting
  // them while the app member is being initialised means the application already starts from the
  // defaults; otherwise a unit button disabled by one test could stay disabled in the next.
  static THeadlessDriver& Reset(THeadlessDriver& d) {
    TView::SetCommands(TView::DefaultCommands());
    TView::ClearCommandSetChanged();
    ClearHistory();
    Tuning() = TToolkitTuning{};
    SimulateAvailableMemory(std::nullopt);
    return d;
  }
  // The text of an input line as the screen shows it.
  std::string Shown(const TInputLine* line) const {
    // An input line keeps one column free at each side, so its text starts at column 1 and spans
    // size.x - 2 cells: 63 for the 65-column lines here. Padding is stripped afterwards, which
    // means that real trailing blanks cannot be seen through this helper.
    const TPoint p = line->MakeGlobal({1, 0});
    std::string s = driver.Text(p.x, p.y, line->size.x - 2);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string ResultShown() const { return Shown(calc->result); }
  TButton* Button(std::string_view title) const {
    // Titles are compared as stored, with the tildes that mark the hot key, so callers ask for
    // "~Z~ELK" and not "ZELK".
    for (TView* v : calc->Children())
      if (auto* b = dynamic_cast<TButton*>(v); b != nullptr && b->title == title) return b;
    return nullptr;
  }
  // Clicks the middle of a button's face.
  void Click(std::string_view title, unsigned after = 0) {
    TButton* b = Button(title);
    // A failed assertion leaves only this helper, not the calling test, so the rest of the script
    // still runs.
    ASSERT_NE(b, nullptr) << title;
    // Row 0 is the face. For the "=" button, 15 columns wide, the click lands on its column 6.
    const TPoint p = b->MakeGlobal({b->size.x / 2 - 1, 0});
    driver.Click(p.x, p.y, after);
  }
  TExtended Stored() {
    const auto& f = host.files["CALC.$$$"];
    TExtendedBytes b{};
    // The stored number occupies bytes 52 to 61 of the 62-byte result file. A missing or short
    // file leaves the bytes zero, so the function returns 0 and a comparison with a real result
    // fails.
    if (f.size() >= 62) std::copy(f.begin() + 52, f.begin() + 62, b.begin());
    return DecodeExtended(b);
  }
};

TEST(CalcDialogScreen, LayoutNearTheBottomOfTheDesktop) {
  TCalcScreen s;
  // This test never calls Run(), so the screen has to be brought up to date by hand before the
  // driver's text is read.
  s.app.FlushScreen();
  const int h = s.app.desktop->size.y;
  // The position is counted from the bottom of the desktop, so the window keeps its distance from
  // the lower edge at other desktop heights. It is 74 columns wide, which is the width read from
  // the screen further down.
  EXPECT_EQ(s.calc->GetBounds(), TRect(3, h - 11, 77, h - 2));
  EXPECT_EQ(s.calc->flags, wfMove);  // no close icon, no resize, no zoom
  EXPECT_EQ(s.calc->expression->GetBounds(), TRect(3, 2, 68, 3));
  EXPECT_EQ(s.calc->result->GetBounds(), TRect(3, 4, 68, 5));
  // Because the result line cannot be selected, Tab or a click cannot take the focus to it, and
  // typing goes on reaching the formula.
  EXPECT_FALSE(s.calc->result->options & ofSelectable);
  EXPECT_TRUE(s.calc->expression->GetState(sfFocused));

  const struct {
    const char* title;
    TRect bounds;
    TCommand command;
    bool isDefault;
  } buttons[] = {
      {"=", TRect(2, 6, 17, 8), cmOK, true},
      {"~H~elp", TRect(20, 6, 30, 8), cmCalcHelp, false},
      {"\x1A\xF8", TRect(32, 6, 38, 8), cmCalcDegrees, false},
      {"\x1A\xE3", TRect(38, 6, 44, 8), cmCalcRadians, false},
      {"~Z~ELK", TRect(47, 6, 57, 8), cmCommandList, false},
      {"~S~ystat", TRect(59, 6, 69, 8), cmSystat, false},
  };
  for (const auto& b : buttons) {
    TButton* got = s.Button(b.title);
    ASSERT_NE(got, nullptr) << b.title;
    EXPECT_EQ(got->GetBounds(), b.bounds) << b.title;
    EXPECT_EQ(got->command, b.command) << b.title;
    EXPECT_EQ(got->IsDefault(), b.isDefault) << b.title;
  }

  const TPoint o = s.calc->MakeGlobal({0, 0});
  EXPECT_NE(s.driver.Text(o.x, o.y, 74).find("Desktop Calculator"), std::string::npos);
  EXPECT_EQ(s.driver.Text(o.x + 4, o.y + 1, 19), "Formula expression:");
  EXPECT_EQ(s.driver.Text(o.x + 4, o.y + 3, 7), "Result:");
  const std::string buttonsRow = s.driver.Text(o.x, o.y + 6, 74);
  for (const char* face : {"=", "Help", "\x1A\xF8", "\x1A\xE3", "ZELK", "Systat"})
    EXPECT_NE(buttonsRow.find(face), std::string::npos) << face << " in " << buttonsRow;
  // Degrees at start: the degree button is off, the pi button on.
  EXPECT_FALSE(TView::CommandEnabled(cmCalcDegrees));
  EXPECT_TRUE(TView::CommandEnabled(cmCalcRadians));
}

TEST(CalcDialogScreen, StartingInRadiansDisablesThePiButton) {
  TCalcScreen s(true);
  EXPECT_FALSE(TView::CommandEnabled(cmCalcRadians));
  EXPECT_TRUE(TView::CommandEnabled(cmCalcDegrees));
}

TEST(CalcDialogScreen, EvaluateThenLastResultThenSwitchToRadians) {
  TCalcScreen s;
  // Keys, Key, Click and Call only queue steps; Run() plays them in order. Each check sits in a
  // Call so that it sees the screen at that point of the script and not at its end.
  s.driver.Keys("2*3").Key(kbEnter).Call([&] {
    EXPECT_EQ(s.ResultShown(), "6");
    EXPECT_EQ(s.Shown(s.calc->expression), "2*3");
    EXPECT_EQ(s.Stored(), 6);
    EXPECT_TRUE(s.calc->expression->GetState(sfFocused));
  });
  // The formula stays selected, so typing replaces it.
  s.driver.Keys("$+1").Key(kbEnter).Call([&] {
    EXPECT_EQ(s.Shown(s.calc->expression), "$+1");
    EXPECT_EQ(s.ResultShown(), "7");
    EXPECT_EQ(s.Stored(), 7);
  });
  s.Click("\x1A\xE3");
  s.driver.Call([&] {
    // Switching the unit changes the shared settings, swaps which command is enabled and returns
    // the focus to the formula, so the user can go on typing at once.
    EXPECT_TRUE(s.settings.Radians());
    EXPECT_FALSE(TView::CommandEnabled(cmCalcRadians));
    EXPECT_TRUE(TView::CommandEnabled(cmCalcDegrees));
    EXPECT_TRUE(s.calc->expression->GetState(sfFocused));
  });
  // A click on the disabled pi button changes nothing; SIN now takes radians.
  s.Click("\x1A\xE3");
  s.driver.Call([&] { s.calc->expression->SelectAll(true); });
  s.driver.Keys("SIN(PI/2)").Key(kbEnter).Call([&] {
    EXPECT_TRUE(s.settings.Radians());
    EXPECT_EQ(s.ResultShown(), "1");
  });
  // And back to degrees.
  s.Click("\x1A\xF8");
  s.driver.Call([&] { s.calc->expression->SelectAll(true); });
  s.driver.Keys("SIN(30)").Key(kbEnter).Call([&] {
    EXPECT_FALSE(s.settings.Radians());
    EXPECT_FALSE(TView::CommandEnabled(cmCalcDegrees));
    EXPECT_EQ(s.ResultShown(), "0.5");
  });
  s.app.Run();
  // Checks inside a Call that was never reached would pass unnoticed; this line makes sure that
  // the whole script was played.
  EXPECT_TRUE(s.driver.ScriptDone());
  EXPECT_EQ(s.host.bells, 0);
  EXPECT_GE(HistoryCount(kCalcHistoryId), 1);
}

TEST(CalcDialogScreen, ErrorsBlanksAndTheSixtyCharacterCut) {
  TCalcScreen s;
  // Evaluation stops at the first failing expression: the 6 stays on display, the error text
  // follows it, and the 4 is never calculated. The stored result is the last one that succeeded.
  s.driver.Keys("2*3; 1/0; 4").Key(kbEnter).Call([&] {
    EXPECT_EQ(s.ResultShown(), "6; *ERROR* /0");
    EXPECT_EQ(s.host.bells, 1);
    EXPECT_EQ(s.Stored(), 6);
  });
  // Only blanks: nothing is evaluated, the texts stay.
  s.driver.Call([&] { s.calc->expression->SetText("   "); });
  s.driver.Key(kbEnter).Call([&] {
    EXPECT_EQ(s.ResultShown(), "6; *ERROR* /0");
    EXPECT_EQ(s.host.bells, 1);
    EXPECT_TRUE(s.calc->expression->GetState(sfFocused));
  });
  s.driver.Call([&] { s.calc->expression->SetText(""); });
  // Eleven results of four digits with ten separators of two characters make 44 + 20 = 64. The
  // line keeps the last 60, so the cut removes exactly "1000" and leaves its separator in front.
  s.driver.Keys("  1000;1001;1002;1003;1004;1005;1006;1007;1008;1009;1010  ").Key(kbEnter).Call([&] {
    // 64 characters of results: the first four go.
    EXPECT_EQ(s.ResultShown(), "; 1001; 1002; 1003; 1004; 1005; 1006; 1007; 1008; 1009; 1010");
    // The formula comes back without its surrounding blanks.
    EXPECT_EQ(s.calc->expression->Text(), "1000;1001;1002;1003;1004;1005;1006;1007;1008;1009;1010");
  });
  s.app.Run();
  EXPECT_TRUE(s.driver.ScriptDone());
}

TEST(CalcDialogScreen, EscAndCloseLeaveTheCalculatorOpen) {
  TCalcScreen s;
  s.driver.Keys("1+1").Key(kbEnter).Key(kbEsc).Key(kbAltF3).Call([&] {
    EXPECT_TRUE(s.app.desktop->Contains(s.calc));
    EXPECT_EQ(s.ResultShown(), "2");
  });
  s.app.Run();
  EXPECT_TRUE(s.app.desktop->Contains(s.calc));
  // Esc must not merely fail to close the window: its cancel command may not reach the application
  // either.
  for (TCommand c : s.app.commands) EXPECT_NE(c, cmCancel) << ::testing::PrintToString(s.app.commands);
}

TEST(CalcDialogScreen, ZelkAndSystatTravelOnToTheShell) {
  TCalcScreen s;
  // The two commands take different routes, one by a mouse click and one by the hot key, and must
  // arrive in that order.
  s.Click("~Z~ELK");
  s.driver.Key(kbAltS);
  s.app.Run();
  // An assertion is needed here because the next lines index the list.
  ASSERT_EQ(s.app.commands.size(), 2u);
  EXPECT_EQ(s.app.commands[0], cmCommandList);
  EXPECT_EQ(s.app.commands[1], cmSystat);
}

TEST(CalcDialogScreen, HelpWindowShowsItsLinesAndReturnsToTheFormula) {
  TCalcScreen s;
  // Rows and columns count from the corner of the help window. Rows 7 to 9 start at column 18
  // because the OK button stands to their left, where it is looked for in columns 1 to 14 of row
  // 8.
  const struct {
    int row;
    int column;
    const char* text;
  } lines[] = {
      {1, 2, "Enter a formula expression, then press [Enter]."},
      {2, 2, "Operators:"},
      {3, 2, " + - * / ^ % ( ) MOD RMOD AND OR PHI DIAG PAR QAR"},
      {4, 2, "Functions (1 parameter):"},
      {5, 2, " ROUND RNDG FRAC INT    ABS SIGN PLUS    SQR SQRT"},
      {6, 2, " SIN SINH ASIN    COS COSH ACOS    TAN TANH ATAN"},
      {7, 18, "   LN EXP     LOG GOL     ARC DEG"},
      {8, 18, "Numbers, Constants:   PI  R2 R3"},
      {9, 18,
       "Angle number: 42\xF8"
       "36'45\" == 42.6125\xF8"},
      {10, 2, "    $=last result from file CALC.$$$"},
      {11, 2, "C>SET CALC=PI to use ARC values \x1A\xE3 at trigonometrics."},
      {12, 2, "Mult. expr.: 20*LOG(125/6); 20*LOG(1.5E3/2); ..."},
      {13, 2, "-> POLAR: POL a b    eg. POL 3 4"},
      {14, 2, "-> RECT:  REC v \xE0    eg. REC 5 53.13"},
      {15, 2, "    >>>---> More: invoke C>CALC /H      with CALC.EXE"},
  };
  s.driver.Key(kbAltH).Call([&] {
    // The help stands at desktop (21,0)-(79,17); the desktop starts on row 1.
    const TPoint o = s.app.desktop->MakeGlobal({21, 0});
    EXPECT_NE(s.driver.Text(o.x, o.y, 58).find("Help Calculator"), std::string::npos);
    for (const auto& l : lines) {
      const std::string want = l.text;
      // The byte length can serve as the screen width because every character, including codes
      // such as \xE3, is one byte and fills one cell.
      EXPECT_EQ(s.driver.Text(o.x + l.column, o.y + l.row, static_cast<int>(want.size())), want) << l.row;
    }
    EXPECT_NE(s.driver.Text(o.x + 1, o.y + 8, 14).find("OK"), std::string::npos);
  });
  s.driver.Key(kbEnter).Call([&] {
    EXPECT_FALSE(s.driver.Contains("Help Calculator"));
    EXPECT_TRUE(s.calc->expression->GetState(sfFocused));
  });
  s.driver.Keys("4*4").Key(kbEnter).Call([&] { EXPECT_EQ(s.ResultShown(), "16"); });
  s.app.Run();
  EXPECT_TRUE(s.driver.ScriptDone());
}

// OpenCalculator works on the caller's pointer: when it already names a window, that window is
// selected and returned. The other window is placed in front first so that the selection has to
// change, and the text "keep" shows that the dialog was not rebuilt.
TEST(CalcDialogScreen, OpeningAgainSelectsTheSameWindow) {
  TCalcScreen s;
  TCalcDialog* first = s.calc;
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Other", 1));
  other->Select();
  EXPECT_FALSE(first->GetState(sfSelected));
  s.calc->expression->SetText("keep");
  EXPECT_EQ(OpenCalculator(*s.app.desktop, s.calc, s.settings, s.host), first);
  EXPECT_EQ(s.calc, first);
  EXPECT_TRUE(first->GetState(sfSelected));
  EXPECT_TRUE(first->expression->GetState(sfFocused));
  EXPECT_EQ(first->expression->Text(), "keep");
  int calculators = 0;
  for (TView* v : s.app.desktop->Children()) calculators += dynamic_cast<TCalcDialog*>(v) != nullptr;
  EXPECT_EQ(calculators, 1);
}

TEST(CalcDialogScreen, LowMemoryLeavesNoWindow) {
  TCalcScreen s;  // made with memory available
  SimulateAvailableMemory(1024);
  // A second pointer is needed because s.calc already names a window, and opening through it would
  // only select that one without asking for memory.
  TCalcDialog* none = nullptr;
  EXPECT_EQ(OpenCalculator(*s.app.desktop, none, s.settings, s.host), nullptr);
  EXPECT_EQ(none, nullptr);
  SimulateAvailableMemory(std::nullopt);
}

}  // namespace
}  // namespace calc

namespace calc {
namespace {

TEST(CalcDialogScreenDeathTest, RecursiveMacroLeavesTheScreenBeforeTheProgramEnds) {
  // In this style the test program is started afresh for the child process, so the exit hook and
  // the environment set inside do not touch the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // the message goes to standard output; let the test see it
        ::setenv("FOO", "FOO+1", 1);
        TCalcScreen s;  // an application on the headless driver
        TCalcDialog* calc = nullptr;
        MachineCalcHost().beforeExit = nullptr;
        CalcSettings().ResultDir = "OFF";
        OpenCalculator(*s.app.desktop, calc);
        ASSERT_TRUE(MachineCalcHost().beforeExit);
        auto leave = MachineCalcHost().beforeExit;
        MachineCalcHost().beforeExit = [&] {
          // The hook installed by OpenCalculator runs first, and the marker is written only if the
          // driver is then suspended. The pattern requires the marker ahead of the recursion
          // message, which proves the order: leave the screen, then print. If the macro did not
          // end the program, exit(0) would give the wrong code and fail the test.
          leave();
          if (s.driver.Suspended()) std::fputs("[screen left]", stderr);
        };
        s.driver.Keys("1+FOO").Key(kbEnter);
        s.app.Run();
        std::exit(0);
      },
      ::testing::ExitedWithCode(5), "\\[screen left\\].*Rekursion: FOO");
}

}  // namespace
}  // namespace calc
