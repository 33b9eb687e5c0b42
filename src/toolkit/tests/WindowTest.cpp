// Windows on the desktop: move, resize and zoom from the keyboard and with
// the mouse, close, Alt+digit and next-window selection, frames.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menus.h"
#include "toolkit/Window.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

// InitViews is called in this constructor's body, where virtual calls already reach TWindowApp, so
// the status line that gets built is the one defined here. It ties Ctrl+F5, Alt+F5, F6 and Alt+F3
// to the window commands, which lets the tests give those commands by key.
class TWindowApp : public TApplication {
 public:
  explicit TWindowApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
  std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r) override {
    TStatusDef d{0, 0xFFFF,
                 {{"", kbCtrlF5, cmResize}, {"", kbAltF5, cmZoom}, {"", kbF6, cmNext}, {"", kbAltF3, cmClose}}};
    return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{std::move(d)});
  }
};

// Member order matters: the app takes a reference to the driver, so the driver has to be built
// first and destroyed last. InsertWindow takes over the window and win merely points to it, so win
// must not be used once the window is closed. Right and bottom edges are exclusive: the window is
// 30 by 10 and covers screen columns 10..39 and rows 3..12.
struct TWindowFixture {
  THeadlessDriver driver{80, 25};
  TWindowApp app{TScreenFixture::Reset(driver)};
  TWindow* win = nullptr;
  TWindowFixture() {
    // Desktop coordinates; the desktop starts on screen row 1.
    win = app.InsertWindow(std::make_unique<TWindow>(TRect(10, 2, 40, 12), "Files", 1));
  }
};

// Calls and keys are queued on the driver and carried out in turn inside Run, so these checks see
// the screen while the application is running.
TEST(Window, FrameTitleNumberAndIcons) {
  TWindowFixture f;
  f.driver.Call([&] {
    EXPECT_EQ(f.driver.Char(10, 3), 0xC9);
    EXPECT_EQ(f.driver.Text(38, 12, 2), "\xC4\xD9") << "resize corner";
    EXPECT_EQ(f.driver.Attr(39, 12), 0x1A);
    EXPECT_EQ(f.driver.Char(37, 12), 0xCD);
    EXPECT_EQ(f.driver.Text(12, 3, 3), "[\xFE]") << "close icon";
    EXPECT_EQ(f.driver.Text(35, 3, 3), "[\x18]") << "zoom icon";
    EXPECT_EQ(f.driver.Char(33, 3), '1') << "window number";
    // The title with its two blanks takes 7 of the 30 columns, so it starts (30 - 7) / 2 = 11
    // columns in, at 10 + 11 = 21.
    EXPECT_EQ(f.driver.Text(21, 3, 7), " Files ");
    EXPECT_EQ(f.driver.Attr(10, 3), 0x1F) << "active blue frame";
    // Column 40 and row 13 lie just outside the window, whose last column is 39 and last row 12.
    EXPECT_EQ(f.driver.Attr(40, 4), 0x08) << "shadow right";
    EXPECT_EQ(f.driver.Attr(12, 13), 0x08) << "shadow below";
  });
  f.app.Run();
}

