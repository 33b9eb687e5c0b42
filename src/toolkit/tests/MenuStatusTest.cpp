// Menu bar, menu boxes and status line: keys and clicks issue their
// commands; disabled commands are greyed and inert.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menus.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

enum : TCommand { cmRun = 200, cmItemHelp = 201, cmStatus = 202, cmList = 203, cmCalc = 204, cmDirect = 210 };

// An application with a menu bar of two submenus and a status line with
// items with text and keys without text; it records the commands it gets.
class TRecordingApp : public TApplication {
 public:
  // InitViews is called here and not left to the base constructor, because virtual calls made
  // during base construction would not reach the overrides below.
  explicit TRecordingApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
  std::unique_ptr<TMenuBar> InitMenuBar(const TRect& r) override {
    auto more = std::make_unique<TMenu>();
    // The tildes mark the hot letter. The bracketed text is only shown, while the key code after
    // it is what works: Execute names two keys but registers F10 alone, and Ctrl+Enter is an entry
    // of the status line.
    more->Item("~U~sage", "[F1]", kbF1, cmHelp)
        .Separator()
        .Item("~/~Help selected", "[Alt][F1]", kbAltF1, cmItemHelp)
        .Item("~E~xecute", "^[Enter]+[F10]", kbF10, cmRun)
        .Item("exec Tm~p~", "[F9]", kbF9, cmDirect);
    auto window = std::make_unique<TMenu>();
    window->Item("~Z~oom", "[Alt][F5]", kbAltF5, cmZoom).Item("~N~ext", "[F6]", kbF6, cmNext);
    auto bar = std::make_unique<TMenu>();
    bar->SubMenu("~M~ore", std::move(more)).SubMenu("~W~indow", std::move(window));
    TRect b = r;
    // Cuts the bar to 18 columns, the width that the screen test reads back.
    b.b.x = 18;
    return std::make_unique<TMenuBar>(b, std::move(bar));
  }
  std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r) override {
    // Tildes switch the highlight on and off, so the first item shows as "Alt: ZelkF2". The F2 in
    // it is mere text; the key itself comes from a separate entry with empty text, which takes no
    // room on the line.
    TStatusDef d;
    d.items = {
        {"~Alt: Z~elk~F2~", kbAltZ, cmList}, {"~S~ystat~F4~", kbAltS, cmStatus}, {"~C~alc~F8~", kbAltC, cmCalc},
        {"E~X~IT", kbAltX, cmQuit},          {"", kbAltH, cmItemHelp},           {"", kbF2, cmList},
        {"", kbF3, cmMenu},                  {"", kbF4, cmStatus},               {"", kbCtrlEnter, cmRun},
    };
    return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{std::move(d)});
  }
  void HandleEvent(TEvent& e) override {
    // Commands are recorded and cleared before the base class sees them, so Zoom or Help have no
    // further effect. Quit and Menu must pass through, or Alt+X would not end the run and F3 would
    // not reach the menu bar.
    if (e.what == evCommand && e.message.command != cmQuit && e.message.command != cmMenu) {
      got.push_back(e.message.command);
      ClearEvent(e);
    }
    TApplication::HandleEvent(e);
  }
  std::vector<TCommand> got;
};

// The order of the members matters: driver is built first because the initialiser of app uses it,
// and it is destroyed last, after the application that refers to it.
struct TMenuFixture {
  THeadlessDriver driver{80, 25};
  TRecordingApp app{TScreenFixture::Reset(driver)};
};

