#pragma once
// The calendar's month page: draws one month with week numbers, marks
// today, and pages through months and years by keys and by the marks of its
// heading.

#include "toolkit/View.h"
#include "tools/Calendar.h"

namespace tools {

class TMonthPage : public toolkit::TView {
 public:
  // Pause after every mouse event on the page, which paces the repetition
  // while a button is held.
  static constexpr unsigned kMousePauseTicks = 25;

  // Shows today's month; `today` is kept for the life of the page.
  TMonthPage(const toolkit::TRect& bounds, const TDate& today);

  void Draw() override;
  void HandleEvent(toolkit::TEvent& event) override;

  TYearMonth Shown() const { return shown_; }
  const TDate& Today() const { return today_; }

 private:
  TDate today_;
  TYearMonth shown_;
};

}  // namespace tools
