#pragma once
// Date arithmetic of the calendar window and the month page as data: the
// 26 x 8 cells that the month view draws, with the colour role of each.
// No screen or event code here, so the rules can be tested alone.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// A calendar date; month 1..12.
struct TDate {
  std::uint16_t year = 1980;
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  friend bool operator==(const TDate&, const TDate&) = default;
};

// The month a calendar page shows.
struct TYearMonth {
  std::uint16_t year = 1980;
  std::uint16_t month = 1;
  friend bool operator==(const TYearMonth&, const TYearMonth&) = default;
};

// The years a page can show: the heading has four columns for the year.
inline constexpr std::uint16_t kFirstCalendarYear = 1;
inline constexpr std::uint16_t kLastCalendarYear = 9999;

// Every year divisible by 4 is a leap year; the century rule is not applied,
// so 1900 and 2100 get a 29 February.
bool IsLeapYear(int year);
// Days of a month (February 29 in a leap year); 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
// The month's name padded with blanks to 10 characters ("January   ");
// ten blanks for a month outside 1..12.
std::string_view MonthName(int month);

// Day of the week, 0 = Sunday .. 6 = Saturday, by Zeller's congruence with
// the year starting in March.
int WeekdayOf(int day, int month, int year);
// Day number within the year (1 January = 1). The day may lie beyond the
// month's end or before its start; the count then simply runs on.
int DayNumberInYear(int day, int month, int year);
// Week number shown beside a week row; `dayAfterSaturday` is the day of the
// shown month that follows the row's Saturday (it may lie beyond the month).
int WeekNumberOfRow(int dayAfterSaturday, int month, int year);

// Paging. Years stay within kFirstCalendarYear..kLastCalendarYear: a step
// that would leave that range leaves the page as it is.
TYearMonth NextMonth(TYearMonth m);
TYearMonth PrevMonth(TYearMonth m);
TYearMonth NextYear(TYearMonth m);
TYearMonth PrevYear(TYearMonth m);

// What a key or a click on the page's heading does.
enum class TCalendarAction : std::uint8_t { None, NextMonth, PrevMonth, NextYear, PrevYear, ThisMonth };

// "+"/Down next month, "-"/Up previous month, Home this month, PgUp previous
// year, PgDn next year; anything else None.
TCalendarAction CalendarKeyAction(std::uint16_t keyCode);
// The marks in row 0: column 17 next month, 19 previous month, 21 next year,
// 23 previous year; every other place None. Coordinates are the page's.
TCalendarAction CalendarMarkAt(int x, int y);
// The month shown after an action; ThisMonth goes to today's month.
TYearMonth ApplyCalendarAction(TYearMonth shown, TCalendarAction action, const TDate& today);

// Colour roles of the page: normal text, heading and week numbers, today.
enum class TCalendarRole : std::uint8_t { Normal, Heading, Today };

struct TCalendarCell {
  char ch = ' ';
  TCalendarRole role = TCalendarRole::Normal;
};

// The drawn month page: row 0 the month, year and paging marks, row 1 the
// day names, rows 2..7 six weeks with their week numbers.
struct TMonthLayout {
  static constexpr int kWidth = 26;
  static constexpr int kHeight = 8;
  std::array<std::array<TCalendarCell, kWidth>, kHeight> cells{};
  int days = 0;  // days of the shown month

  // The characters of one row, 26 of them.
  std::string RowText(int y) const;
};

TMonthLayout LayoutMonth(TYearMonth shown, const TDate& today);

}  // namespace tools
