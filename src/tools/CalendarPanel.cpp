/*
 * Builds the calendar window, 28 by 10 cells, whose inside, one cell in from each edge, is exactly
 * the 26 by 8 month page.
 */
#include "tools/CalendarPanel.h"

#include <memory>

namespace tools {

using namespace toolkit;

TCalendarPanel::TCalendarPanel() : TCalendarPanel(TodayFromClock()) {}

TCalendarPanel::TCalendarPanel(const TDate& today) : TWindow(DefaultBounds(), "Calendar", wnNoNumber) {
  flags = wfMove;
  palette = wpBlueWindow;
  growMode = 0;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  page = Add(std::make_unique<TMonthPage>(r, today));
}

}  // namespace tools