TEST(MenuStatus, KeysIssueTheirCommandsWithoutOpeningTheMenu) {
  struct TCase {
    TKeyCode key;
    TCommand want;
  };
  const TCase cases[] = {
      {kbF1, cmHelp},        {kbAltF1, cmItemHelp}, {kbF10, cmRun},   {kbF9, cmDirect},
      {kbAltF5, cmZoom},     {kbAltZ, cmList},      {kbAltS, cmStatus}, {kbAltC, cmCalc},
      {kbAltH, cmItemHelp},  {kbF2, cmList},        {kbF4, cmStatus}, {kbCtrlEnter, cmRun},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    TMenuFixture f;
    // The command set belongs to the class and not to one view. The key of a disabled command does
    // nothing, so Zoom is enabled before its key is handled.
    TView::EnableCommand(cmZoom);
    f.driver.Key(c.key);
    f.app.Run();
    // No quit key is scripted; Run returns when the input ends. Exactly one entry shows that the
    // key was not handled by both the menu and the status line.
    ASSERT_EQ(f.app.got.size(), 1u);
    EXPECT_EQ(f.app.got[0], c.want);
  }
}

TEST(MenuStatus, AltXQuitsTheRun) {
  TMenuFixture f;
  // The 'q' comes 5 ticks after Alt+X and serves as a marker: it must still be unread when Run
  // returns.
  f.driver.Key(kbAltX).Key('q', 5);
  EXPECT_EQ(f.app.Run(), cmQuit);
  EXPECT_EQ(f.driver.ScriptLeft(), 1u) << "the loop ended at Alt+X";
}

TEST(MenuStatus, StatusKeysStillWorkWhileAMenuIsOpen) {
  for (bool boxOpen : {true, false}) {
    TMenuFixture f;
    // Alt+M opens the box, whereas F3 only highlights the bar. Alt+S must get through in both
    // states, and the later Alt+X shows that the loop is back to normal afterwards.
    f.driver.Key(boxOpen ? kbAltM : kbF3).Key(kbAltS).Key(kbAltX, 5).Key('q', 5);
    EXPECT_EQ(f.app.Run(), cmQuit);
    EXPECT_EQ(f.app.got, std::vector<TCommand>{cmStatus}) << "the menu closed and the command ran";
    EXPECT_FALSE(f.driver.Contains("Usage"));
  }
}

TEST(MenuStatus, MenuBarAndStatusLineOnScreen) {
  TMenuFixture f;
  f.driver.Call([&] {
    EXPECT_EQ(f.driver.Text(0, 0, 18), " More  Window     ");
    EXPECT_EQ(f.driver.Attr(1, 0), 0x74) << "hot letter M";
    EXPECT_EQ(f.driver.Attr(2, 0), 0x70);
    // Each item has one blank on either side. The first fills columns 0-12, so "SystatF4" stands
    // at 14-21, which is where the mouse tests aim.
    EXPECT_EQ(f.driver.Text(0, 24, 40), " Alt: ZelkF2  SystatF4  CalcF8  EXIT    ");
    EXPECT_EQ(f.driver.Attr(1, 24), 0x74);  // "Alt: Z" highlighted
    EXPECT_EQ(f.driver.Attr(7, 24), 0x70);  // "elk"
    EXPECT_EQ(f.driver.Attr(11, 24), 0x74);  // "F2"
    EXPECT_EQ(f.driver.Char(0, 1), 0xB1) << "desktop background";
  });
  f.app.Run();
}

TEST(MenuStatus, AltLetterOpensTheBoxAndEnterChoosesTheItem) {
  TMenuFixture f;
  // The box has its frame on row 1, Usage on 2, the separator on 3, Help selected on 4 and Execute
  // on 5. Two Downs from Usage therefore reach Execute, which issues cmRun.
  f.driver.Key(kbAltM)
      .Call([&] {
        // The box under "More": frame, items with key texts, a separator.
        EXPECT_EQ(f.driver.Char(0, 1), 0xDA);
        EXPECT_TRUE(f.driver.Contains("Usage"));
        EXPECT_TRUE(f.driver.Contains("[Alt][F1]"));
        int x = 0;
        int y = 0;
        // A failed ASSERT leaves only this lambda; the rest of the script still runs.
        ASSERT_TRUE(f.driver.Find("Usage", x, y));
        EXPECT_EQ(y, 2);
        EXPECT_EQ(f.driver.Char(0, 3), 0xC3) << "separator row";
        EXPECT_EQ(f.driver.Attr(x, y), 0x24) << "first item selected, hot letter";
        EXPECT_EQ(f.driver.Attr(x + 1, y), 0x20);
      })
      .Key(kbDown)  // skips the separator
      .Key(kbDown)
      .Key(kbEnter);
  f.app.Run();
  ASSERT_EQ(f.app.got.size(), 1u);
  EXPECT_EQ(f.app.got[0], cmRun);
  EXPECT_FALSE(f.driver.Contains("Usage")) << "the box is closed again:\n" << f.driver.Dump();
}

