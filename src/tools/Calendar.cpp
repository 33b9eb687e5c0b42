/*
 * Works out the dates and paging of a calendar and lays out one month as a page of cells. A key
 * code or a click on the heading is first turned into an action, the action into the month to
 * show, and that month into a page. The functions keep no state between calls: the shown month and
 * today's date are passed in each time. The heading's text and the click columns must agree, as
 * must the day names and the columns of the day numbers.
 */
#include "tools/Calendar.h"

namespace tools {

namespace {

// Both counts are for a common year; DaysInMonth and DayNumberInYear add the leap day themselves.
// March has 31 + 28 = 59 days before it.
struct TMonthInfo {
  std::string_view name;
  int days;
  int daysBefore;
};

constexpr std::array<TMonthInfo, 12> kMonths{{
    {"January   ", 31, 0},
    {"February  ", 28, 31},
    {"March     ", 31, 59},
    {"April     ", 30, 90},
    {"May       ", 31, 120},
    {"June      ", 30, 151},
    {"July      ", 31, 181},
    {"August    ", 31, 212},
    {"September ", 30, 243},
    {"October   ", 31, 273},
    {"November  ", 30, 304},
    {"December  ", 31, 334},
}};

bool ValidMonth(int month) { return month >= 1 && month <= 12; }

// Heading marks: down arrow, up arrow, down triangle, up triangle.
constexpr std::string_view kMarks = "  \x19 \x18 \x1F \x1E";
// Exactly 26 characters, the page's width. Each name stands over a two-digit day at column 3 * k +
// 1, and "wk" over the week numbers.
constexpr std::string_view kDayNames = " Su Mo Tu We Th Fr Sa  wk ";

// Text outside the columns is clipped cell by cell, but y isn't checked and must be a valid row.
void Put(TMonthLayout& page, int x, int y, std::string_view text, TCalendarRole role) {
  for (char c : text) {
    if (x >= 0 && x < TMonthLayout::kWidth) page.cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = {c, role};
    ++x;
  }
}

// `value` right-aligned in `width` columns.
std::string RightAligned(int value, std::size_t width) {
  std::string s = std::to_string(value);
  // A number wider than the field is kept whole, not cut.
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0; }

int DaysInMonth(int month, int year) {
  if (!ValidMonth(month)) return 0;
  return kMonths[static_cast<std::size_t>(month - 1)].days + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::string_view MonthName(int month) {
  return ValidMonth(month) ? kMonths[static_cast<std::size_t>(month - 1)].name : std::string_view("          ");
}

// January and February count as months 11 and 12 of the year before, which puts the leap day at
// the year's end. For 1 January 2024, m = 11, cy = 20 and r = 23, so the sum is 28 + 1 + 23 + 5 +
// 5 - 40 = 22 and 22 % 7 = 1, a Monday.
int WeekdayOf(int day, int month, int year) {
  int m = month;
  int y = year;
  if (m < 3) {
    m += 10;
    y -= 1;
  } else {
    m -= 2;
  }
  const int cy = y / 100;
  const int r = y % 100;
  int w = ((26 * m - 2) / 10 + day + r + r / 4 + cy / 4 - 2 * cy) % 7;
  // The remainder takes the sign of the sum, which can be negative: 1 March 2000 gives -32, then
  // -4, and 3 after the correction, a Wednesday.
  if (w < 0) w += 7;
  return w;
}

int DayNumberInYear(int day, int month, int year) {
  if (!ValidMonth(month)) return day;
  int n = kMonths[static_cast<std::size_t>(month - 1)].daysBefore + day;
  // The leap day counts from March on: 1 March 2024 is 59 + 1 + 1 = 61.
  if (IsLeapYear(year) && month > 2) ++n;
  return n;
}

int WeekNumberOfRow(int dayAfterSaturday, int month, int year) {
  // The first row of January is week 1 if it holds at least four days of the month. With 1 January
  // on a Thursday the next Sunday is the 4th + 0 days later than Saturday the 3rd, so (4 + 2) / 7
  // = 0, and on a Wednesday it is the 5th, so (5 + 2) / 7 = 1.
  return (DayNumberInYear(dayAfterSaturday, month, year) + 2) / 7;
}

TYearMonth NextMonth(TYearMonth m) {
  if (m.month < 12) return {m.year, static_cast<std::uint16_t>(m.month + 1)};
  // Reached in December alone, so the other months of the last year can still be paged.
  if (m.year >= kLastCalendarYear) return m;
  return {static_cast<std::uint16_t>(m.year + 1), 1};
}

TYearMonth PrevMonth(TYearMonth m) {
  if (m.month > 1) return {m.year, static_cast<std::uint16_t>(m.month - 1)};
  if (m.year <= kFirstCalendarYear) return m;
  return {static_cast<std::uint16_t>(m.year - 1), 12};
}

TYearMonth NextYear(TYearMonth m) {
  if (m.year >= kLastCalendarYear) return m;
  return {static_cast<std::uint16_t>(m.year + 1), m.month};
}

TYearMonth PrevYear(TYearMonth m) {
  if (m.year <= kFirstCalendarYear) return m;
  return {static_cast<std::uint16_t>(m.year - 1), m.month};
}

TCalendarAction CalendarKeyAction(std::uint16_t keyCode) {
  switch (keyCode) {
    case 0x5000: return TCalendarAction::NextMonth;   // Down
    case 0x4800: return TCalendarAction::PrevMonth;   // Up
    case 0x4700: return TCalendarAction::ThisMonth;   // Home
    case 0x4900: return TCalendarAction::PrevYear;    // PgUp
    case 0x5100: return TCalendarAction::NextYear;    // PgDn
    default: break;
  }
  // Just the character byte is compared here, so a plus counts whichever key sent it.
  switch (static_cast<char>(keyCode & 0xFF)) {
    case '+': return TCalendarAction::NextMonth;
    case '-': return TCalendarAction::PrevMonth;
    default: return TCalendarAction::None;
  }
}

TCalendarAction CalendarMarkAt(int x, int y) {
  if (y != 0) return TCalendarAction::None;
  // These columns follow from kMarks being written at column 15: its arrows are at offsets 2, 4, 6
  // and 8.
  switch (x) {
    case 17: return TCalendarAction::NextMonth;
    case 19: return TCalendarAction::PrevMonth;
    case 21: return TCalendarAction::NextYear;
    case 23: return TCalendarAction::PrevYear;
    default: return TCalendarAction::None;
  }
}

TYearMonth ApplyCalendarAction(TYearMonth shown, TCalendarAction action, const TDate& today) {
  switch (action) {
    case TCalendarAction::NextMonth: return NextMonth(shown);
    case TCalendarAction::PrevMonth: return PrevMonth(shown);
    case TCalendarAction::NextYear: return NextYear(shown);
    case TCalendarAction::PrevYear: return PrevYear(shown);
    case TCalendarAction::ThisMonth: return {today.year, today.month};
    case TCalendarAction::None: break;
  }
  return shown;
}

std::string TMonthLayout::RowText(int y) const {
  std::string s;
  if (y < 0 || y >= kHeight) return s;
  for (const auto& c : cells[static_cast<std::size_t>(y)]) s.push_back(c.ch);
  return s;
}

TMonthLayout LayoutMonth(TYearMonth shown, const TDate& today) {
  TMonthLayout page;
  const int month = shown.month;
  const int year = shown.year;
  page.days = DaysInMonth(month, year);

  Put(page, 0, 0, " ", TCalendarRole::Normal);
  Put(page, 1, 0, MonthName(month), TCalendarRole::Normal);
  Put(page, 11, 0, RightAligned(year, 4), TCalendarRole::Normal);
  Put(page, 15, 0, kMarks, TCalendarRole::Normal);
  Put(page, 0, 1, kDayNames, TCalendarRole::Heading);

  const bool todaysMonth = today.year == shown.year && today.month == shown.month;
  // Starts at or before day 1 so that the 1st falls under its weekday. In January 2024 it is 1 - 1
  // = 0: Sunday stays blank and Monday gets the 1. Six rows are enough, as at most 6 blanks and 31
  // days need 37 of the 42 cells.
  int d = 1 - WeekdayOf(1, month, year);
  for (int row = 2; row < TMonthLayout::kHeight; ++row) {
    for (int k = 0; k < 7; ++k, ++d) {
      if (d >= 1 && d <= page.days) {
        const bool isToday = todaysMonth && d == today.day;
        Put(page, 3 * k + 1, row, RightAligned(d, 2), isToday ? TCalendarRole::Today : TCalendarRole::Normal);
      }
    }
    // The inner loop has moved d past Saturday, which is the day WeekNumberOfRow expects.
    Put(page, 22, row, RightAligned(WeekNumberOfRow(d, month, year), 3) + " ", TCalendarRole::Heading);
  }
  return page;
}

}  // namespace tools