TEST(Window, KeyboardMoveResizeAndCancel) {
  struct TCase {
    const char* name;
    std::vector<std::pair<TKeyCode, std::uint8_t>> keys;  // after Ctrl+F5
    TRect want;                                           // desktop coordinates
  };
  // Moving shifts all four edges and resizing just the right and bottom ones. Three Right and two
  // Down turn (10, 2, 40, 12) into (13, 4, 43, 14), while Tab, two Right and one Down give (10, 2,
  // 42, 13). At the desktop's edges the size is kept: on 80 by 23 cells a 30 by 10 window stops at
  // (50, 13). The smallest size is 16 by 6, so five Up keys from height 10 stop at 6 instead of 5.
  const std::vector<TCase> cases = {
      {"move", {{kbRight, 0}, {kbRight, 0}, {kbRight, 0}, {kbDown, 0}, {kbDown, 0}, {kbEnter, 0}}, TRect(13, 4, 43, 14)},
      {"tab toggles to resize", {{kbTab, 0}, {kbRight, 0}, {kbRight, 0}, {kbDown, 0}, {kbEnter, 0}}, TRect(10, 2, 42, 13)},
      {"shift resizes", {{kbLeft, kfLeftShift}, {kbUp, kfRightShift}, {kbEnter, 0}}, TRect(10, 2, 39, 11)},
      {"tab twice moves again", {{kbTab, 0}, {kbTab, 0}, {kbUp, 0}, {kbEnter, 0}}, TRect(10, 1, 40, 11)},
      {"esc restores", {{kbRight, 0}, {kbDown, 0}, {kbTab, 0}, {kbRight, 0}, {kbEsc, 0}}, TRect(10, 2, 40, 12)},
      {"left edge", {{kbCtrlLeft, 0}, {kbCtrlLeft, 0}, {kbLeft, 0}, {kbEnter, 0}}, TRect(0, 2, 30, 12)},
      {"top edge", {{kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbEnter, 0}}, TRect(10, 0, 40, 10)},
      {"bottom right", {{kbPgDn, 0}, {kbEnd, 0}, {kbEnter, 0}}, TRect(50, 13, 80, 23)},
      {"minimum size", {{kbTab, 0}, {kbCtrlLeft, 0}, {kbCtrlLeft, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0},
                        {kbUp, 0}, {kbEnter, 0}}, TRect(10, 2, 26, 8)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWindowFixture f;
    f.driver.Key(kbCtrlF5);
    // The 2 spaces the keys in time. Sent at once, they could be drained as typed-ahead input
    // during the move and the case would end short of its target.
    for (auto [k, shift] : c.keys) f.driver.Key(k, 2, shift);
    f.app.Run();
    EXPECT_EQ(f.win->GetBounds(), c.want);
  }
}

// Checks the screen halfway through a move, which the final bounds can't show: the window is
// redrawn at each step and the column it left is filled again.
TEST(Window, KeyboardMoveShowsTheWindowWhereItIs) {
  TWindowFixture f;
  f.driver.Key(kbCtrlF5)
      .Key(kbRight, 2)
      .Call([&] {
        // While moving the frame is single-lined.
        EXPECT_EQ(f.driver.Char(11, 3), 0xDA);
        EXPECT_EQ(f.driver.Char(10, 3), 0xB1) << "background where the window was";
      })
      .Key(kbEnter, 2)
      .Call([&] { EXPECT_EQ(f.driver.Char(11, 3), 0xC9); });
  f.app.Run();
}

TEST(Window, DrainingKeepsAutoRepeatFromRunningAhead) {
  // Five Right keys typed ahead at once: with draining only the first moves
  // the window; without it all five do.
  for (bool drain : {true, false}) {
    TWindowFixture f;
    // The settings are reached through a free function and not through the fixture, so they are
    // set on each pass, before Run handles the first key.
    Tuning().drainKeysInMoveResize = drain;
    Tuning().moveResizeStepTicks = 1;
    f.driver.Key(kbCtrlF5).Key(kbRight, 2).Key(kbRight).Key(kbRight).Key(kbRight).Key(kbRight).Key(kbEnter, 5);
    f.app.Run();
    // The window starts at x = 10, so one step gives 11 and five give 15.
    EXPECT_EQ(f.win->origin.x, drain ? 11 : 15) << (drain ? "drained" : "plain");
  }
}

// The desktop is 23 rows high, the 25 of the screen less the row above it and the status line, so
// the zoomed window ends on screen row 23. The second Alt+F5 must bring back the exact bounds from
// before the zoom.
TEST(Window, ZoomFromTheKeyboardAndBack) {
  TWindowFixture f;
  f.driver.Key(kbAltF5)
      .Call([&] {
        EXPECT_EQ(f.win->GetBounds(), TRect(0, 0, 80, 23));
        EXPECT_EQ(f.driver.Char(0, 1), 0xC9);
        EXPECT_EQ(f.driver.Char(79, 23), 0xD9);
        EXPECT_EQ(f.driver.Text(75, 1, 3), "[\x12]") << "zoomed icon";
      })
      .Key(kbAltF5, 2);
  f.app.Run();
  EXPECT_EQ(f.win->GetBounds(), TRect(10, 2, 40, 12));
}

// Mouse positions are screen cells and the expected bounds desktop cells, one row less. Each block
// has its own fixture, so a window that was moved, zoomed or closed doesn't affect the next one.
TEST(Window, MouseMovesResizesZoomsAndCloses) {
  {
    TWindowFixture f;  // drag the title bar
    f.driver.MouseDown(20, 3).MouseMove(22, 4, 1).MouseMove(25, 6, 1).MouseUp(25, 6, 1);
    f.app.Run();
    // The distance from the grabbed cell counts, not the pointer's position: (20, 3) to (25, 6) is
    // 5 right and 3 down, which is added to all four edges.
    EXPECT_EQ(f.win->GetBounds(), TRect(15, 5, 45, 15));
  }
  {
    TWindowFixture f;  // drag the lower right corner
    f.driver.MouseDown(39, 12).MouseMove(45, 15, 1).MouseUp(45, 15, 1);
    f.app.Run();
    // The corner is dragged 6 right and 3 down, so 40 becomes 46 and 12 becomes 15 while the
    // origin stays.
    EXPECT_EQ(f.win->GetBounds(), TRect(10, 2, 46, 15));
  }
  {
    TWindowFixture f;  // the zoom icon
    f.driver.Click(36, 3);
    f.app.Run();
    EXPECT_EQ(f.win->GetBounds(), TRect(0, 0, 80, 23));
  }
  {
    TWindowFixture f;  // double click on the title bar
    f.driver.DoubleClick(25, 3);
    f.app.Run();
    EXPECT_EQ(f.win->GetBounds(), TRect(0, 0, 80, 23));
  }
  {
    TWindowFixture f;  // the close icon
    f.driver.Click(13, 3);
    f.app.Run();
    // Asks the desktop, because win no longer points to a window after the close.
    EXPECT_TRUE(f.app.desktop->Windows().empty());
  }
}

// Records the desktop's current window after each key and compares the whole sequence at the end.
// A newly inserted window becomes current, so the first entry is the third window, which has no
// number and can't be reached with Alt+3.
TEST(Window, AltDigitAndNextWindowSelect) {
  TWindowFixture f;
  TWindow* second = f.app.InsertWindow(std::make_unique<TWindow>(TRect(20, 5, 60, 15), "Second", 2));
  TWindow* third = f.app.InsertWindow(std::make_unique<TWindow>(TRect(30, 8, 70, 18), "Third", wnNoNumber));
  std::vector<TView*> current;
  auto look = [&] { current.push_back(f.app.desktop->Current()); };
  f.driver.Call(look)
      .Key(kbAlt1).Call(look)
      .Key(kbAlt2).Call(look)
      .Key(kbAlt3).Call(look)  // no window 3: nothing changes
      .Key(kbF6).Call(look)    // the window at the back comes to the front
      .Key(kbF6).Call(look);
  f.app.Run();
  // Front to back the order starts as third, second, first. Alt+1 makes it first, third, second
  // and Alt+2 makes it second, first, third. F6 then brings up the third window and, pressed
  // again, the first.
  std::vector<TView*> want = {third, f.win, second, second, third, f.win};
  EXPECT_EQ(current, want);
  // The front window is active, the others show single frames.
  EXPECT_TRUE(f.win->GetState(sfActive));
  EXPECT_FALSE(second->GetState(sfActive));
  EXPECT_EQ(f.driver.Char(10, 3), 0xC9);
  // The second window spans screen columns 20..59 from row 6 down. Its top right corner is clear
  // of both other windows, so its frame can be read there.
  EXPECT_EQ(f.driver.Char(59, 6), 0xBF) << "inactive frame of the second window";
  EXPECT_EQ(f.driver.Char(59, 7), 0xB3);
}

TEST(Window, WindowCommandsFollowTheSelectedWindow) {
  TWindowFixture f;
  EXPECT_TRUE(TView::CommandEnabled(cmZoom));
  EXPECT_TRUE(TView::CommandEnabled(cmResize));
  // The flags stop offering zoom before the window is deleted. The command must still be switched
  // off, so that it doesn't outlast the window that enabled it.
  f.win->flags = wfMove;
  f.app.desktop->Delete(f.win);
  EXPECT_FALSE(TView::CommandEnabled(cmZoom)) << "no window selected";
  auto* fixed = f.app.InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 20, 10), "Fixed", 0));
  fixed->flags = wfMove;
  // The flags were changed after the insertion, so the window is deselected and selected again to
  // have the commands set from the new flags.
  fixed->SetState(sfSelected, false);
  fixed->SetState(sfSelected, true);
  EXPECT_FALSE(TView::CommandEnabled(cmZoom));
  EXPECT_TRUE(TView::CommandEnabled(cmResize));
}

