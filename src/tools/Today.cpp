#include "tools/Today.h"

#include <algorithm>
#include <ctime>

namespace tools {

TDate TodayFromClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return TDate{};
  const int year = std::clamp(local.tm_year + 1900, int{kFirstCalendarYear}, int{kLastCalendarYear});
  return TDate{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(local.tm_mon + 1),
               static_cast<std::uint16_t>(local.tm_mday)};
}

}  // namespace tools
