// Input line editing and scrolling, scroll bars, list viewers, scrollers,
// dialog data, low memory and view validation, the critical-error handler.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/CriticalError.h"
#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

struct TKey {
  TKeyCode code;
  std::uint8_t shift = 0;
};

// Runs keys against an input line of the given width and maximum in a
// dialog; returns the line for inspection.
struct TLineRun {
  // Members are destroyed in reverse order, so the dialog goes before the fixture whose screen it
  // was shown on.
  TScreenFixture f;
  TDialog dlg{TRect(0, 0, 40, 6), "Edit"};
  TInputLine* line;
  std::string shown;
  // The whole run happens in the constructor: input is queued first, then ExecView works through
  // it. The line stays readable afterwards because the dialog is a member.
  TLineRun(int width, int maxLen, const std::string& start, const std::vector<TKey>& keys) {
    line = dlg.Add(std::make_unique<TInputLine>(TRect(2, 2, 2 + width, 3), maxLen));
    line->SetText(start);
    line->Select();
    for (const TKey& k : keys) f.driver.Key(k.code, 0, k.shift);
    // The line's cells: the dialog is at (0, 1) of the screen.
    f.driver.Call([&, width] { shown = f.driver.Text(2, 3, width); });
    // Queued after the screen capture, so `shown` is read while the dialog is still open and all
    // keys have been handled.
    f.driver.Key(kbEsc);
    f.app.desktop->ExecView(dlg);
  }
};

// The step through unsigned char matters where char is signed: '\xE1' becomes key code 0xE1
// instead of a negative value with its high bits set.
std::vector<TKey> Typed(const std::string& s) {
  std::vector<TKey> k;
  for (char c : s) k.push_back({static_cast<TKeyCode>(static_cast<unsigned char>(c))});
  return k;
}

