/*
 * Checks the calendar's date arithmetic, page layout, key and mouse mapping and paging as plain
 * function calls, without a screen. Most tests walk a table of cases and print the failing case's
 * input, since EXPECT_EQ lets the loop go on. The layout tests read a TMonthLayout through Rows
 * and TodayCells, and take their expected pages from the table that the calendar's screen tests
 * use as well.
 */
#include "tools/Calendar.h"
#include "MonthPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tools::TCalendarAction;
using tools::TCalendarRole;
using tools::TDate;
using tools::TYearMonth;

// Weekdays count from 0 for Sunday to 6 for Saturday. The century rule holds here: 1 February and
// 1 March 1900 both fall on a Thursday, which needs a February of 28 days.
TEST(WeekdayOf, KnownDates) {
  struct Case {
    int day, month, year, weekday;
  };
  const Case cases[] = {
      {1, 1, 2024, 1},    // Monday
      {1, 1, 2022, 6},    // Saturday
      {1, 12, 2024, 0},   // Sunday
      {1, 9, 2024, 0},
      {1, 3, 2024, 5},    // Friday
      {29, 2, 2024, 4},
      {1, 3, 2000, 3},    // the sum before the final correction is negative
      {1, 1, 2000, 6},
      {31, 12, 1999, 5},
      {1, 2, 1900, 4},
      {1, 3, 1900, 4},
      {1, 2, 2100, 1},
      {15, 10, 1582, 5},
      {4, 7, 1776, 4},
      {1, 1, 1, 1},       // the year before lies at 0
      {31, 12, 9999, 5},
      {22, 12, 2026, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::WeekdayOf(c.day, c.month, c.year), c.weekday) << c.day << "." << c.month << "." << c.year;
  }
}

TEST(WeekdayOf, DaysOutsideTheMonthContinueTheWeek) {
  // 0 January 2024 is 31 December 2023 (a Sunday), 32 January is 1 February.
  EXPECT_EQ(tools::WeekdayOf(0, 1, 2024), 0);
  // 32 January lies 31 days after Monday the 1st; 31 leaves 3 when divided by 7, so the result is
  // 1 + 3 = 4, a Thursday.
  EXPECT_EQ(tools::WeekdayOf(32, 1, 2024), 4);
  EXPECT_EQ(tools::WeekdayOf(-5, 1, 2022), 0);  // 26 December 2021
}

// The number is the day plus the lengths of the months before it, with no check of the day's
// range. 1 March 2023 gives 31 + 28 + 1 = 60, and day 37 of December 2024 gives 335 + 37 = 372.
TEST(DayNumberInYear, TableAndLeapRule) {
  struct Case {
    int day, month, year, number;
  };
  const Case cases[] = {
      {1, 1, 2023, 1},
      {31, 1, 2023, 31},
      {1, 2, 2023, 32},
      {28, 2, 2023, 59},
      {1, 3, 2023, 60},
      {29, 2, 2024, 60},
      {1, 3, 2024, 61},
      {1, 3, 1900, 61},    // no century rule
      {1, 3, 2100, 61},
      {31, 12, 2023, 365},
      {31, 12, 2024, 366},
      {1, 2, 2024, 32},    // February itself is not shifted
      {0, 1, 2024, 0},     // before the month's start
      {-5, 1, 2022, -5},
      {32, 1, 2023, 32},   // beyond the month's end
      {37, 12, 2024, 372},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::DayNumberInYear(c.day, c.month, c.year), c.number) << c.day << "." << c.month << "." << c.year;
  }
}

