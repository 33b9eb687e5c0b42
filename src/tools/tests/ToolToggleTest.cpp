// The toggles of the calendar and the character table on a headless desktop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ToolScreen.h"
#include "toolkit/Memory.h"
#include "toolkit/Window.h"
#include "tools/ToolToggle.h"

namespace {

using namespace toolkit;
using tools::TToggleResult;
using tools::testing::TToolScreen;

// Drives ToggleToolWindow with a calendar fixed at January 2024 and a notice that only counts, so
// that the low-memory path needs no scripted key. `calendar` is the handle the toggle sets on
// opening and clears on closing; the desktop holds the window itself.
struct TToggleScreen : TToolScreen {
  TWindow* calendar = nullptr;
  int notices = 0;
  TToggleResult Toggle() {
    return tools::ToggleToolWindow(
        *app.desktop, calendar, [] { return std::make_unique<tools::TCalendarPanel>(tools::TDate{2024, 1, 17}); },
        [this] { ++notices; });
  }
  // Flushes first, so that the driver is searched after the latest change has been painted.
  bool Shows(std::string_view text) {
    Show();
    return driver.Contains(text);
  }
};

// Takes one handle through null, open, null and open again. The title check before the first
// toggle shows that the later match comes from the window and not from the bare desktop.
TEST(ToolToggle, FirstCommandOpensSecondWhileActiveCloses) {
  TToggleScreen s;
  EXPECT_FALSE(s.Shows(" Calendar "));
  ASSERT_EQ(s.Toggle(), TToggleResult::Opened);
  ASSERT_NE(s.calendar, nullptr);
  EXPECT_TRUE(s.app.desktop->Contains(s.calendar));
  EXPECT_EQ(s.app.desktop->Current(), s.calendar);
  EXPECT_TRUE(s.Shows(" Calendar "));
  EXPECT_TRUE(s.Shows(" January   2024"));

  EXPECT_EQ(s.Toggle(), TToggleResult::Closed);
  EXPECT_EQ(s.calendar, nullptr);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  EXPECT_FALSE(s.Shows(" Calendar "));

  // And opens again, afresh.
  EXPECT_EQ(s.Toggle(), TToggleResult::Opened);
  EXPECT_TRUE(s.Shows(" Calendar "));
  EXPECT_EQ(s.notices, 0);
}

// The result depends on which window is current, not just on whether the tool is open. Adding the
// second window makes it current, so the same command first selects the calendar and only the next
// one closes it.
TEST(ToolToggle, WhileAnotherWindowIsActiveItOnlySelects) {
  TToggleScreen s;
  ASSERT_EQ(s.Toggle(), TToggleResult::Opened);
  TWindow* const opened = s.calendar;
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(40, 8, 70, 16), "Other", 1));
  ASSERT_EQ(s.app.desktop->Current(), other);

  EXPECT_EQ(s.Toggle(), TToggleResult::Selected);
  EXPECT_EQ(s.calendar, opened);  // the same window, with its month
  EXPECT_EQ(s.app.desktop->Current(), opened);
  EXPECT_EQ(s.app.desktop->Windows().front(), opened);  // brought to the front
  EXPECT_EQ(s.app.desktop->Windows().size(), 2u);
  EXPECT_TRUE(s.Shows(" Calendar "));

  EXPECT_EQ(s.Toggle(), TToggleResult::Closed);
  EXPECT_EQ(s.calendar, nullptr);
  EXPECT_EQ(s.app.desktop->Windows().size(), 1u);
  EXPECT_EQ(s.app.desktop->Current(), other);
}

TEST(ToolToggle, LowMemoryOpensNothing) {
  TToggleScreen s;
  // Half the reserve is too little, so the toggle refuses, calls the notice once and leaves the
  // handle null.
  SimulateAvailableMemory(kLowMemoryReserve / 2);
  EXPECT_EQ(s.Toggle(), TToggleResult::OutOfMemory);
  EXPECT_EQ(s.notices, 1);
  EXPECT_EQ(s.calendar, nullptr);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  SimulateAvailableMemory(std::nullopt);
  EXPECT_EQ(s.Toggle(), TToggleResult::Opened);
  EXPECT_EQ(s.notices, 1);
}

