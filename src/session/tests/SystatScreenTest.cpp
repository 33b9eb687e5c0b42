// Screen tests of the status window and its help window through the
// headless driver, over a fake system source.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "session/SystatWindow.h"
#include "session/tests/SystatFake.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace session {
namespace {

using namespace toolkit;
using testing::TFakeSystatSource;

// An application whose idle handler updates the status window, as the
// menu's does.
class TSystatApp : public TApplication {
 public:
  // InitViews runs here because the tests use app.desktop right after construction, before Run.
  explicit TSystatApp(TDisplayDriver& driver) : TApplication(driver) { InitViews(); }
  void Idle() override {
    TApplication::Idle();
    UpdateSystat(window);
  }
  TWindow* window = nullptr;
};

// Holds one complete screen per test: headless driver, application, fake source and window. The
// driver is declared ahead of the application because the application's initialiser needs it
// already built.
struct TSystatScreen {
  THeadlessDriver driver{80, 25};
  TSystatApp app;
  TFakeSystatSource src;
  TSystatWindow* systat = nullptr;

  // Calling Reset inside the initialiser clears the toolkit's global state before the application
  // is constructed; in the constructor body it would come too late.
  TSystatScreen() : app(Reset(driver)) {}
  // The simulated memory size is global, so it is lifted even when a test ends early.
  ~TSystatScreen() { SimulateAvailableMemory(std::nullopt); }
  static THeadlessDriver& Reset(THeadlessDriver& d) {
    TView::SetCommands(TView::DefaultCommands());
    TView::ClearCommandSetChanged();
    ClearHistory();
    Tuning() = TToolkitTuning{};
    SimulateAvailableMemory(std::nullopt);
    return d;
  }
  // The window is also handed to the application, since its idle handler updates app.window. A
  // test that calls OpenSystat itself gets no idle updates for that window.
  void Open() {
    OpenSystat(*app.desktop, systat, src);
    app.window = systat;
  }
  TPoint At(int x, int y) const { return systat->MakeGlobal({x, y}); }
  // What the screen shows at window position (x, y).
  std::string Shown(int x, int y, int w) const {
    const TPoint p = At(x, y);
    return driver.Text(p.x, p.y, w);
  }
  std::string Header() const { return Shown(2, 2, 55); }
  // Keys, clicks and calls are queued on the driver beforehand and handled in here, so a test
  // queues first, then runs, then checks. The flush brings the last changes to the driver before
  // the checks read it.
  void Run() {
    app.Run();
    app.FlushScreen();
  }
};

// Also cuts text that is longer than n, since resize works both ways.
std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(SystatScreen, OpensCentredWithItsFixedLines) {
  TSystatScreen s;
  s.src.userLine = "ANNA  STAFF  /F=RWED----";
  s.Open();
  ASSERT_NE(s.systat, nullptr);
  s.Run();
  EXPECT_EQ(s.systat->GetBounds(), TRect(2, 3, 78, 20));
  EXPECT_TRUE(s.driver.Contains("Systat"));
  EXPECT_EQ(s.Shown(5, 12, 30), Pad("Station=Main  Console=0  HOST", 30));
  EXPECT_EQ(s.Shown(5, 13, 19), "LIM=.. MEM=.. Id=..");
  EXPECT_EQ(s.Shown(5, 14, 24), "ANNA  STAFF  /F=RWED----");
  EXPECT_EQ(s.Shown(5, 15, 17), "PRINTMAP: LPT1=00");
  EXPECT_EQ(s.Shown(52, 12, 22), "OF:  --C------------- ");
  EXPECT_EQ(s.Shown(52, 13, 22), "LD:  A-C------------- ");
  EXPECT_EQ(s.Header(), SystatHeader(kSystatApplic));
  EXPECT_EQ(s.Shown(2, 3, 72), Pad("VC0 app", 72));
  EXPECT_EQ(s.Shown(2, 5, 72), Pad("VC2 app", 72));
  EXPECT_EQ(s.Shown(2, 6, 72), std::string(72, ' '));
  // The indicator turns with each update, so the check accepts all four bar characters and does
  // not depend on how many idle passes took place.
  const char indicator = s.driver.Char(s.At(72, 15).x, s.At(72, 15).y);
  EXPECT_NE(std::string("|/\xC4\\").find(indicator), std::string::npos);
  // The frame has no close icon and the window cannot be resized.
  EXPECT_EQ(s.systat->flags, wfMove);
}

// Run is not called, so no idle pass has happened and the contents must come from OpenSystat
// itself.
TEST(SystatScreen, ShowsTheListBeforeTheFirstIdlePass) {
  TSystatScreen s;
  s.Open();
  s.app.FlushScreen();
  EXPECT_EQ(s.Header(), SystatHeader(kSystatApplic));
  EXPECT_EQ(s.Shown(2, 4, 72), Pad("VC1 app", 72));
  EXPECT_EQ(s.Shown(56, 13, 18), " A-C------------- ");
}

// With too little memory OpenSystat returns null, leaves the caller's pointer null and adds
// nothing to the desktop. The failure must leave nothing behind, so the second call, with the
// limit lifted, succeeds and yields exactly one window.
TEST(SystatScreen, LowMemoryMakesNoWindowAndALaterTryDoes) {
  TSystatScreen s;
  SimulateAvailableMemory(1000);
  EXPECT_EQ(OpenSystat(*s.app.desktop, s.systat, s.src), nullptr);
  EXPECT_EQ(s.systat, nullptr);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  SimulateAvailableMemory(std::nullopt);
  EXPECT_NE(OpenSystat(*s.app.desktop, s.systat, s.src), nullptr);
  EXPECT_EQ(s.app.desktop->Windows().size(), 1u);
}

TEST(SystatScreen, NoUserLineWithoutSecurity) {
  TSystatScreen s;
  s.Open();
  s.Run();
  EXPECT_EQ(s.Shown(5, 14, 40), std::string(40, ' '));
}

TEST(SystatScreen, EnterCyclesTheListsAndBackToApplic) {
  TSystatScreen s;
  s.Open();
  std::vector<std::string> headers;
  std::vector<std::string> firstRows;
  auto look = [&] {
    headers.push_back(s.Header());
    firstRows.push_back(s.Shown(2, 3, 72));
  };
  // The first look is queued before any key, so four Enter keys give five samples: the start, the
  // three other lists and the return to the start.
  s.driver.Call(look);
  for (int i = 0; i < 4; ++i) s.driver.Key(kbEnter).Call(look);
  s.Run();
  ASSERT_EQ(headers.size(), 5u);
  EXPECT_EQ(headers[0], SystatHeader(kSystatApplic));
  EXPECT_EQ(headers[1], SystatHeader(kSystatAll));
  EXPECT_EQ(headers[2], SystatHeader(kSystatPrinters));
  EXPECT_EQ(headers[3], SystatHeader(kSystatAux));
  EXPECT_EQ(headers[4], SystatHeader(kSystatApplic));
  EXPECT_EQ(firstRows[0], Pad("VC0 app", 72));
  EXPECT_EQ(firstRows[1], Pad("VC0 all", 72));
  // A printer row starts with two fill characters, so the text of block 0 begins at the third
  // character.
  EXPECT_EQ(firstRows[2].substr(0, 4), "\xB2\xB2P0");
  EXPECT_EQ(firstRows[3].substr(0, 4), "\xB1\xB1X0");
  EXPECT_EQ(firstRows[4], Pad("VC0 app", 72));
  EXPECT_EQ(s.systat->state.mode, kSystatApplic);
}

TEST(SystatScreen, SystatAgainSelectsTheSameWindowInApplicMode) {
  TSystatScreen s;
  s.Open();
  TSystatWindow* first = s.systat;
  // Both the mode and the selection are moved away from what OpenSystat should restore; otherwise
  // the checks below would pass even if it did nothing.
  s.systat->state.mode = kSystatAux;
  auto other = std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Other", wnNoNumber);
  TWindow* otherRaw = s.app.desktop->Add(std::move(other));
  otherRaw->Select();
  ASSERT_EQ(s.app.desktop->Current(), otherRaw);
  EXPECT_EQ(OpenSystat(*s.app.desktop, s.systat, s.src), first);
  EXPECT_EQ(s.systat, first);
  EXPECT_EQ(s.app.desktop->Current(), first);
  EXPECT_EQ(s.systat->state.mode, kSystatApplic);
  // The plain-window entry point finds the same window.
  TWindow* plain = first;
  EXPECT_EQ(OpenSystat(*s.app.desktop, plain), first);
}

// The click goes through the real message box, so the keys of each case answer an open dialog. Yes
// switches the screen and pauses 10 and then 30 ticks; No pauses only 30. The keyboard is
// discarded once in both cases.
TEST(SystatScreen, ClickOnAConsoleAsksAndSwitches) {
  const struct {
    const char* answer;  // keys typed into the message box
    std::vector<std::uint8_t> switched;
    std::vector<unsigned> pauses;
  } cases[] = {
      {"\r", {1}, {10, 30}},  // Enter: Yes, the default button
      {"n", {}, {30}},
  };
  for (const auto& c : cases) {
    TSystatScreen s;
    s.src.useMessageBox = true;
    s.Open();
    std::string question;
    const TPoint p = s.At(5, 4);  // the row of console 1
    // The text is sampled between the click and the answering key, the only time the box is on the
    // screen.
    s.driver.Click(p.x, p.y).Call([&] { question = s.driver.Contains("Switch to screen VC 1 ?") ? "asked" : ""; })
        .Keys(c.answer);
    s.Run();
    EXPECT_EQ(question, "asked") << c.answer;
    EXPECT_EQ(s.src.questions, (std::vector<std::string>{"Switch to screen VC 1 ?"}));
    EXPECT_EQ(s.src.switched, c.switched) << c.answer;
    EXPECT_EQ(s.src.pauses, c.pauses) << c.answer;
    EXPECT_EQ(s.src.discards, 1);
    EXPECT_FALSE(s.driver.Contains("Switch to screen")) << "the box is gone";
  }
}

// The fake answers Yes by default, so a click that wrongly got as far as the question would show
// up in the switches or resets as well. Each case breaks one condition: on the terminal, row 4 is
// console 5 and not its own console 4, so it is the station that rules the click out.
TEST(SystatScreen, ClicksThatDoNothing) {
  const struct {
    const char* what;
    TSystatPlace place;
    std::uint8_t mode;
    int x, y;
  } cases[] = {
      {"own console", {0, 1, 0, 2, 255}, kSystatApplic, 5, 4},
      {"below the consoles", {0, 0, 0, 2, 255}, kSystatApplic, 5, 6},
      {"terminal station", {1, 4, 4, 7, 255}, kSystatApplic, 5, 4},
      {"printer list", {0, 0, 0, 2, 255}, kSystatPrinters, 5, 4},
      {"aux list", {0, 0, 0, 2, 255}, kSystatAux, 5, 4},
      {"fixed drive C", {0, 0, 0, 2, 255}, kSystatApplic, 59, 13},
      {"removable B, not logged", {0, 0, 0, 2, 255}, kSystatApplic, 58, 13},
      {"drive on terminal", {1, 4, 4, 7, 255}, kSystatApplic, 57, 13},
  };
  for (const auto& c : cases) {
    TSystatScreen s;
    s.src.place = c.place;
    s.Open();
    // The mode is set after opening, because opening starts in the applic list, and before Run, so
    // that the click meets the intended list.
    s.systat->state.mode = c.mode;
    const TPoint p = s.At(c.x, c.y);
    s.driver.Click(p.x, p.y);
    s.Run();
    EXPECT_TRUE(s.src.questions.empty()) << c.what;
    EXPECT_TRUE(s.src.switched.empty()) << c.what;
    EXPECT_TRUE(s.src.resets.empty()) << c.what;
    EXPECT_TRUE(s.src.pauses.empty()) << c.what;
  }
}

TEST(SystatScreen, ClickOnALoggedRemovableDriveAsksToReset) {
  const struct {
    TCommand answer;
    std::vector<std::uint16_t> resets;
  } cases[] = {{cmYes, {0x0001}}, {cmNo, {}}};
  for (const auto& c : cases) {
    TSystatScreen s;
    s.src.answer = c.answer;
    s.Open();
    // The drive text starts with a blank at column 56, so A is at 57. A is bit 0, hence the reset
    // mask 0x0001.
    const TPoint p = s.At(57, 13);  // the A of the logged drives
    s.driver.Click(p.x, p.y);
    s.Run();
    EXPECT_EQ(s.src.questions, (std::vector<std::string>{"Sure to reset drive A: ?"}));
    EXPECT_EQ(s.src.resets, c.resets);
  }
}

TEST(SystatScreen, HelpInTheAuxListAndTheHeaderAfterIt) {
  TSystatScreen s;
  s.src.timeOfDay = 1441948;  // 22:00, divisible by 4
  s.Open();
  s.systat->state.mode = kSystatAux;
  std::string title, rest, row1, auxAfter;
  int drivesBefore = 0;
  const TPoint help = s.At(62, 1);
  // The count is taken inside the script, so the reads made while opening are already in it and
  // only later ones can make it grow.
  s.driver.Call([&] { drivesBefore = s.src.loggedReads; })
      .Click(help.x, help.y)
      .Call([&] {
        title = s.driver.Contains("Help SYSTAT") ? "yes" : "";
        rest = s.driver.Contains("I strongly suggest to stop computing now") ? "yes" : "";
        row1 = s.driver.Contains("The SYSTAT screen will help you to manage the multitasking sessions") ? "yes" : "";
      })
      .Key(kbEnter)
      .Call([&] { auxAfter = s.Header(); });
  s.Run();
  EXPECT_EQ(title, "yes");
  EXPECT_EQ(rest, "yes");
  EXPECT_EQ(row1, "yes");
  EXPECT_EQ(auxAfter, SystatHeader(kSystatAux));
  EXPECT_GT(s.src.loggedReads, drivesBefore) << "the drive lines are read again after the help window";
  EXPECT_FALSE(s.driver.Contains("Help SYSTAT"));
}

// 655433 leaves a remainder of 1 when divided by 4 and is in the day range, so the rest suggestion
// is ruled out twice. The fake reports a mouse in both cases, which leaves the station as the only
// reason for the hint to differ.
TEST(SystatScreen, HelpRowsAtTenOnATerminal) {
  const struct {
    TSystatPlace place;
    bool mouseHint;
  } cases[] = {{{1, 4, 4, 7, 255}, false}, {{0, 0, 0, 2, 255}, true}};
  for (const auto& c : cases) {
    TSystatScreen s;
    s.src.place = c.place;
    s.src.timeOfDay = 655433;  // 10:00
    s.Open();
    // Neither "yes" nor "no", so the checks fail if the queued call never runs.
    std::string hint = "?", rest = "?";
    s.driver.Key(kbAltH).Call([&] {
      hint = s.driver.Contains("You can click on a process name") ? "yes" : "no";
      rest = s.driver.Contains("strongly suggest") ? "yes" : "no";
    }).Key(kbEnter);
    s.Run();
    EXPECT_EQ(hint, c.mouseHint ? "yes" : "no");
    EXPECT_EQ(rest, "no");
  }
}

// While the mode stays the same the drive lines are rewritten only at every twelfth update. A
// change in the source therefore shows with a delay, and the script queues thirteen steps to get
// past one whole interval.
TEST(SystatScreen, LiveUpdatesFollowTheSource) {
  TSystatScreen s;
  s.Open();
  std::string before, after;
  s.driver.Call([&] {
    before = s.Shown(56, 13, 18);
    s.src.loginVector = 0x0007;  // B logged in too
  });
  // Twelve idle passes later the drive line shows it.
  for (int i = 0; i < 13; ++i) s.driver.Call([] {}, 1);
  s.driver.Call([&] { after = s.Shown(56, 13, 18); });
  s.Run();
  EXPECT_EQ(before, " A-C------------- ");
  EXPECT_EQ(after, " ABC------------- ");
}

}  // namespace
}  // namespace session
