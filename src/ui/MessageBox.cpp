/*
 * Builds the message box and runs it modally on the application's desktop. The options word drives
 * it all: its low three bits choose the title, its button bits the row of buttons, whose places
 * are computed before any view exists. The command that ends the box is the result.
 */
#include "ui/MessageBox.h"

#include <memory>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Program.h"

namespace ui {

using namespace toolkit;

std::string_view MessageBoxTitle(std::uint16_t options) {
  // mfWarning is 0, so options that name no kind get the title "Warning".
  switch (options & 0x7) {
    case mfWarning: return "Warning";
    case mfError: return "Error";
    case mfInformation: return "Information";
    case mfConfirmation: return "Confirm";
    case mfSorry: return "Sorry";
    default: return "";
  }
}

std::vector<TMessageButton> MessageBoxButtons(std::uint16_t options) {
  struct TDef {
    std::uint16_t bit;
    const char* title;
    TCommand command;
  };
  static constexpr TDef kDefs[] = {
      {mfYesButton, "~Y~es", cmYes},
      {mfNoButton, "~N~o", cmNo},
      {mfOKButton, "O~K~", cmOK},
      {mfCancelButton, "Cancel", cmCancel},
  };
  std::vector<TMessageButton> out;
  int total = 0;
  for (const TDef& d : kDefs) {
    if (!(options & d.bit)) continue;
    TMessageButton b;
    b.title = d.title;
    b.command = d.command;
    // The "~" marks take no room on the screen, so "O~K~" is 2 + 4 = 6 wide and "Cancel" is 10.
    int w = CStrLen(b.title) + 4;
    b.bounds = TRect(0, 8, w, 10);
    if (!out.empty()) total += 2;
    total += w;
    out.push_back(b);
  }
  // Two columns apart, the row centred in the box.
  int x = (kMessageBoxWidth - total) / 2;
  for (TMessageButton& b : out) {
    int w = b.bounds.Width();
    b.bounds = TRect(x, 8, x + w, 10);
    x += w + 2;
  }
  return out;
}

TRect MessageBoxBounds(TPoint desk) {
  int x = (desk.x - kMessageBoxWidth) / 2;
  int y = (desk.y - kMessageBoxHeight) / 2;
  return TRect(x, y, x + kMessageBoxWidth, y + kMessageBoxHeight);
}

TCommand MessageBox(std::string_view message, std::uint16_t options) {
  TProgram* app = TProgram::application;
  // Without a desktop nothing can be asked, and the caller gets the same answer as for Esc.
  if (app == nullptr || app->desktop == nullptr) return cmCancel;
  TDialog box(MessageBoxBounds(app->desktop->size), std::string(MessageBoxTitle(options)));
  box.Add(std::make_unique<TStaticText>(TRect(3, 2, kMessageBoxWidth - 2, kMessageBoxHeight - 3), std::string(message)));
  bool first = true;
  for (const TMessageButton& b : MessageBoxButtons(options)) {
    // The first button in table order is the default one, so with mfYesNoCancel that is Yes.
    box.Add(std::make_unique<TButton>(b.bounds, b.title, b.command, first ? bfDefault : bfNormal));
    first = false;
  }
  box.SelectNext(false);
  // The first button has the focus.
  for (TView* v : box.Children()) {
    if (dynamic_cast<TButton*>(v) != nullptr) {
      v->Select();
      break;
    }
  }
  TCommand c = app->desktop->ExecView(box);
  // Input that runs out counts as a cancel, so callers need not know cmInputEnded.
  return c == cmInputEnded ? TCommand{cmCancel} : c;
}

// The swapped parameter order tells the overloads apart; only this one passes its text through
// FormatStr.
TCommand MessageBox(std::uint16_t options, std::string_view format, std::initializer_list<TFormatArg> params) {
  return MessageBox(FormatStr(format, params), options);
}

}  // namespace ui
