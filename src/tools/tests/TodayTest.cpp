/*
 * Checks the clock's date only against plausible ranges, as the real day changes; the day is
 * bounded by its own month's length.
 */
#include "tools/Today.h"

#include <gtest/gtest.h>

namespace {

TEST(TodayFromClock, GivesAValidDateOfThisEra) {
  const tools::TDate d = tools::TodayFromClock();
  EXPECT_GE(d.year, 2020);
  EXPECT_LE(d.year, tools::kLastCalendarYear);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, tools::DaysInMonth(d.month, d.year));
}

}  // namespace