// Two of the 50 rows lie outside the desktop, which leaves 48, and the status line moves to the
// last row, 49.
TEST(Window, DesktopFollowsTheScreenSize) {
  TWindowFixture f;
  f.driver.ResizeTo(80, 50).Call([&] {
    EXPECT_EQ(f.app.desktop->size, (TPoint{80, 48}));
    EXPECT_EQ(f.driver.Screen().Height(), 50);
    EXPECT_EQ(f.app.statusLine->origin.y, 49);
  });
  f.app.Run();
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(Window, PalettesBlueCyanGrayAndMonochrome) {
  struct TCase {
    TWindowPalette palette;
    bool mono;
    std::uint8_t activeFrame;
    std::uint8_t passiveFrame;
    std::uint8_t text;
  };
  const TCase cases[] = {
      {wpBlueWindow, false, 0x1F, 0x17, 0x1E},
      {wpCyanWindow, false, 0x3F, 0x37, 0x30},
      {wpGrayWindow, false, 0x7F, 0x70, 0x70},
      {wpBlueWindow, true, 0x0F, 0x07, 0x07},
      {wpGrayWindow, true, 0x0F, 0x07, 0x07},
  };
  for (const TCase& c : cases) {
    // The trace number joins both inputs, the palette's value times 10 plus 1 for monochrome, so a
    // failure names its case.
    SCOPED_TRACE(static_cast<int>(c.palette) * 10 + c.mono);
    THeadlessDriver d(80, 25, c.mono);
    TScreenFixture::Reset(d);
    TApplication app(d);
    app.InitViews();
    auto back = std::make_unique<TWindow>(TRect(0, 0, 30, 10), "Back", 1);
    // The palette is set while the test still owns the window, before it is inserted and drawn.
    back->palette = c.palette;
    TWindow* b = app.InsertWindow(std::move(back));
    auto front = std::make_unique<TWindow>(TRect(40, 0, 70, 10), "Front", 2);
    front->palette = c.palette;
    front->Add(std::make_unique<TStaticText>(TRect(2, 2, 20, 3), "Hello"));
    app.InsertWindow(std::move(front));
    // Run isn't called in this test, so the drawing has to be flushed to the driver before its
    // cells are read.
    app.FlushScreen();
    // The front window starts at desktop (40, 0), which is screen (40, 1). Its text at (2, 2)
    // inside the window therefore appears at (42, 3).
    EXPECT_EQ(d.Attr(40, 1), c.activeFrame);
    EXPECT_EQ(d.Attr(0, 1), c.passiveFrame);
    EXPECT_EQ(d.Attr(42, 3), c.text);
    EXPECT_EQ(d.Text(42, 3, 5), "Hello");
    EXPECT_FALSE(b->GetState(sfActive));
  }
}

TEST(Window, ModelessDialogStaysAndSendsItsCommands) {
  THeadlessDriver d(80, 25);
  TScreenFixture::Reset(d);
  struct TApp : TApplication {
    explicit TApp(TDisplayDriver& dr) : TApplication(dr) { InitViews(); }
    void HandleEvent(TEvent& e) override {
      // Counted and cleared before the base class sees the event, so one button press adds exactly
      // one to got.
      if (e.what == evCommand && e.message.command == 400) {
        ++got;
        ClearEvent(e);
      }
      TApplication::HandleEvent(e);
    }
    int got = 0;
  } app(d);
  auto dlg = std::make_unique<TDialog>(TRect(10, 3, 40, 12), "Modeless");
  dlg->Add(std::make_unique<TButton>(TRect(2, 3, 14, 5), "~G~o", 400, bfDefault));
  TWindow* w = app.InsertWindow(std::move(dlg));
  ASSERT_NE(w, nullptr);
  // Enter presses the default button and Alt+G its hot key, which makes the two commands expected
  // in got. The size check is queued before the click on the close icon, so it sees the dialog
  // still open after Esc.
  d.Key(kbEnter).Key(kbAltG).Key(kbEsc).Call([&] {
    EXPECT_EQ(app.desktop->Windows().size(), 1u) << "Esc does not end a modeless dialog";
  });
  d.Click(13, 4);  // its close icon: screen (12..14, 4)
  app.Run();
  EXPECT_EQ(app.got, 2);
  EXPECT_TRUE(app.desktop->Windows().empty());
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(Window, FramedViewsGetJoinedSeparatorLines) {
  TScreenFixture f;
  auto w = std::make_unique<TWindow>(TRect(0, 0, 20, 10), "Split", 0);
  w->flags = wfMove;
  // The top view fills rows 1..4 and the bottom one rows 6..8. Row 5 is left free for the
  // separator line.
  auto* top = w->Add(std::make_unique<TStaticText>(TRect(1, 1, 19, 5), "top"));
  auto* bottom = w->Add(std::make_unique<TStaticText>(TRect(1, 6, 19, 9), "bottom"));
  auto* right = w->Add(std::make_unique<TStaticText>(TRect(10, 6, 19, 9), "r"));
  top->options |= ofFramed;
  bottom->options |= ofFramed;
  // Window at screen (0, 1); the separator on its row 5 is screen row 6.
  f.app.InsertWindow(std::move(w));
  f.app.FlushScreen();
  EXPECT_EQ(f.driver.Char(0, 6), 0xC7) << "joins the active double frame on the left";
  EXPECT_EQ(f.driver.Char(19, 6), 0xB6) << "and on the right";
  EXPECT_EQ(f.driver.Text(1, 6, 18), std::string(18, '\xC4'));
  EXPECT_EQ(f.driver.Char(0, 3), 0xBA) << "the frame elsewhere is unchanged";
  EXPECT_EQ(f.driver.Char(0, 1), 0xC9);
  EXPECT_EQ(f.driver.Text(1, 2, 3), "top");
  // A third framed view beside the bottom one makes T-junctions.
  bottom->SetBounds(TRect(1, 6, 9, 9));
  right->options |= ofFramed;
  // The option is set by writing the field directly, so the view is drawn again to bring out the
  // new lines. The bottom view now ends at column 8 and the right one starts at 10, which leaves
  // column 9 for the vertical line.
  right->DrawView();
  f.app.FlushScreen();
  EXPECT_EQ(f.driver.Char(9, 6), 0xC2) << "the line between the two meets the separator";
  EXPECT_EQ(f.driver.Char(9, 8), 0xB3);
  EXPECT_EQ(f.driver.Char(9, 10), 0xCF) << "and the bottom frame";
  EXPECT_EQ(f.driver.Char(10, 6), 0xC4);
}

}  // namespace
}  // namespace toolkit
