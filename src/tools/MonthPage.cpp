/*
 * Shows one month from a layout computed afresh at each draw, and pages to other months by key or
 * mouse. Both kinds of input become a calendar action, from which ApplyCalendarAction works out
 * the next month. Only shown_ changes; today_ stays as the constructor got it.
 */
#include "tools/MonthPage.h"

#include "toolkit/Program.h"
#include "ui/Pause.h"

namespace tools {

using namespace toolkit;

TMonthPage::TMonthPage(const TRect& bounds, const TDate& today)
    : TView(bounds), today_(today), shown_{today.year, today.month} {
  options |= ofSelectable;
  // These events repeat while a button is held, so holding it on a mark keeps paging.
  eventMask |= evMouseAuto;
}

void TMonthPage::Draw() {
  const TMonthLayout page = LayoutMonth(shown_, today_);
  const std::uint8_t normal = GetColor(crScrollerNormal);
  const std::uint8_t heading = GetColor(crScrollBarPage);
  // Today blinks, or shows a bright background where the display has no blink.
  const std::uint8_t todayAttr = static_cast<std::uint8_t>(GetColor(crScrollerSelected) | 0x80);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, size.x);
    if (y < TMonthLayout::kHeight) {
      for (int x = 0; x < size.x && x < TMonthLayout::kWidth; ++x) {
        const TCalendarCell& c = page.cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        b[x].ch = static_cast<std::uint8_t>(c.ch);
        b[x].attr = c.role == TCalendarRole::Heading ? heading : c.role == TCalendarRole::Today ? todayAttr : normal;
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

void TMonthPage::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!GetState(sfSelected)) return;
  if (event.what & (evMouseDown | evMouseAuto)) {
    const TPoint p = MakeLocal(event.mouse.where);
    const TYearMonth next = ApplyCalendarAction(shown_, CalendarMarkAt(p.x, p.y), today_);
    // The redraw happens only when the month changes, but the event is used up and the pause taken
    // in either case.
    if (!(next == shown_)) {
      shown_ = next;
      DrawView();
    }
    ClearEvent(event);
    ui::Pause(kMousePauseTicks);
  } else if (event.what == evKeyDown) {
    // Keys page the calendar but stay with the event for the views after it.
    shown_ = ApplyCalendarAction(shown_, CalendarKeyAction(event.keyDown.keyCode), today_);
    DrawView();
  }
}

}  // namespace tools
