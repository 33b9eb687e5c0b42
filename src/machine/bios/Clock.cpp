/*
 * Reads the host clock once and splits it into local time fields, so the hundredths belong to the
 * same instant as the seconds.
 */
#include "machine/bios/Clock.h"

#include <time.h>

namespace machine {

TLocalTime Dos_GetDateTime() {
  struct timespec ts {};
  struct tm t {};
  TLocalTime out;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || localtime_r(&ts.tv_sec, &t) == nullptr) return out;
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.weekday = t.tm_wday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  out.second = t.tm_sec;
  // Cuts off rather than rounds: 987,654,321 ns gives 98.
  out.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return out;
}

}  // namespace machine
