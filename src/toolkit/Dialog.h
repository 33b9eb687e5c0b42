#pragma once
// Dialogs: gray windows that end with a command when run modally (Enter
// presses the default button, Esc cancels), or stay on the desktop modeless.

#include "toolkit/Window.h"

namespace toolkit {

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string_view title);
  void HandleEvent(TEvent& event) override;
  bool Valid(TCommand command) override;
};

}  // namespace toolkit
