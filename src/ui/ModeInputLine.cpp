/*
 * An input line whose mode decides which characters it takes, what it displays and how long its
 * text may get, by overriding the hooks of TInputLine.
 */
#include "ui/ModeInputLine.h"

#include <algorithm>

#include "toolkit/Program.h"
#include "ui/Pause.h"

namespace ui {

// Returns 0 for a refused character. Modes other than imNormal and imUpperCase take only digits
// and letters A to Z, so 'a' becomes 'A' and '-' is refused.
char ModeFilterChar(std::uint8_t mode, char c) {
  if (mode == imNormal) return c;
  char u = toolkit::UpCase437(c);
  if (mode == imUpperCase) return u;
  bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
  return ok ? u : 0;
}

TModeInputLine::TModeInputLine(const toolkit::TRect& bounds, int maxLength, std::uint8_t inputMode)
    : TInputLine(bounds, maxLength), inputMode_(inputMode) {}

std::string TModeInputLine::DisplayText() const {
  // The count of stars is fixed, so it does not tell how much was typed.
  if (inputMode_ == imPassword) return std::string(kPasswordMaxLength, '*');
  return Text();
}

bool TModeInputLine::AcceptChar(char& c) {
  char f = ModeFilterChar(inputMode_, c);
  if (f == 0) return false;
  c = f;
  return true;
}

int TModeInputLine::MaxLength() const {
  return inputMode_ == imPassword ? std::min(maxLen, kPasswordMaxLength) : maxLen;
}

void TModeInputLine::LineFull(char) {
  if (inputMode_ != imPassword) return;
  toolkit::Beep();
  Pause(kPasswordRefusePauseTicks);
}

}  // namespace ui
