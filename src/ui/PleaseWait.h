#pragma once
// The "please wait" window shown while the program scans directories,
// searches or reads files: the product logo while the catalogue is
// scanned, otherwise a banner, a bar and the given text. It never takes
// the focus, so the view that had it keeps it.

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Window.h"

namespace ui {

class TPleaseWaitWindow : public toolkit::TWindow {
 public:
  explicit TPleaseWaitWindow(std::string_view text);
  // The logo layout is used for the product word.
  static bool IsLogoText(std::string_view text) { return text == "ZELK"; }
};

// The six rows of the block-letter logo (24 columns each).
const std::vector<std::string>& LogoRows();
// " \x06 \x05 \x04 \x03... please wait a moment ...\x03 \x04 \x05 \x06" (42 columns).
std::string_view PleaseWaitBanner();

// Inserts a please-wait window centred on the desktop, shows it at once and
// returns it.
TPleaseWaitWindow* ShowPleaseWait(std::string_view text);
// Removes and disposes the window, then pauses 10 ticks.
void ClosePleaseWait(TPleaseWaitWindow* window);

// The same window inserted centred into a group (a dialog that is running)
// and shown at once; removing disposes it without a pause, the callers
// pause as their own rules say.
TPleaseWaitWindow* InsertPleaseWait(toolkit::TGroup& group, std::string_view text);
void RemovePleaseWait(toolkit::TGroup& group, TPleaseWaitWindow* window);

}  // namespace ui
