#include "tools/CharTableWindow.h"

#include <memory>

namespace tools {

using namespace toolkit;

namespace {

// The line across the window between the grid and the info line, joined
// to the window's frame at both ends.
class TFrameDivider : public TView {
 public:
  explicit TFrameDivider(const TRect& bounds) : TView(bounds) {}
  void Draw() override {
    const bool active = owner != nullptr && owner->GetState(sfActive) && !owner->GetState(sfDragging);
    const std::uint8_t attr = GetColor(active ? crFrameActive : crFramePassive);
    TDrawBuffer b;
    b.MoveChar(0, '\xC4', attr, size.x);
    b.PutChar(0, active ? '\xC7' : '\xC3');
    b.PutChar(size.x - 1, active ? '\xB6' : '\xB4');
    WriteLine(0, 0, size.x, 1, b);
  }
};

}  // namespace

TCharTableWindow::TCharTableWindow() : TWindow(TRect(0, 0, 36, 12), kTitle, wnNoNumber) {
  flags = wfMove | wfClose;  // the shell takes the close icon away
  palette = wpGrayWindow;
  Add(std::make_unique<TFrameDivider>(TRect(0, 9, 36, 10)));
  info = Add(std::make_unique<TCharInfoLine>(TRect(1, 10, 35, 11)));
  grid = Add(std::make_unique<TCharGrid>(TRect(1, 1, 35, 9)));
  grid->Select();
  const TRect at = DefaultBounds();
  MoveTo(at.a.x, at.a.y);
}

}  // namespace tools
