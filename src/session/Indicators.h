#pragma once
// The two indicators on the status line: a clock that alternates with the
// mail indicator, and the console's output state with Caps and Num Lock.
// The logic here is free of the screen; the views in IndicatorViews.h show it.

#include <cstdint>
#include <functional>
#include <string>

#include "machine/BString.h"

namespace session {

// "05" for 5, "12" for 12.
std::string TwoDigits(unsigned n);

// " 9:05:07am": hour right-aligned in two columns (0 shows as 12), minutes,
// seconds and "am"/"pm"; ten characters.
machine::BString<12> FormatTime(unsigned hour, unsigned minute, unsigned second);

// Console output state bits and BIOS keyboard flags that the key view shows.
inline constexpr std::uint16_t kConsoleCtrlS = 0x80;
inline constexpr std::uint16_t kConsoleCtrlO = 0x100;
inline constexpr std::uint16_t kConsoleCtrlP = 0x200;
inline constexpr std::uint16_t kConsoleStateMask = 0x380;
inline constexpr std::uint8_t kKeysCapsLock = 0x40;
inline constexpr std::uint8_t kKeysNumLock = 0x20;

// 13 columns: "^S"/"^O"/"^P" at 1-2, "Caps" at 4-7, "Num" at 9-11 (0-based).
machine::BString<13> FormatKeys(std::uint8_t keys, std::uint16_t consoleState);

// What the clock shows, updated once a second.
class TClockText {
 public:
  using TMailLook = std::function<std::string()>;

  // Returns true when the text changed and the view must be redrawn.
  bool Update(unsigned hour, unsigned minute, unsigned second, const TMailLook& mailIndicator);
  const machine::BString<12>& Text() const { return text_; }

 private:
  std::uint8_t interval_ = 1;
  std::uint16_t lastHour_ = 0xFFFF;
  std::uint16_t lastMinute_ = 0xFFFF;
  std::uint16_t lastSecond_ = 0xFFFF;
  machine::BString<10> mailText_;
  machine::BString<12> text_;
};

// What the key-state view shows.
class TKeyStateText {
 public:
  // keys: BIOS keyboard flags; consoleState: the console's state word (it is
  // masked here). True when the text changed.
  bool Update(std::uint8_t keys, std::uint16_t consoleState);
  const machine::BString<13>& Text() const { return text_; }

 private:
  std::uint8_t lastKeys_ = 0xAA;
  std::uint16_t lastConsoleState_ = 0;
  machine::BString<13> text_ = "__ ____ ___  ";
};

}  // namespace session