// Lets a table row join special keys and typed text. A bare brace list cannot be an operand, so
// the rows spell out std::vector<TKey>.
std::vector<TKey> operator+(std::vector<TKey> a, const std::vector<TKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Selecting the line selects its text, so the first typed character or Del acts on all of it
// unless a movement key comes first. In the shift home row, End and Left put the cursor at 5 in
// "abcdef", Shift+Home selects 0 to 5, and Z replaces that, leaving "Zf". A full line still
// accepts typing when a selection is there to be replaced.
TEST(InputLine, EditingTable) {
  const TKey left{kbLeft}, right{kbRight}, home{kbHome}, end{kbEnd}, back{kbBack}, del{kbDel}, ins{kbIns};
  const TKey shiftLeft{kbLeft, kfLeftShift}, shiftHome{kbHome, kfRightShift};
  struct TCase {
    const char* name;
    std::string start;
    std::vector<TKey> keys;
    std::string want;
    int maxLen = 20;
  };
  const std::vector<TCase> cases = {
      {"typing replaces the selected start text", "old", Typed("new"), "new"},
      {"end then append", "abc", std::vector<TKey>{end} + Typed("d"), "abcd"},
      {"home then insert", "abc", std::vector<TKey>{home} + Typed("x"), "xabc"},
      {"backspace", "abc", {end, back}, "ab"},
      {"backspace at start does nothing", "abc", {home, back}, "abc"},
      {"delete", "abc", {home, del}, "bc"},
      {"delete at end does nothing", "abc", {end, del}, "abc"},
      {"delete the selection", "abc", {del}, ""},
      {"overwrite mode", "abc", std::vector<TKey>{home, ins} + Typed("XY"), "XYc"},
      {"overwrite past the end appends", "ab", std::vector<TKey>{end, ins} + Typed("cd"), "abcd"},
      {"middle insert", "ace", std::vector<TKey>{home, right} + Typed("b") + std::vector<TKey>{right} + Typed("d"),
       "abcde"},
      {"shift selects left", "abcdef", std::vector<TKey>{end, shiftLeft, shiftLeft} + Typed("X"), "abcdX"},
      {"shift home selects to start", "abcdef", std::vector<TKey>{end, left, shiftHome} + Typed("Z"), "Zf"},
      {"max length", "", Typed("abcdefgh"), "abcde", 5},
      {"max length with selection replaced", "abcde", Typed("xyz"), "xyz", 5},
      {"ctrl+y clears", "abc", {TKey{kbCtrlY}}, ""},
      {"ctrl+left by word", "one two", std::vector<TKey>{end, TKey{kbCtrlLeft}} + Typed("_"), "one _two"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLineRun r(20, c.maxLen, c.start, c.keys);
    EXPECT_EQ(r.line->Text(), c.want);
  }
}

TEST(InputLine, ScrollsWithArrowsShowingHiddenText) {
  // A 10-wide line shows 8 characters between the arrow columns.
  TLineRun atEnd(10, 40, "", Typed("abcdefghijklmn"));
  // The cursor stands after 14 characters and 8 are visible, so the first one shown is 14 - 8 = 6,
  // the "g". The left arrow marks the hidden start; the right column is blank as nothing is hidden
  // there.
  EXPECT_EQ(atEnd.shown, "\x11ghijklmn ");
  EXPECT_EQ(atEnd.line->FirstPos(), 6);
  TLineRun atHome(10, 40, "", Typed("abcdefghijklmn") + std::vector<TKey>{TKey{kbHome}});
  EXPECT_EQ(atHome.shown, " abcdefgh\x10");
  EXPECT_EQ(atHome.line->FirstPos(), 0);
  TLineRun fits(10, 40, "", Typed("abc"));
  EXPECT_EQ(fits.shown, " abc      ");
}

TEST(InputLine, MouseSelectsWithDrag) {
  TScreenFixture f;
  TDialog dlg(TRect(0, 0, 40, 6), "Edit");
  auto* line = dlg.Add(std::make_unique<TInputLine>(TRect(2, 2, 22, 3), 30));
  line->SetText("hello world");
  line->Select();
  // Line text starts at screen column 3 on row 3.
  f.driver.MouseDown(3 + 6, 3).MouseMove(3 + 9, 3, 1).MouseUp(3 + 9, 3, 1).Keys("X").Key(kbEsc);
  f.app.desktop->ExecView(dlg);
  // The press falls before offset 6 and the drag ends before offset 9, which selects "wor"; the
  // typed X replaces those three characters.
  EXPECT_EQ(line->Text(), "hello Xld");
}

TEST(InputLine, DataInAndOut) {
  TScreenFixture f;
  auto dlg = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Data");
  dlg->Add(std::make_unique<TInputLine>(TRect(2, 2, 22, 3), 30))->Select();
  dlg->Add(std::make_unique<TInputLine>(TRect(2, 4, 22, 5), 3));
  auto* bar = dlg->Add(std::make_unique<TScrollBar>(TRect(30, 2, 31, 6)));
  auto* list = dlg->Add(std::make_unique<TListBox>(TRect(22, 2, 30, 6), 1, bar));
  list->NewList({"a", "b", "c", "d", "e", "f"});
  dlg->Add(std::make_unique<TButton>(TRect(2, 7, 12, 9), "O~K~", cmOK, bfDefault));
  // Entries pair with the data-bearing views in the order they were added: two input lines and the
  // list, whose number is its focused item. The scroll bar and the button take no entry.
  TDataRecord data = {{"first", 0}, {"toolong", 0}, {"", 4}};
  // Enter presses the default button, which ends the dialog with cmOK and so lets the record be
  // written back.
  f.driver.Keys("!").Key(kbEnter);
  EXPECT_EQ(f.app.ExecuteDialog(std::move(dlg), &data), cmOK);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].text, "!") << "the typed text replaced the selected start";
  EXPECT_EQ(data[1].text, "too") << "cut to the line's maximum";
  EXPECT_EQ(data[2].number, 4);
  // Cancel leaves the record as it was.
  auto again = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Data");
  again->Add(std::make_unique<TInputLine>(TRect(2, 2, 22, 3), 30))->Select();
  TDataRecord keep = {{"kept", 0}};
  f.driver.Keys("zzz").Key(kbEsc);
  EXPECT_EQ(f.app.ExecuteDialog(std::move(again), &keep), cmCancel);
  EXPECT_EQ(keep[0].text, "kept");
}

