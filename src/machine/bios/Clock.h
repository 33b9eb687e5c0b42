#pragma once
// The machine's clock: the local date and time, as DOS functions 2Ah and 2Ch
// give them.

namespace machine {

struct TLocalTime {
  int year = 1980;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The local date and time now (1 January 1980 when the host clock fails).
TLocalTime Dos_GetDateTime();

}  // namespace machine
