/*
 * Works out the indicator texts from plain numbers. The two Update methods compare new input with
 * the values remembered from the last change, and return false early when there is nothing new to
 * show. Otherwise they rebuild the text and remember the input.
 */
#include "session/Indicators.h"

namespace session {

std::string TwoDigits(unsigned n) {
  std::string s = std::to_string(n);
  if (s.size() == 1) s.insert(0, "0");
  return s;
}

machine::BString<12> FormatTime(unsigned hour, unsigned minute, unsigned second) {
  std::string suffix = "am";
  // 0 becomes 12am, 12 stays 12pm and 13 becomes 1pm.
  if (hour >= 12) {
    suffix = "pm";
    if (hour > 12) hour -= 12;
  } else if (hour == 0) {
    hour = 12;
  }
  std::string h = std::to_string(hour);
  if (h.size() < 2) h.insert(0, " ");
  return h + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + suffix;
}

machine::BString<13> FormatKeys(std::uint8_t keys, std::uint16_t consoleState) {
  std::string s(13, ' ');
  // The states share one field, so only the first match shows: Ctrl-S before Ctrl-O before Ctrl-P.
  if (consoleState & kConsoleCtrlS) {
    s.replace(1, 2, "^S");
  } else if (consoleState & kConsoleCtrlO) {
    s.replace(1, 2, "^O");
  } else if (consoleState & kConsoleCtrlP) {
    s.replace(1, 2, "^P");
  }
  if (keys & kKeysCapsLock) s.replace(4, 4, "Caps");
  if (keys & kKeysNumLock) s.replace(9, 3, "Num");
  return s;
}

bool TClockText::Update(unsigned hour, unsigned minute, unsigned second, const TMailLook& mailIndicator) {
  // The difference wraps in 16 bits. From the initial 0xFFFF, second 0 gives 1, and from 59 to 0
  // it gives 65477, so both pass.
  auto elapsed = static_cast<std::uint16_t>(second - lastSecond_);
  if (elapsed < interval_) return false;
  lastHour_ = static_cast<std::uint16_t>(hour);
  lastMinute_ = static_cast<std::uint16_t>(minute);
  lastSecond_ = static_cast<std::uint16_t>(second);
  // Mail is looked up at seconds 12, 32 and 52 only; odd seconds in between show the remembered
  // answer.
  if (second % 20 == 12 && mailIndicator) mailText_ = mailIndicator();
  if (second % 2 == 1) {
    text_ = mailText_;
  } else {
    text_.clear();
  }
  if (text_.empty()) text_ = FormatTime(hour, minute, second);
  return true;
}

bool TKeyStateText::Update(std::uint8_t keys, std::uint16_t consoleState) {
  consoleState &= kConsoleStateMask;
  if (keys == lastKeys_ && consoleState == lastConsoleState_) return false;
  text_ = FormatKeys(keys, consoleState);
  lastKeys_ = keys;
  lastConsoleState_ = consoleState;
  return true;
}

}  // namespace session