TEST(ScrollBar, ParamsAndIndicator) {
  TScrollBar bar(TRect(0, 0, 1, 12));
  bar.SetParams(0, 0, 100, 10, 1);
  EXPECT_EQ(bar.IndicatorPos(), 1);
  bar.SetValue(100);
  EXPECT_EQ(bar.IndicatorPos(), 10);
  bar.SetValue(50);
  // The arrows take cells 0 and 11, leaving 1 to 10 for the indicator. Value 50 of 100 lies 4.5 of
  // the 9 steps along, which rounds to 5, giving cell 6.
  EXPECT_EQ(bar.IndicatorPos(), 6);
  bar.SetValue(500);
  EXPECT_EQ(bar.value, 100) << "kept in range";
  // The arguments are value, minimum, maximum, page step and arrow step. Maximum 3 is raised to
  // the minimum 10, and value 5 follows into the one-value range.
  bar.SetParams(5, 10, 3, 1, 1);
  EXPECT_EQ(bar.maxVal, 10) << "max never below min";
  EXPECT_EQ(bar.value, 10);
  TScreenBuffer img = RenderView(bar);
  EXPECT_EQ(img.At(0, 0).ch, 0x1E);
  EXPECT_EQ(img.At(0, 11).ch, 0x1F);
  // With minimum equal to maximum the indicator rests on the first cell after the arrow.
  EXPECT_EQ(img.At(0, 1).ch, 0xFE);
  EXPECT_EQ(img.At(0, 2).ch, 0xB1);
}