TEST(MenuStatus, MenuNavigationTable) {
  struct TCase {
    std::vector<TKeyCode> keys;
    std::vector<TCommand> want;
  };
  // The whole list of commands is compared, so a stray extra command fails a case too. In the
  // sixth row Alt+W opens the second box, Left goes back to the first with Usage selected, and Up
  // wraps to "exec Tm~p~", whose command is cmDirect.
  const std::vector<TCase> cases = {
      {{kbF3, kbEnter, kbEnter}, {cmHelp}},                // F3 highlights the bar, Enter opens, Enter picks
      {{kbF3, kbRight, kbEnter, kbDown, kbEnter}, {cmNext}},  // the second menu
      {{kbAltM, kbRight, kbEnter}, {cmZoom}},              // Right moves to the next box
      {{kbAltM, 'p'}, {cmDirect}},                         // the item's hot letter
      {{kbAltM, kbEsc, kbEsc}, {}},                        // Esc twice leaves
      {{kbAltW, kbLeft, kbUp, kbEnter}, {cmDirect}},       // Left back, Up wraps to the last
      {{kbAltM, kbF10}, {cmRun}},                          // an item key while the box is open
  };
  for (const TCase& c : cases) {
    TMenuFixture f;
    // Zoom and Next would be ignored by the menu if they were disabled, so both are enabled for
    // every case.
    TView::EnableCommand(cmZoom);
    TView::EnableCommand(cmNext);
    for (TKeyCode k : c.keys) f.driver.Key(k);
    f.app.Run();
    EXPECT_EQ(f.app.got, c.want) << "case with first key " << c.keys[0];
  }
}

TEST(MenuStatus, MouseOnMenuAndStatusLine) {
  TMenuFixture f;
  // Click "More", then click the "Execute" item (row 5 of the screen).
  f.driver.Click(2, 0).Click(4, 5, 1);
  // Click the "Systat" status item.
  f.driver.Click(18, 24, 1);
  f.app.Run();
  std::vector<TCommand> want = {cmRun, cmStatus};
  EXPECT_EQ(f.app.got, want);
}

TEST(MenuStatus, DisabledCommandsAreGreyedAndInert) {
  TMenuFixture f;
  // Disabled before the script runs, so that all the ways to reach these two commands are tried
  // while they are off.
  TView::DisableCommand(cmRun);
  TView::DisableCommand(cmStatus);
  f.driver.Key(kbF10)             // menu key of a disabled item
      .Key(kbCtrlEnter)           // status key of a disabled command
      .Key(kbAltS)                // status item
      .Click(18, 24)              // the same by mouse
      .Call([&] {
        EXPECT_EQ(f.driver.Attr(16, 24), 0x78) << "Systat greyed";
        EXPECT_EQ(f.driver.Attr(3, 24), 0x74) << "an enabled item keeps its colours";
      })
      .Key(kbAltM)
      .Call([&] {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(f.driver.Find("Execute", x, y));
        EXPECT_EQ(f.driver.Attr(x, y), 0x78) << "greyed in the box";
        // The blank before the text is grey as well, so the colour covers the padding of the row
        // and not just the letters.
        EXPECT_EQ(f.driver.Attr(x - 1, y), 0x78);
      })
      .Key(kbDown).Key(kbDown).Key(kbEnter)  // Enter on the disabled item does nothing
      .Key(kbEsc)
      .Call([&] { TView::EnableCommand(cmRun); })
      .Key(kbF10);  // enabled again: works
  f.app.Run();
  // The single cmRun comes from the last F10. The first F10, Ctrl+Enter, Alt+S, the click and
  // Enter in the box must all have added nothing.
  std::vector<TCommand> want = {cmRun};
  EXPECT_EQ(f.app.got, want);
}

