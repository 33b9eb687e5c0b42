#include "tools/CharTableWindow.h"

#include <memory>

namespace tools {

using namespace toolkit;

TCharTableWindow::TCharTableWindow() : TWindow(TRect(0, 0, 36, 12), kTitle, wnNoNumber) {
  flags = wfMove | wfClose;  // the shell takes the close icon away
  palette = wpGrayWindow;
  info = Add(std::make_unique<TCharInfoLine>(TRect(1, 10, 35, 11)));
  grid = Add(std::make_unique<TCharGrid>(TRect(1, 1, 35, 9)));
  grid->Select();
  const TRect at = DefaultBounds();
  MoveTo(at.a.x, at.a.y);
}

}  // namespace tools