// The bar is 10 cells high, so its indicator runs over screen rows 4 to 11. Dragging it from row 4
// to row 11 covers the whole range, 0 to 100, while a press on row 9 lies below it and adds one
// page of 10.
TEST(ScrollBar, MouseOnArrowsPagesAndIndicator) {
  struct TCase {
    const char* name;
    int y;       // row of the press (bar on screen rows 3-12)
    int toY;     // row of the release
    int holdTicks;
    // Equal bounds ask for an exact value; the held arrow gets a range, so the test does not fix
    // the repeat rate.
    int wantMin;
    int wantMax;
  };
  const TCase cases[] = {
      {"down arrow click", 12, 12, 0, 1, 1},
      {"up arrow at top", 3, 3, 0, 0, 0},
      {"page below", 9, 9, 0, 10, 10},
      {"held down arrow repeats", 12, 12, 20, 10, 20},
      {"drag indicator to the end", 4, 11, 0, 100, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScreenFixture f;
    TDialog dlg(TRect(0, 0, 30, 14), "Bar");
    auto* bar = dlg.Add(std::make_unique<TScrollBar>(TRect(20, 2, 21, 12)));
    bar->SetParams(0, 0, 100, 10, 1);
    f.driver.MouseDown(20, c.y);
    if (c.toY != c.y) f.driver.MouseMove(20, c.toY, 1);
    f.driver.MouseUp(20, c.toY, static_cast<unsigned>(c.holdTicks + 1)).Key(kbEsc);
    f.app.desktop->ExecView(dlg);
    EXPECT_GE(bar->value, c.wantMin);
    EXPECT_LE(bar->value, c.wantMax);
  }
}

// In one column, PgDn moves 5 items to item 5, and the top becomes 5 - 4 = 1 to keep it in view.
// In two columns, Right moves a column of 5 items, and the top moves by whole columns: item 22 is
// in the column that starts at 20, so the column before it, from 15, is the left one.
TEST(ListViewer, KeysInOneAndTwoColumns) {
  struct TCase {
    int cols;
    std::vector<TKeyCode> keys;
    int focused;
    int top;
  };
  // 5 rows; 23 items.
  const std::vector<TCase> cases = {
      {1, {kbDown, kbDown}, 2, 0},
      {1, {kbUp}, 0, 0},
      {1, {kbPgDn}, 5, 1},
      {1, {kbCtrlPgDn}, 22, 18},
      {1, {kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
      {1, {kbEnd}, 4, 0},
      {1, {kbRight}, 0, 0},  // one column: not the list's key
      {2, {kbRight}, 5, 0},
      {2, {kbRight, kbRight}, 10, 5},
      {2, {kbRight, kbLeft}, 0, 0},
      {2, {kbPgDn}, 10, 5},
      {2, {kbEnd}, 9, 0},
      {2, {kbCtrlPgDn}, 22, 15},
  };
  for (const TCase& c : cases) {
    TScreenFixture f;
    TDialog dlg(TRect(0, 0, 50, 10), "List");
    auto* bar = dlg.Add(std::make_unique<TScrollBar>(TRect(42, 2, 43, 7)));
    auto* list = dlg.Add(std::make_unique<TListBox>(TRect(2, 2, 42, 7), c.cols, bar));
    std::vector<std::string> items;
    for (int i = 0; i < 23; ++i) items.push_back("n" + std::to_string(i));
    list->NewList(items);
    list->Select();
    // The second argument spaces the keys out. Keys queued without a gap count as typed ahead and
    // are lost when draining is on, as the next test shows.
    for (TKeyCode k : c.keys) f.driver.Key(k, 2);
    f.driver.Key(kbEsc, 2);
    f.app.desktop->ExecView(dlg);
    EXPECT_EQ(list->focused, c.focused) << c.cols << " columns, first key " << c.keys[0];
    EXPECT_EQ(list->topItem, c.top) << c.cols << " columns, first key " << c.keys[0];
    // The bar tracks the focused item, not the top one: after one PgDn in one column it holds 5
    // while topItem is 1.
    EXPECT_EQ(bar->value, c.focused) << "the scroll bar follows";
  }
}

// With draining, the first Down is handled and the three queued behind it are dropped, so the
// focus stops at 1 instead of 4. Esc comes with a gap of 5, late enough to survive and close the
// dialog.
TEST(ListViewer, DrainingDropsTypedAheadKeys) {
  for (bool drain : {true, false}) {
    TScreenFixture f;
    Tuning().drainKeysInListViewer = drain;
    TDialog dlg(TRect(0, 0, 50, 10), "List");
    auto* list = dlg.Add(std::make_unique<TListBox>(TRect(2, 2, 42, 7), 1, nullptr));
    list->NewList({"a", "b", "c", "d", "e", "f", "g"});
    list->Select();
    f.driver.Key(kbDown).Key(kbDown).Key(kbDown).Key(kbDown).Key(kbEsc, 5);
    f.app.desktop->ExecView(dlg);
    EXPECT_EQ(list->focused, drain ? 1 : 4);
  }
}

TEST(ListViewer, WheelMovesTheFocus) {
  TScreenFixture f;
  TDialog dlg(TRect(0, 0, 50, 10), "List");
  auto* list = dlg.Add(std::make_unique<TListBox>(TRect(2, 2, 42, 7), 1, nullptr));
  std::vector<std::string> items;
  for (int i = 0; i < 23; ++i) items.push_back("n" + std::to_string(i));
  list->NewList(items);
  list->Select();
  // Each wheel step moves three items: 3 steps reach item 9, and 5 steps back would reach -6,
  // which is held at 0.
  f.driver.Wheel(10, 4, 3).Call([&] { EXPECT_EQ(list->focused, 9); }).Wheel(10, 4, -5).Key(kbEsc);
  f.app.desktop->ExecView(dlg);
  EXPECT_EQ(list->focused, 0);
}

TEST(ListViewer, EmptyListShowsAMark) {
  TListBox list(TRect(0, 0, 20, 3), 1, nullptr);
  list.NewList({});
  TScreenBuffer img = RenderView(list);
  std::string row;
  for (int x = 0; x < 8; ++x) row.push_back(static_cast<char>(img.At(x, 0).ch));
  EXPECT_EQ(row, " <empty>");
}

TEST(Scroller, FollowsItsScrollBars) {
  TScreenFixture f;
  TWindow win(TRect(0, 0, 30, 12), "Scroll", 1);
  auto* v = win.Add(std::make_unique<TScrollBar>(TRect(29, 1, 30, 11)));
  auto* h = win.Add(std::make_unique<TScrollBar>(TRect(1, 11, 29, 12)));
  auto* sc = win.Add(std::make_unique<TScroller>(TRect(1, 1, 29, 11), h, v));
  // The largest offset is the limit less the visible size: 50 - 10 = 40 rows and 100 - 28 = 72
  // columns. This keeps the last row and column at the edge of the view, not beyond it.
  sc->SetLimit(100, 50);
  EXPECT_EQ(v->maxVal, 40);
  EXPECT_EQ(h->maxVal, 72);
  // No event loop runs here, so the change of the bar has to reach the scroller within the
  // SetValue call itself.
  v->SetValue(7);
  EXPECT_EQ(sc->delta.y, 7);
  sc->ScrollTo(500, 3);
  EXPECT_EQ(sc->delta, (TPoint{72, 3}));
}

TEST(Validation, LowMemoryAndInvalidViewsAreRefused) {
  TScreenFixture f;
  struct TApp : TApplication {
    explicit TApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
    // Replaces the application's own response with a count, so the test can tell a refusal for
    // lack of memory from a refusal by the view.
    void OutOfMemory() override { ++outOfMemory; }
    int outOfMemory = 0;
  };
  THeadlessDriver d(80, 25);
  TApp app(d);
  struct TPicky : TWindow {
    bool ok;
    TPicky(bool good) : TWindow(TRect(0, 0, 20, 8), "W", 0), ok(good) {}
    // Refuses only cmValid, the question put before insertion; other commands are accepted
    // whatever `ok` says.
    bool Valid(TCommand c) override { return c != cmValid || ok; }
  };
  EXPECT_FALSE(LowMemory());
  EXPECT_NE(app.InsertWindow(std::make_unique<TPicky>(true)), nullptr);
  EXPECT_EQ(app.InsertWindow(std::make_unique<TPicky>(false)), nullptr);
  EXPECT_EQ(app.outOfMemory, 0);
  // One unit below the reserve is already low, so even a window that calls itself valid is refused
  // and OutOfMemory is called.
  SimulateAvailableMemory(kLowMemoryReserve - 1);
  EXPECT_TRUE(LowMemory());
  EXPECT_EQ(app.InsertWindow(std::make_unique<TPicky>(true)), nullptr);
  EXPECT_EQ(app.outOfMemory, 1);
  EXPECT_FALSE(MemoryWouldStayFree(1));
  SimulateAvailableMemory(kLowMemoryReserve + 100);
  EXPECT_FALSE(LowMemory());
  // The bound is inclusive: with 100 above the reserve, taking 100 leaves exactly the reserve and
  // passes, while 101 does not.
  EXPECT_TRUE(MemoryWouldStayFree(100));
  EXPECT_FALSE(MemoryWouldStayFree(101));
  // Ends the simulation. The figure is set through a free function and belongs to no object of
  // this test, so it would otherwise carry over into later tests.
  SimulateAvailableMemory(std::nullopt);
  EXPECT_EQ(app.desktop->Windows().size(), 1u);
}

TEST(CriticalError, StandardTexts) {
  struct TCase {
    int code;
    int drive;
    const char* text;
  };
  // Drives count from 0 for A. The last row has an unknown code and a drive beyond Z: the text
  // falls back to the general disk error and the letter to A.
  const TCase cases[] = {
      {ceWriteProtect, 0, "Disk is write-protected in drive A"},
      {ceNotReady, 1, "Disk is not ready in drive B"},
      {ceDataError, 2, "Data integrity error on drive C"},
      {ceSeekError, 3, "Seek error on drive D"},
      {ceUnknownMedia, 0, "Unknown media type in drive A"},
      {ceSectorNotFound, 0, "Sector not found on drive A"},
      {ceOutOfPaper, 0, "Printer out of paper"},
      {ceWriteFault, 2, "Write fault on drive C"},
      {ceReadFault, 2, "Read fault on drive C"},
      {ceGeneralFailure, 2, "Hardware failure on drive C"},
      {ceUnknownUnit, 2, "Critical disk error on drive C"},
      {ceBadFatImage, 0, "Bad memory image of FAT detected"},
      {ceDeviceAccess, 0, "Device access error"},
      {ceInsertDisk, 1, "Insert diskette in drive B"},
      {99, 40, "Critical disk error on drive A"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CriticalErrorText(c.code, c.drive), c.text);
}

TEST(CriticalError, AsksOnTheBottomRowAndRestoresTheScreen) {
  struct TCase {
    TKeyCode answer;
    int want;
  };
  for (TCase c : {TCase{kbEnter, ceRetry}, TCase{kbEsc, ceCancel}}) {
    TScreenFixture f;
    f.app.FlushScreen();
    std::string before = f.driver.Row(24);
    std::string during;
    // Queued before SystemError, which reads the input itself without the application's loop. The
    // capture therefore runs while the question is up, and the 'x' shows that other keys do not
    // answer it.
    f.driver.Call([&] { during = f.driver.Row(24); }).Key('x').Key(c.answer);
    EXPECT_EQ(SystemError(ceNotReady, 0), c.want);
    EXPECT_EQ(during.substr(0, 31), " Disk is not ready in drive A  ");
    EXPECT_NE(during.find("Enter Retry  Esc Cancel"), std::string::npos);
    EXPECT_EQ(f.driver.Row(24), before) << "the status line is back";
  }
}

TEST(CriticalError, InstalledHandlerIsCalledAndNoInputMeansCancel) {
  TScreenFixture f;
  std::vector<std::pair<int, int>> calls;
  SetCriticalErrorHandler([&](int code, int drive) {
    calls.emplace_back(code, drive);
    return ceRetry;
  });
  EXPECT_EQ(CallCriticalErrorHandler(ceWriteProtect, 2), ceRetry);
  // The handler refers to the local `calls`, so it must not stay installed after this test. A null
  // handler brings the standard one back, which the last check relies on.
  SetCriticalErrorHandler(nullptr);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{ceWriteProtect, 2}}));
  // The standard handler with nothing more to read cancels.
  EXPECT_EQ(CallCriticalErrorHandler(ceWriteProtect, 2), ceCancel);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// Writes each row's number in the text, counted from delta.y, so the screen itself tells how far
// the pane has scrolled.
class TTextPane : public TScroller {
 public:
  using TScroller::TScroller;
  void Draw() override {
    for (int y = 0; y < size.y; ++y) {
      TDrawBuffer b;
      std::string line = "line " + std::to_string(delta.y + y);
      // Fills the full width first, so a shorter line leaves nothing of a longer one behind.
      b.MoveChar(0, ' ', GetColor(crScrollerNormal), size.x);
      b.MoveStr(0, line, 0);
      WriteLine(0, y, size.x, 1, b);
    }
  }
};

TEST(Scroller, ArrowKeysScrollThroughTheWindowsScrollBar) {
  TScreenFixture f;
  auto win = std::make_unique<TWindow>(TRect(0, 0, 30, 10), "Text", 1);
  // Only the vertical bar is given keyboard handling, so the arrow keys that the pane leaves alone
  // move it and not the horizontal one.
  TScrollBar* v = win->StandardScrollBar(true, true);
  TScrollBar* h = win->StandardScrollBar(false, false);
  auto* pane = win->Add(std::make_unique<TTextPane>(TRect(1, 1, 29, 9), h, v));
  // The pane is 28 wide and 8 high, so there is nothing to scroll sideways and the vertical offset
  // can reach 100 - 8 = 92.
  pane->SetLimit(28, 100);
  pane->Select();
  // The bars lie on the frame itself and leave its corners free; the horizontal one also stays one
  // more cell away at each end.
  EXPECT_EQ(v->GetBounds(), TRect(29, 1, 30, 9));
  EXPECT_EQ(h->GetBounds(), TRect(2, 9, 28, 10));
  // Moving the window hands over ownership but not the views' addresses, so `pane`, `v` and `h`
  // remain usable in the checks below.
  f.app.InsertWindow(std::move(win));
  f.driver.Key(kbDown).Key(kbDown).Key(kbPgDn).Call([&] {
    // Two lines from the arrows and a page of 7, one less than the pane's height, make 9.
    EXPECT_EQ(pane->delta.y, 9);
    EXPECT_EQ(f.driver.Text(1, 2, 7), "line 9 ");
  });
  // The wheel over the text scrolls three lines a step.
  f.driver.Wheel(10, 5, 2).Call([&] { EXPECT_EQ(pane->delta.y, 15); }).Wheel(10, 5, -1).Call([&] {
    EXPECT_EQ(pane->delta.y, 12);
  });
  // No quit key is queued; the loop has to end when the scripted input is used up.
  f.app.Run();
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

class TWideList : public TListViewer {
 public:
  using TListViewer::TListViewer;
  // A text shorter than maxLen is returned whole. A negative maxLen would become a huge size and
  // also return the whole text.
  std::string GetText(int item, int maxLen) const override {
    std::string t = "row" + std::to_string(item) + "-abcdefghijklmnopqrstuvwxyz";
    return t.substr(0, static_cast<std::size_t>(maxLen));
  }
};

TEST(ListViewer, HorizontalBarShiftsAOneColumnList) {
  TScrollBar h(TRect(0, 5, 10, 6));
  TWideList list(TRect(0, 0, 10, 5), 1, &h, nullptr);
  list.SetRange(3);
  h.SetParams(0, 0, 20, 5, 1);
  // Draws the list anew on each call, so a second call shows the effect of a change to the bar.
  auto row0 = [&] {
    TScreenBuffer img = RenderView(list);
    std::string s;
    for (int x = 0; x < 10; ++x) s.push_back(static_cast<char>(img.At(x, 0).ch));
    return s;
  };
  EXPECT_EQ(row0(), " row0-abcd");
  h.SetValue(5);
  // The shift of 5 drops "row0-", and the blank first column does not move. Filling the 9
  // remaining cells takes characters 5 to 13, so the list must ask GetText for at least 14.
  EXPECT_EQ(row0(), " abcdefghi");
}

}  // namespace
}  // namespace toolkit