// Every fourth year has 29 days in February, 1900 and 2100 included, in step with DayNumberInYear
// but unlike WeekdayOf. Months 0 and 13 give 0 days.
TEST(DaysInMonth, FebruaryFollowsTheFourYearRule) {
  struct Case {
    int month, year, days;
  };
  const Case cases[] = {
      {2, 2024, 29}, {2, 2023, 28}, {2, 1900, 29}, {2, 2100, 29}, {2, 2000, 29},
      {1, 2023, 31}, {4, 2023, 30}, {9, 2024, 30}, {12, 2024, 31}, {0, 2024, 0}, {13, 2024, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// The fixed width leaves at least one blank even after "September", the longest name. A month
// number of 13 gives ten blanks, so the width holds there too.
TEST(MonthName, PaddedToTenColumns) {
  EXPECT_EQ(tools::MonthName(1), "January   ");
  EXPECT_EQ(tools::MonthName(9), "September ");
  EXPECT_EQ(tools::MonthName(12), "December  ");
  EXPECT_EQ(tools::MonthName(13), "          ");
}

// The rows of a drawn page as text.
std::vector<std::string> Rows(const tools::TMonthLayout& page) {
  std::vector<std::string> rows;
  for (int y = 0; y < tools::TMonthLayout::kHeight; ++y) rows.push_back(page.RowText(y));
  return rows;
}

// This day lies outside January 2024, so the role test below can expect Normal in the day columns
// without an exception for today.
const TDate kElsewhere{1990, 6, 15};

TEST(LayoutMonth, Pages) {
  for (const auto& c : tools::testing::ExpectedPages()) {
    const auto page = tools::LayoutMonth(c.shown, kElsewhere);
    // The day numbers and the drawn text are compared separately, which tells a wrong date
    // calculation from a wrong drawing.
    EXPECT_EQ(page.days, c.days) << c.shown.year << "/" << c.shown.month;
    EXPECT_EQ(Rows(page), c.rows) << c.shown.year << "/" << c.shown.month;
  }
}

TEST(LayoutMonth, RolesOfHeadingWeekNumbersAndDays) {
  const auto page = tools::LayoutMonth({2024, 1}, kElsewhere);
  for (int x = 0; x < tools::TMonthLayout::kWidth; ++x) {
    EXPECT_EQ(page.cells[0][static_cast<std::size_t>(x)].role, TCalendarRole::Normal) << x;
    EXPECT_EQ(page.cells[1][static_cast<std::size_t>(x)].role, TCalendarRole::Heading) << x;
  }
  // From row 2 on, columns 0 to 21 belong to the days and the last four to the week numbers, which
  // share the role of the weekday row above.
  for (std::size_t y = 2; y < 8; ++y) {
    for (std::size_t x = 0; x < 22; ++x) EXPECT_EQ(page.cells[y][x].role, TCalendarRole::Normal) << x << "," << y;
    for (std::size_t x = 22; x < 26; ++x) EXPECT_EQ(page.cells[y][x].role, TCalendarRole::Heading) << x << "," << y;
  }
}

// Cells marked as today, as (x, y) pairs.
std::vector<std::pair<int, int>> TodayCells(const tools::TMonthLayout& page) {
  std::vector<std::pair<int, int>> out;
  // Rows form the outer loop, so the pairs come out row by row and from left to right. The
  // expected lists must keep that order, because comparing vectors depends on it.
  for (int y = 0; y < tools::TMonthLayout::kHeight; ++y)
    for (int x = 0; x < tools::TMonthLayout::kWidth; ++x)
      if (page.cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].role == TCalendarRole::Today) out.emplace_back(x, y);
  return out;
}

// A day's two cells start at column 3 * weekday + 1, and the weeks start at row 2. 17 January 2024
// is a Wednesday (3) in the third week, hence columns 10 and 11 of row 4. The year, month and day
// must all fit for a mark to appear.
TEST(LayoutMonth, TodayIsMarkedOnlyInItsOwnMonth) {
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    TYearMonth shown;
    TDate today;
    Cells marked;
  };
  const Case cases[] = {
      {{2024, 1}, {2024, 1, 17}, {{10, 4}, {11, 4}}},  // Wednesday of the third week
      {{2024, 1}, {2024, 1, 1}, {{4, 2}, {5, 2}}},     // one digit: the number's two cells
      {{2024, 3}, {2024, 3, 31}, {{1, 7}, {2, 7}}},    // the sixth row
      {{2024, 1}, {2023, 1, 17}, {}},                  // same month, other year
      {{2024, 2}, {2024, 1, 17}, {}},                  // same year, other month
      {{2024, 2}, {2024, 3, 1}, {}},                   // next month's first day is not drawn
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TodayCells(tools::LayoutMonth(c.shown, c.today)), c.marked)
        << c.shown.year << "/" << c.shown.month << " today " << c.today.day;
  }
}

