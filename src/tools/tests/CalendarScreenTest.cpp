// Screen tests of the calendar window through the headless driver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MonthPages.h"
#include "ToolScreen.h"
#include "toolkit/Window.h"
#include "tools/CalendarPanel.h"

namespace {

using namespace toolkit;
using tools::TCalendarPanel;
using tools::TDate;
using tools::TYearMonth;
using tools::testing::TToolScreen;

// The panel stands at desktop (48,9)-(76,19); the desktop starts on screen
// row 1, so the page's cells start at screen (49,11).
constexpr int kPageX = 49;
constexpr int kPageY = 11;

struct TCalendarScreen : TToolScreen {
  TCalendarPanel* panel = nullptr;
  explicit TCalendarScreen(const TDate& today, bool mono = false) : TToolScreen(mono) {
    panel = app.desktop->Add(std::make_unique<TCalendarPanel>(today));
  }
  std::string PageRow(int y) const { return driver.Text(kPageX, kPageY + y, 26); }
  std::vector<std::string> PageRows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) rows.push_back(PageRow(y));
    return rows;
  }
  std::string Heading() const { return PageRow(0).substr(1, 14); }
  // Screen cells of the page in the attribute `attr`.
  std::vector<std::pair<int, int>> CellsIn(std::uint8_t attr) const {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 26; ++x)
        if (driver.Attr(kPageX + x, kPageY + y) == attr) out.emplace_back(x, y);
    return out;
  }
};

// Blue window palette: normal text, scroll-bar page, selected text.
constexpr std::uint8_t kNormal = 0x1E;
constexpr std::uint8_t kHeading = 0x31;
constexpr std::uint8_t kToday = 0x71 | 0x80;

TEST(CalendarScreen, WindowPlacementFrameAndTitle) {
  TCalendarScreen s({2024, 1, 17});
  s.Show();
  EXPECT_EQ(s.panel->GetBounds(), TRect(48, 9, 76, 19));
  EXPECT_EQ(s.panel->page->GetBounds(), TRect(1, 1, 27, 9));
  EXPECT_EQ(s.panel->number, wnNoNumber);
  EXPECT_EQ(s.panel->flags, wfMove);  // no close icon, no resize, no zoom
  EXPECT_EQ(s.panel->growMode, 0);
  const std::string top = s.driver.Text(48, 10, 28);
  EXPECT_NE(top.find(" Calendar "), std::string::npos) << top;
  // The frame's corners enclose the page; nothing is drawn outside.
  EXPECT_EQ(s.driver.Char(48, 10), 0xC9);  // double-line corner of the active window
  EXPECT_EQ(s.driver.Char(75, 19), 0xBC);
  EXPECT_NE(s.driver.Char(47, 12), 0xBA);
}

TEST(CalendarScreen, DrawnMonths) {
  for (const auto& expected : tools::testing::ExpectedPages()) {
    TCalendarScreen s({expected.shown.year, expected.shown.month, 1});
    s.Show();
    EXPECT_EQ(s.PageRows(), expected.rows) << expected.shown.year << "/" << expected.shown.month;
  }
}

TEST(CalendarScreen, Colours) {
  TCalendarScreen s({2024, 1, 17});
  s.Show();
  for (int x = 0; x < 26; ++x) {
    EXPECT_EQ(s.driver.Attr(kPageX + x, kPageY), kNormal) << x;
    EXPECT_EQ(s.driver.Attr(kPageX + x, kPageY + 1), kHeading) << x;
  }
  for (int y = 2; y < 8; ++y) {
    for (int x = 22; x < 26; ++x) EXPECT_EQ(s.driver.Attr(kPageX + x, kPageY + y), kHeading) << x << "," << y;
    EXPECT_EQ(s.driver.Attr(kPageX + 1, kPageY + y), kNormal) << y;
  }
  // 17 January 2024 is the Wednesday of the third week: columns 10 and 11.
  EXPECT_EQ(s.CellsIn(kToday), (std::vector<std::pair<int, int>>{{10, 4}, {11, 4}}));
}

TEST(CalendarScreen, MonochromeTodayStillStandsOut) {
  TCalendarScreen s({2024, 1, 17}, true);
  s.Show();
  EXPECT_EQ(s.driver.Attr(kPageX + 10, kPageY + 4), 0x70 | 0x80);
  EXPECT_EQ(s.driver.Attr(kPageX + 13, kPageY + 4), 0x07);
}

TEST(CalendarScreen, TodayIsMarkedOnlyInItsOwnMonth) {
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    std::vector<TKeyCode> keys;
    std::string heading;
    Cells marked;
  };
  const Cells kMarked{{10, 4}, {11, 4}};
  const Case cases[] = {
      {{}, "January   2024", kMarked},
      {{kbPgDn}, "January   2025", {}},          // same month, next year
      {{kbPgUp}, "January   2023", {}},
      {{'+'}, "February  2024", {}},             // same year, next month
      {{'+', '-'}, "January   2024", kMarked},   // back again
      {{kbPgDn, '+', kbHome}, "January   2024", kMarked},
  };
  for (const auto& c : cases) {
    TCalendarScreen s({2024, 1, 17});
    for (TKeyCode k : c.keys) s.driver.Key(k);
    s.Run();
    EXPECT_EQ(s.Heading(), c.heading);
    EXPECT_EQ(s.CellsIn(kToday), c.marked) << c.heading;
  }
}

