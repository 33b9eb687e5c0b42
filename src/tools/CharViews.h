#pragma once
// The views of the character table: the grid of all 256 characters with its
// cursor, and the info line that names the chosen character.

#include <cstdint>

#include "toolkit/View.h"
#include "tools/CharTable.h"

namespace tools {

// Broadcast from the grid to its window after every cursor move; infoLong
// carries the character code.
inline constexpr toolkit::TCommand cmCharSelected = 910;

// Attributes of the cell under the cursor after a keyboard move.
inline constexpr std::uint8_t kCharHighlightColor = 0x1E;  // yellow on blue
inline constexpr std::uint8_t kCharHighlightMono = 0x0F;   // bright white on black

class TCharGrid : public toolkit::TView {
 public:
  // Pause after each step of a mouse selection.
  static constexpr unsigned kMouseStepTicks = 3;

  explicit TCharGrid(const toolkit::TRect& bounds);

  void Draw() override;
  void HandleEvent(toolkit::TEvent& event) override;

  TGridPos Position() const { return pos_; }
  // True while the cell under the cursor carries the keyboard highlight.
  bool Highlighted() const { return highlighted_; }

 private:
  // Places the cursor and tells the window which character it selects.
  void Moved();

  TGridPos pos_{0, 0};
  bool highlighted_ = false;
};

class TCharInfoLine : public toolkit::TView {
 public:
  explicit TCharInfoLine(const toolkit::TRect& bounds);

  void Draw() override;
  void HandleEvent(toolkit::TEvent& event) override;

  std::uint32_t Code() const { return code_; }

 private:
  std::uint32_t code_ = 0;
};

}  // namespace tools
