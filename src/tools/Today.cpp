/*
 * Takes the local date from the system clock as a calendar date, clamping only the year; month and
 * day pass unchanged.
 */
#include "tools/Today.h"

#include <algorithm>

#include "machine/bios/Clock.h"

namespace tools {

TDate TodayFromClock() {
  const machine::TLocalTime now = machine::Dos_GetDateTime();
  const int year = std::clamp(now.year, int{kFirstCalendarYear}, int{kLastCalendarYear});
  return TDate{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(now.month),
               static_cast<std::uint16_t>(now.day)};
}

}  // namespace tools