// A key code holds the character in its low byte and the scan code in its high byte. 0x4E2B
// therefore counts as "+" through its low byte 0x2B, while 0x2B00 has no character and does
// nothing.
TEST(CalendarKeys, KeysAndTheirActions) {
  struct Case {
    std::uint16_t key;
    TCalendarAction action;
  };
  const Case cases[] = {
      {'+', TCalendarAction::NextMonth},   {0x4E2B, TCalendarAction::NextMonth},  // keypad plus
      {'-', TCalendarAction::PrevMonth},   {0x5000, TCalendarAction::NextMonth},  // Down
      {0x4800, TCalendarAction::PrevMonth}, {0x4700, TCalendarAction::ThisMonth},
      {0x4900, TCalendarAction::PrevYear},  {0x5100, TCalendarAction::NextYear},
      {0x4F00, TCalendarAction::None},      {'a', TCalendarAction::None},
      {0x000D, TCalendarAction::None},      {0x4B00, TCalendarAction::None},
      {0x2B00, TCalendarAction::None},  // an extended code is not a "+"
  };
  for (const auto& c : cases) EXPECT_EQ(tools::CalendarKeyAction(c.key), c.action) << std::hex << c.key;
}

TEST(CalendarMarks, OnlyTheFourMarksOfRowZero) {
  for (int y = 0; y < 8; ++y) {
    // The columns run from -1 to 26, one beyond each edge of the 26-column page, so positions
    // outside it must give None as well. The cells between the marks, such as column 18, do
    // nothing either.
    for (int x = -1; x <= 26; ++x) {
      TCalendarAction expected = TCalendarAction::None;
      if (y == 0 && x == 17) expected = TCalendarAction::NextMonth;
      if (y == 0 && x == 19) expected = TCalendarAction::PrevMonth;
      if (y == 0 && x == 21) expected = TCalendarAction::NextYear;
      if (y == 0 && x == 23) expected = TCalendarAction::PrevYear;
      EXPECT_EQ(tools::CalendarMarkAt(x, y), expected) << x << "," << y;
    }
  }
}

// A step that would leave the years 1 to 9999 returns the month unchanged instead of moving to the
// nearest edge: May of year 1 stays May after PrevYear. Inside the range, a month step carries
// into the next or previous year.
TEST(CalendarPaging, StepsAcrossYearsAndStopsAtTheEdges) {
  // Of the cases below, ThisMonth is the one whose result comes from this date, whatever month was
  // shown before.
  const TDate today{2026, 12, 22};
  struct Case {
    TYearMonth from;
    TCalendarAction action;
    TYearMonth to;
  };
  const Case cases[] = {
      {{2000, 1}, TCalendarAction::PrevMonth, {1999, 12}},
      {{1999, 12}, TCalendarAction::NextMonth, {2000, 1}},
      {{2024, 6}, TCalendarAction::NextMonth, {2024, 7}},
      {{2024, 6}, TCalendarAction::PrevMonth, {2024, 5}},
      {{2024, 3}, TCalendarAction::NextYear, {2025, 3}},
      {{2024, 3}, TCalendarAction::PrevYear, {2023, 3}},
      {{1803, 4}, TCalendarAction::ThisMonth, {2026, 12}},
      {{2024, 3}, TCalendarAction::None, {2024, 3}},
      {{1, 1}, TCalendarAction::PrevMonth, {1, 1}},
      {{1, 5}, TCalendarAction::PrevYear, {1, 5}},
      {{9999, 12}, TCalendarAction::NextMonth, {9999, 12}},
      {{9999, 5}, TCalendarAction::NextYear, {9999, 5}},
      {{9999, 11}, TCalendarAction::NextMonth, {9999, 12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::ApplyCalendarAction(c.from, c.action, today), c.to)
        << c.from.year << "/" << c.from.month << " action " << static_cast<int>(c.action);
  }
}

}  // namespace