TEST(ToolToggle, LowMemoryShowsTheMessageBox) {
  TToolScreen s;
  tools::TCharTableWindow* table = nullptr;
  bool seen = false;
  // The script is queued before the toggle because the message box runs modally inside
  // ToggleCharTable. The callback looks at the box while it is up, then Enter presses its default
  // button. `seen` proves that the callback ran; otherwise its checks could be skipped silently.
  s.driver.Call([&] {
    seen = true;
    EXPECT_TRUE(s.driver.Contains("out of memory"));
    EXPECT_TRUE(s.driver.Contains(" Sorry "));
    EXPECT_TRUE(s.driver.Contains("OK"));
  }).Key(kbEnter);
  SimulateAvailableMemory(1000);
  EXPECT_EQ(tools::ToggleCharTable(*s.app.desktop, table), TToggleResult::OutOfMemory);
  SimulateAvailableMemory(std::nullopt);
  EXPECT_TRUE(seen);
  EXPECT_EQ(table, nullptr);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  // Repaints, so that the check sees the desktop after the box has gone.
  s.Show();
  EXPECT_FALSE(s.driver.Contains("out of memory"));
}

TEST(ToolToggle, ToolWindowsLoseTheirCloseIcon) {
  TToolScreen s;
  tools::TCalendarPanel* calendar = nullptr;
  tools::TCharTableWindow* table = nullptr;
  ASSERT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar), TToggleResult::Opened);
  ASSERT_EQ(tools::ToggleCharTable(*s.app.desktop, table), TToggleResult::Opened);
  ASSERT_NE(calendar, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(calendar->flags & wfClose, 0);
  EXPECT_EQ(table->flags & wfClose, 0);
  s.Show();
  EXPECT_EQ(s.driver.Text(27, 6, 36).find("[\xFE]"), std::string::npos);
  // The close command leaves them open.
  Message(table, evCommand, cmClose, nullptr);
  EXPECT_TRUE(s.app.desktop->Contains(table));
  EXPECT_EQ(s.app.desktop->Windows().size(), 2u);
}

TEST(ToolToggle, TheTwoToolsToggleIndependently) {
  TToolScreen s;
  tools::TCalendarPanel* calendar = nullptr;
  tools::TCharTableWindow* table = nullptr;
  EXPECT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar), TToggleResult::Opened);
  EXPECT_EQ(tools::ToggleCharTable(*s.app.desktop, table), TToggleResult::Opened);
  // The table is active: the calendar command only selects the calendar.
  EXPECT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar), TToggleResult::Selected);
  // The calendar was selected just above, so the table needs two commands: one to become current,
  // one to close.
  EXPECT_EQ(tools::ToggleCharTable(*s.app.desktop, table), TToggleResult::Selected);
  EXPECT_EQ(tools::ToggleCharTable(*s.app.desktop, table), TToggleResult::Closed);
  EXPECT_EQ(table, nullptr);
  ASSERT_EQ(s.app.desktop->Windows().size(), 1u);
  EXPECT_EQ(s.app.desktop->Windows().front(), calendar);
  // The calendar is active again now that the table is gone.
  EXPECT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar), TToggleResult::Closed);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
}

TEST(ToolToggle, NewCalendarTakesTodayFromItsSource) {
  TToolScreen s;
  tools::TCalendarPanel* calendar = nullptr;
  int asked = 0;
  const tools::TTodaySource today = [&] {
    ++asked;
    return tools::TDate{2022, 1, 1};
  };
  ASSERT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar, today), TToggleResult::Opened);
  s.Show();
  EXPECT_EQ(s.driver.Text(50, 11, 14), "January   2022");
  // 1 January 2022, a Saturday, in the first week row, is marked.
  EXPECT_EQ(s.driver.Attr(49 + 19, 13), 0x71 | 0x80);
  // The day takes two cells, columns 68 and 69, and both must have the attribute 0x71 | 0x80, that
  // is 0xF1.
  EXPECT_EQ(s.driver.Attr(49 + 20, 13), 0x71 | 0x80);
  // Selecting the open calendar does not read the date again.
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Other", 1));
  ASSERT_EQ(s.app.desktop->Current(), other);
  EXPECT_EQ(tools::ToggleCalendar(*s.app.desktop, calendar, today), TToggleResult::Selected);
  // Two toggles but one reading: only the opening one asks for the date.
  EXPECT_EQ(asked, 1);
}

// Delete bypasses the toggle, and nothing here clears `calendar`. The toggle has to notice that
// the desktop no longer holds that window and open a new one, instead of selecting or closing
// through the stale pointer.
TEST(ToolToggle, AWindowGoneByOtherMeansIsOpenedAgain) {
  TToggleScreen s;
  ASSERT_EQ(s.Toggle(), TToggleResult::Opened);
  s.app.desktop->Delete(s.calendar);
  EXPECT_EQ(s.Toggle(), TToggleResult::Opened);
  EXPECT_TRUE(s.app.desktop->Contains(s.calendar));
  EXPECT_EQ(s.app.desktop->Windows().size(), 1u);
}

}  // namespace
