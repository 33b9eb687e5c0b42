#pragma once
// Today's date for the calendar, read from the system clock.

#include <functional>

#include "tools/Calendar.h"

namespace tools {

// Where the calendar takes today's date from; tests give a fixed date.
using TTodaySource = std::function<TDate()>;

// The local date of the system clock (years outside the calendar's range
// are brought into it).
TDate TodayFromClock();

}  // namespace tools
