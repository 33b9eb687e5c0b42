#pragma once
// The character table window: the grid of the PC character set above the
// info line, in a gray window.

#include "toolkit/Window.h"
#include "tools/CharViews.h"

namespace tools {

class TCharTableWindow : public toolkit::TWindow {
 public:
  // Where the window stands on the desktop.
  static toolkit::TRect DefaultBounds() { return {27, 5, 63, 17}; }
  // The title: the name and the four arrows (left, up, down, right).
  static constexpr const char* kTitle = "PC Character Table \x1B\x18\x19\x1A";

  TCharTableWindow();

  TCharGrid* grid = nullptr;
  TCharInfoLine* info = nullptr;
};

}  // namespace tools
