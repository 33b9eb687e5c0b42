// With the program's tuning every mouse-tracking loop pauses on each turn,
// and scroll bars drain typed-ahead keys: a burst of events costs the time
// of the pauses instead of running flat out.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace ui {
namespace {

using namespace toolkit;

struct TScene {
  TWindow* window = nullptr;
  TListBox* list = nullptr;
  TScrollBar* bar = nullptr;
  TInputLine* line = nullptr;
  TButton* button = nullptr;
};

// A window at screen (10, 3)-(60, 18) with a list, a scroll bar, an input
// line and a button.
TScene Build(TApplication& app) {
  TScene s;
  auto w = std::make_unique<TWindow>(TRect(10, 2, 60, 17), "Loops", 1);
  s.bar = w->Add(std::make_unique<TScrollBar>(TRect(30, 1, 31, 10)));
  s.bar->SetParams(0, 0, 50, 5, 1);
  s.list = w->Add(std::make_unique<TListBox>(TRect(2, 1, 20, 8), 1, nullptr));
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("i" + std::to_string(i));
  s.list->NewList(items);
  s.line = w->Add(std::make_unique<TInputLine>(TRect(2, 10, 20, 11), 40));
  s.line->SetText("some text to select");
  s.button = w->Add(std::make_unique<TButton>(TRect(2, 12, 14, 14), "~P~ush", 300, bfNormal));
  s.window = app.InsertWindow(std::move(w));
  return s;
}

TEST(LoopYield, EveryTrackingLoopPausesOnEachTurn) {
  struct TCase {
    const char* name;
    TPoint press;  // screen
    unsigned ticksPerTurn;
  };
  const TCase cases[] = {
      {"window drag", {30, 3}, kWindowDragTicks},
      {"window resize", {59, 17}, kWindowDragTicks},
      {"list viewer", {15, 5}, kListViewerTicks},
      {"scroll bar indicator", {40, 5}, kScrollBarTicks},
      {"input line selection", {15, 13}, kInputSelectTicks},
      {"button held", {15, 15}, kButtonHoldTicks},
  };
  constexpr int kMoves = 6;
  for (const TCase& c : cases) {
    for (bool tuned : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (tuned ? " tuned" : " plain"));
      TScreenFixture f;
      if (tuned) InstallToolkitBehaviour();
      TScene s = Build(f.app);
      if (c.press == TPoint{15, 13}) s.line->Select();
      if (c.press == TPoint{40, 5}) s.bar->SetValue(0);
      // The press and a burst of moves all at once, the release last.
      f.driver.MouseDown(c.press.x, c.press.y);
      for (int i = 1; i <= kMoves; ++i) f.driver.MouseMove(c.press.x + (i % 2), c.press.y);
      f.driver.MouseUp(c.press.x, c.press.y);
      std::uint64_t start = f.driver.Now();
      f.app.Run();
      std::uint64_t spent = f.driver.Now() - start;
      if (tuned) {
        EXPECT_GE(spent, static_cast<std::uint64_t>(kMoves) * c.ticksPerTurn);
      } else {
        EXPECT_EQ(spent, 0u);
      }
    }
  }
}

TEST(LoopYield, ScrollBarsDrainTypedAheadKeys) {
  for (bool tuned : {true, false}) {
    TScreenFixture f;
    if (tuned) InstallToolkitBehaviour();
    auto w = std::make_unique<TWindow>(TRect(10, 2, 60, 17), "Bar", 1);
    TScrollBar* bar = w->StandardScrollBar(true, true);
    bar->SetParams(0, 0, 50, 5, 1);
    f.app.InsertWindow(std::move(w));
    f.driver.Key(kbDown).Key(kbDown).Key(kbDown).Key(kbDown);
    f.app.Run();
    EXPECT_EQ(bar->value, tuned ? 1 : 4);
  }
}

}  // namespace
}  // namespace ui