TEST(CalendarScreen, Keys) {
  struct Case {
    TDate today;
    std::vector<TKeyCode> keys;
    std::string heading;
  };
  const Case cases[] = {
      {{2000, 1, 10}, {kbUp}, "December  1999"},
      {{2000, 1, 10}, {'-'}, "December  1999"},
      {{1999, 12, 10}, {kbDown}, "January   2000"},
      {{1999, 12, 10}, {'+'}, "January   2000"},
      {{2024, 3, 5}, {kbPgDn}, "March     2025"},
      {{2024, 3, 5}, {kbPgUp}, "March     2023"},
      {{2024, 3, 5}, {kbPgDn, kbPgDn, kbDown, kbDown, kbDown, kbHome}, "March     2024"},
      {{2024, 3, 5}, {kbPgUp, '-', kbHome}, "March     2024"},
      {{2024, 3, 5}, {kbLeft, kbRight, kbEnd, 'x', kbEnter}, "March     2024"},  // not paging keys
      {{2024, 3, 5}, {'+', '+', '+', '+', '+', '+', '+', '+', '+', '+'}, "January   2025"},
  };
  for (const auto& c : cases) {
    TCalendarScreen s(c.today);
    for (TKeyCode k : c.keys) s.driver.Key(k);
    s.Run();
    EXPECT_EQ(s.Heading(), c.heading);
    EXPECT_EQ(s.panel->page->Shown().year, std::stoi(c.heading.substr(10)));
  }
}

TEST(CalendarScreen, KeysStayWithTheEventForLaterViews) {
  TCalendarScreen s({2024, 3, 5});
  s.driver.Key('+').Key(kbPgDn).Key(kbHome).Key('x');
  s.Run();
  EXPECT_EQ(s.app.unhandledKeys, (std::vector<TKeyCode>{'+', kbPgDn, kbHome, 'x'}));
}

TEST(CalendarScreen, MouseMarksAndTheirPause) {
  struct Case {
    int column;
    std::string heading;
  };
  const Case cases[] = {
      {17, "April     2024"},  // next month
      {19, "February  2024"},  // previous month
      {21, "March     2025"},  // next year
      {23, "March     2023"},  // previous year
      {18, "March     2024"},  // between the marks: nothing
      {16, "March     2024"},
      {24, "March     2024"},
  };
  for (const auto& c : cases) {
    TCalendarScreen s({2024, 3, 5});
    s.driver.Click(kPageX + c.column, kPageY);
    s.Run();
    EXPECT_EQ(s.Heading(), c.heading) << "column " << c.column;
    // Every click pauses, whether it hit a mark or not.
    EXPECT_GE(s.driver.Now(), tools::TMonthPage::kMousePauseTicks) << "column " << c.column;
  }
}

TEST(CalendarScreen, ClicksOutsideTheHeadingChangeNothing) {
  TCalendarScreen s({2024, 3, 5});
  s.driver.Click(kPageX + 17, kPageY + 1).Click(kPageX + 19, kPageY + 5).Click(kPageX + 21, kPageY + 7);
  s.Run();
  EXPECT_EQ(s.Heading(), "March     2024");
  EXPECT_GE(s.driver.Now(), 3 * tools::TMonthPage::kMousePauseTicks);
}

TEST(CalendarScreen, HeldButtonRepeatsPacedAndRedrawsEachStep) {
  TCalendarScreen s({2024, 1, 5});
  std::vector<std::string> seen;
  // Looks at the screen while the button is still held, during the pauses.
  s.driver.MouseDown(kPageX + 17, kPageY)
      .Call([&] { seen.push_back(s.Heading()); }, 10)
      .Call([&] { seen.push_back(s.Heading()); }, 30)
      .MouseUp(kPageX + 17, kPageY, 60);
  s.Run();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "February  2024");  // the first step is on the screen at once
  EXPECT_NE(seen[1], seen[0]);           // the held button went on
  const int steps = s.panel->page->Shown().month - 1;
  EXPECT_GE(steps, 2);
  // No step without its pause: the steps fit into the time the button was held.
  EXPECT_LE(static_cast<std::uint64_t>(steps - 1) * tools::TMonthPage::kMousePauseTicks, 100u);
  EXPECT_GE(s.driver.Now(), static_cast<std::uint64_t>(steps) * tools::TMonthPage::kMousePauseTicks);
}

TEST(CalendarScreen, ShownMonthStaysWhileTheWindowExists) {
  TCalendarScreen s({2024, 3, 5});
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Other", 1));
  s.panel->Select();
  s.driver.Key(kbPgDn).Call([&] { other->Select(); }).Key(kbPgUp).Call([&] { s.panel->Select(); });
  s.Run();
  // PgUp went to the other window; the calendar kept its year.
  EXPECT_EQ(s.Heading(), "March     2025");
}

}  // namespace
