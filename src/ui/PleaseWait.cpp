/*
 * Builds the notice window and ties its lifetime to the group that holds it. ShowPleaseWait and
 * ClosePleaseWait look up the application's desktop and hand it to InsertPleaseWait and
 * RemovePleaseWait, which work on whichever group they are given. The text alone picks the layout,
 * and BoundsFor and the constructor must agree on that choice, since the rows are placed inside
 * the size computed first.
 */
#include "ui/PleaseWait.h"

#include <algorithm>

#include "toolkit/Controls.h"
#include "toolkit/Program.h"
#include "ui/Pause.h"

namespace ui {
namespace {

constexpr int kLogoWidth = 30;
constexpr int kLogoHeight = 9;

// Adds the frame and one blank column on each side to the wider of text and banner: a 50-character
// text gives 54 columns, while a text shorter than the 42-column banner gives 46. The five rows
// are the frame's two and three lines of content.
toolkit::TRect BoundsFor(std::string_view text) {
  if (TPleaseWaitWindow::IsLogoText(text)) return {0, 0, kLogoWidth, kLogoHeight};
  int w = std::max<int>(static_cast<int>(text.size()), static_cast<int>(PleaseWaitBanner().size()));
  return {0, 0, w + 4, 5};
}

}  // namespace

const std::vector<std::string>& LogoRows() {
  // Z, E, L and K in full (DBh), lower (DCh) and upper (DFh) half blocks.
  static const std::vector<std::string> rows = {
      "\xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB \xDB     \xDB   \xDB ",
      "   \xDC\xDF \xDB     \xDB     \xDB  \xDC\xDF ",
      "  \xDC\xDF  \xDB\xDB\xDB\xDB  \xDB     \xDB\xDC\xDF   ",
      " \xDC\xDF   \xDB     \xDB     \xDB\xDF\xDC   ",
      "\xDC\xDF    \xDB     \xDB     \xDB  \xDF\xDC ",
      "\xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB \xDB   \xDB ",
  };
  return rows;
}

std::string_view PleaseWaitBanner() { return "\x06 \x05 \x04 \x03... please wait a moment ...\x03 \x04 \x05 \x06"; }

TPleaseWaitWindow::TPleaseWaitWindow(std::string_view text) : TWindow(BoundsFor(text), "", toolkit::wnNoNumber) {
  flags = 0;
  minSize = size;
  palette = toolkit::wpCyanWindow;
  options |= toolkit::ofCentered;
  options &= static_cast<std::uint16_t>(~(toolkit::ofSelectable | toolkit::ofTopSelect));
  state |= toolkit::sfShadow;
  using toolkit::TRect;
  using toolkit::TStaticText;
  if (IsLogoText(text)) {
    const auto& rows = LogoRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      Add(std::make_unique<TStaticText>(TRect(3, 1 + i, 27, 2 + i), rows[static_cast<std::size_t>(i)]));
    }
    Add(std::make_unique<TStaticText>(TRect(3, 7, 27, 8), "scanning for *.BAT files"));
  } else {
    // Takes back the 4 columns BoundsFor added, so the bar spans the full inner width.
    int w = size.x - 4;
    Add(std::make_unique<TStaticText>(TRect(2, 1, 2 + w, 2), std::string(PleaseWaitBanner())));
    Add(std::make_unique<TStaticText>(TRect(2, 2, 2 + w, 3), std::string(static_cast<std::size_t>(w), '\xB1')));
    Add(std::make_unique<TStaticText>(TRect(2, 3, 2 + w, 4), std::string(text)));
  }
}

TPleaseWaitWindow* InsertPleaseWait(toolkit::TGroup& group, std::string_view text) {
  auto window = std::make_unique<TPleaseWaitWindow>(text);
  // Centred in the group, whatever its size.
  toolkit::TPoint d = group.size;
  // A 46 x 5 window in a 52 x 21 dialog lands at (3, 8).
  window->MoveTo((d.x - window->size.x) / 2, (d.y - window->size.y) / 2);
  // The group owns the window from here on; the raw pointer serves only as the handle for removing
  // it.
  auto* raw = group.Add(std::move(window));
  if (auto* app = toolkit::TProgram::application) app->FlushScreen();
  return raw;
}

void RemovePleaseWait(toolkit::TGroup& group, TPleaseWaitWindow* window) {
  // Null, or a window the group does not hold, is ignored, so the null that ShowPleaseWait returns
  // without a desktop can be passed back.
  if (window != nullptr && group.Contains(window)) group.Delete(window);
}

TPleaseWaitWindow* ShowPleaseWait(std::string_view text) {
  auto* app = toolkit::TProgram::application;
  if (!app || !app->desktop) return nullptr;
  return InsertPleaseWait(*app->desktop, text);
}

void ClosePleaseWait(TPleaseWaitWindow* window) {
  auto* app = toolkit::TProgram::application;
  if (app && app->desktop) RemovePleaseWait(*app->desktop, window);
  // Runs even when nothing was removed, and after the removal, so the pause shows the screen
  // without the window.
  ui::Pause(10);
}

}  // namespace ui
