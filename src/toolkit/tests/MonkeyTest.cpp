// Random keys and mouse events against an application with menus, windows,
// a modal dialog and every kind of control: nothing may crash, hang or leave
// the views inconsistent (run under the sanitizers in CI).

#include <gtest/gtest.h>

#include <random>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"
#include "toolkit/Menus.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

enum : TCommand { cmOpenDialog = 300, cmOpenWindow = 301 };

class TMonkeyApp : public TApplication {
 public:
  explicit TMonkeyApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
  std::unique_ptr<TMenuBar> InitMenuBar(const TRect& r) override {
    auto a = std::make_unique<TMenu>();
    a->Item("~D~ialog", "[F2]", kbF2, cmOpenDialog).Separator().Item("~W~indow", "[F4]", kbF4, cmOpenWindow);
    auto b = std::make_unique<TMenu>();
    b->Item("~Z~oom", "", kbAltF5, cmZoom).Item("~N~ext", "", kbF6, cmNext).Item("~C~lose", "", kbAltF3, cmClose);
    auto bar = std::make_unique<TMenu>();
    bar->SubMenu("~F~ile", std::move(a)).SubMenu("~W~in", std::move(b));
    return std::make_unique<TMenuBar>(r, std::move(bar));
  }
  std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r) override {
    // The range 0 to 0xFFFF keeps these keys working whatever context the open dialog or window
    // has.
    TStatusDef d{0, 0xFFFF, {{"~F2~ Dialog", kbF2, cmOpenDialog}, {"", kbCtrlF5, cmResize}, {"", kbF10, cmMenu}}};
    return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{std::move(d)});
  }
  void HandleEvent(TEvent& e) override {
    // The base class goes first; only commands that it leaves uncleared are looked at below.
    TApplication::HandleEvent(e);
    if (e.what != evCommand) return;
    // ExecuteDialog runs its own modal loop inside this handler, and the Nested button can issue
    // the same command again from there. The limit stops that recursion at two dialogs; a third
    // request is ignored.
    if (e.message.command == cmOpenDialog && depth_ < 2) {
      ClearEvent(e);
      ++depth_;
      auto d = std::make_unique<TDialog>(TRect(0, 0, 50, 15), "Monkey");
      d->options |= ofCentered;
      auto* in = d->Add(std::make_unique<TInputLine>(TRect(3, 2, 30, 3), 20));
      d->Add(std::make_unique<THistory>(TRect(30, 2, 33, 3), in, 1));
      auto* bar = d->Add(std::make_unique<TScrollBar>(TRect(40, 4, 41, 9)));
      auto* list = d->Add(std::make_unique<TListBox>(TRect(3, 4, 40, 9), 2, bar));
      std::vector<std::string> items;
      // The list shows two columns of five rows, so 40 entries are enough to make it scroll.
      for (int i = 0; i < 40; ++i) items.push_back("entry " + std::to_string(i));
      list->NewList(items);
      d->Add(std::make_unique<TButton>(TRect(3, 11, 13, 13), "O~K~", cmOK, bfDefault));
      d->Add(std::make_unique<TButton>(TRect(15, 11, 27, 13), "~N~ested", cmOpenDialog, bfNormal));
      d->Add(std::make_unique<TButton>(TRect(29, 11, 41, 13), "Cancel", cmCancel, bfNormal));
      TDataRecord data;
      // Ownership passes to ExecuteDialog, so d and the raw pointers to its controls must not be
      // used after this call.
      ExecuteDialog(std::move(d), &data);
      --depth_;
    } else if (e.message.command == cmOpenWindow) {
      ClearEvent(e);
      // Past six windows the command is swallowed, since it has already been cleared. The size
      // gives n from 1 to 6, which sets place and number; numbers can repeat: after closing 2 of
      // 1, 2, 3 the next window is 3 again.
      if (desktop->Windows().size() < 6) {
        int n = static_cast<int>(desktop->Windows().size()) + 1;
        auto w = std::make_unique<TWindow>(TRect(n * 3, n, n * 3 + 30, n + 10), "W", n);
        w->StandardScrollBar(true, true);
        w->Add(std::make_unique<TStaticText>(TRect(1, 1, 20, 3), "some text that wraps around"));
        InsertWindow(std::move(w));
      }
    }
  }

 private:
  int depth_ = 0;
};

TEST(Monkey, RandomInputNeverBreaksTheViews) {
  const TKeyCode keys[] = {kbEnter, kbEsc, kbTab, kbShiftTab, kbUp, kbDown, kbLeft, kbRight, kbHome, kbEnd,
                           kbPgUp, kbPgDn, kbBack, kbDel, kbIns, kbF2, kbF4, kbF6, kbF10, kbAltF5, kbAltF3,
                           kbCtrlF5, kbAltF, kbAltW, kbAlt1, kbAlt2, kbAltN, kbAltK, kbCtrlY, kbCtrlPgDn, 'a', 'z',
                           ' ', '1', 'n', 'k', 0x84};
  // Fixed seeds, named in the trace, let a failing script be run again.
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    THeadlessDriver d(80, 25);
    TScreenFixture::Reset(d);
    TMonkeyApp app(d);
    std::mt19937 rng(seed);
    // Returns 0 to n - 1; n must be positive, as it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 1500; ++i) {
      // Out of ten values 0-5 give a key, 6-7 a click, 8 a drag and 9 a turn of the wheel.
      int kind = pick(10);
      int x = pick(80);
      int y = pick(25);
      // With 0 to 2 ticks of delay some events arrive together and others find the loop waiting.
      unsigned after = static_cast<unsigned>(pick(3));
      if (kind < 6) {
        // About a quarter of the keys carry Shift.
        d.Key(keys[pick(static_cast<int>(std::size(keys)))], after, pick(4) == 0 ? kfLeftShift : 0);
      } else if (kind < 8) {
        d.Click(x, y, after);
      } else if (kind == 8) {
        d.MouseDown(x, y, after).MouseMove(pick(80), pick(25), 1).MouseUp(pick(80), pick(25), 2);
      } else {
        d.Wheel(x, y, pick(2) == 0 ? -1 : 1, after);
      }
    }
    TCommand end = app.Run();
    // The keys include no Alt+X, so the usual end is that the script runs out.
    EXPECT_TRUE(end == cmInputEnded || end == cmQuit);
    // The desktop's current view is one of its children, and only the front
    // window is active.
    TView* cur = app.desktop->Current();
    // With every window closed there may be no current view, and then there is nothing to check.
    if (cur != nullptr) {
      EXPECT_TRUE(app.desktop->Contains(cur));
    }
    int active = 0;
    for (TWindow* w : app.desktop->Windows()) active += w->GetState(sfActive) ? 1 : 0;
    // Zero is allowed for the same reason.
    EXPECT_LE(active, 1);
    EXPECT_EQ(d.Screen().Width(), 80);
    EXPECT_EQ(d.Screen().Height(), 25);
  }
}

}  // namespace
}  // namespace toolkit
