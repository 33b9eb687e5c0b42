#pragma once
// The calendar window: a small blue window on the desktop holding the
// month page.

#include "toolkit/Window.h"
#include "tools/MonthPage.h"
#include "tools/Today.h"

namespace tools {

class TCalendarPanel : public toolkit::TWindow {
 public:
  // Bounds on the desktop.
  static toolkit::TRect DefaultBounds() { return {48, 9, 76, 19}; }

  // Today's date from the system clock.
  TCalendarPanel();
  explicit TCalendarPanel(const TDate& today);

  TMonthPage* page = nullptr;
};

}  // namespace tools
