#pragma once
// A headless application for screen tests, with the toolkit's global state
// (commands, history, tuning, memory simulation) reset.

#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"
#include "toolkit/View.h"

namespace toolkit {

struct TScreenFixture {
  THeadlessDriver driver;
  TApplication app;
  explicit TScreenFixture(int columns = 80, int rows = 25) : driver(columns, rows), app(Reset(driver)) {
    app.InitViews();
  }
  static THeadlessDriver& Reset(THeadlessDriver& d) {
    TView::SetCommands(TView::DefaultCommands());
    TView::ClearCommandSetChanged();
    ClearHistory();
    Tuning() = TToolkitTuning{};
    SimulateAvailableMemory(std::nullopt);
    return d;
  }
  // Screen position of a view's local point.
  static TPoint At(const TView& v, int x = 0, int y = 0) { return v.MakeGlobal({x, y}); }
};

}  // namespace toolkit