TEST(MenuStatus, ButtonsFollowTheCommandSet) {
  TMenuFixture f;
  TDialog d(TRect(10, 5, 50, 15), "Buttons");
  auto* run = d.Add(std::make_unique<TButton>(TRect(2, 2, 14, 4), "~R~un", cmRun, bfNormal));
  d.Add(std::make_unique<TButton>(TRect(16, 2, 28, 4), "Cancel", cmCancel, bfDefault));
  // A view of no size, there only to take cmRun inside the dialog. As a post-process view it sees
  // the command without having the focus.
  struct TCatch : TView {
    std::vector<TCommand>* got;
    explicit TCatch(std::vector<TCommand>* g) : TView(TRect(0, 0, 0, 0)), got(g) { options |= ofPostProcess; }
    void HandleEvent(TEvent& e) override {
      if (e.what == evCommand && e.message.command == cmRun) {
        got->push_back(cmRun);
        ClearEvent(e);
      }
    }
  };
  std::vector<TCommand> got;
  d.Add(std::make_unique<TCatch>(&got));
  TView::DisableCommand(cmRun);
  f.driver.Key(kbAltR)
      .Click(15, 8)  // the Run button: screen (12..23, 8)
      .Call([&] {
        EXPECT_TRUE(run->GetState(sfDisabled));
        EXPECT_EQ(f.driver.Attr(15, 8), 0x78) << "disabled button colour";
        // The effect is checked in a second callback one tick later, which gives the button time
        // to learn of the change and redraw.
        TView::EnableCommand(cmRun);
      })
      .Call([&] {
        EXPECT_FALSE(run->GetState(sfDisabled));
        EXPECT_NE(f.driver.Attr(15, 8), 0x78);
      }, 1)
      .Key(kbAltR)
      .Key(kbEsc);
  f.app.desktop->ExecView(d);
  // Only the last Alt+R counts; the first one and the click came while the button was disabled.
  EXPECT_EQ(got, std::vector<TCommand>{cmRun});
}

TEST(MenuStatus, StatusLineItemsFollowTheHelpContext) {
  THeadlessDriver driver(80, 25);
  TScreenFixture::Reset(driver);
  class TApp : public TApplication {
   public:
    explicit TApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
    std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r) override {
      // The two numbers are the range of help contexts a definition serves. The dialog's 150 lies
      // in 100-199 and selects the second one; without the dialog the first applies.
      TStatusDef a{0, 99, {{"~F1~ Plain", kbF1, cmHelp}}};
      TStatusDef b{100, 199, {{"~F2~ Dialog", kbF2, cmOK}}};
      return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{a, b});
    }
  } app(driver);
  TDialog d(TRect(10, 5, 50, 15), "Context");
  d.helpCtx = 150;
  driver.Call([&] { EXPECT_EQ(driver.Text(0, 24, 11), " F2 Dialog ") << "the dialog's context"; })
      .Key(kbF2);  // F2 issues cmOK through the status line
  EXPECT_EQ(app.desktop->ExecView(d), cmOK);
  // Queued only after ExecView has returned, so it runs in the application's own loop, with the
  // dialog gone.
  driver.Call([&] { EXPECT_EQ(driver.Text(0, 24, 10), " F1 Plain "); });
  app.Run();
}

}  // namespace
}  // namespace toolkit
