/*
 * Opens, selects or closes a tool window according to its state when the command arrives.
 * ToggleToolWindow works on a plain TWindow pointer; the calendar and the character table reach it
 * through ToggleTyped, each with its own factory. The caller's pointer is checked against the
 * desktop before it is used, and set only once a new window is inserted.
 */
#include "tools/ToolToggle.h"

#include "toolkit/Memory.h"
#include "ui/MessageBox.h"

namespace tools {

using namespace toolkit;

namespace {

bool IsActive(const TView& v) { return (v.state & (sfActive | sfSelected | sfFocused)) != 0; }

template <class T>
TToggleResult ToggleTyped(TDesktop& desktop, T*& typed, const TToolWindowFactory& make) {
  // A T*& cannot bind to a TWindow*&, so a base pointer goes in and is copied back. The cast holds
  // only while `make` builds a T.
  TWindow* window = typed;
  const TToggleResult result = ToggleToolWindow(desktop, window, make, ShowOutOfMemory);
  typed = static_cast<T*>(window);
  return result;
}

}  // namespace

void ShowOutOfMemory() {
  const auto options = static_cast<std::uint16_t>(std::uint16_t{ui::mfSorry} | std::uint16_t{ui::mfOKButton});
  ui::MessageBox("out of memory", options);
}

TToggleResult ToggleToolWindow(TDesktop& desktop, TWindow*& window, const TToolWindowFactory& make,
                               const TOutOfMemoryNotice& outOfMemory) {
  // A window that left the desktop by other means is gone.
  if (window != nullptr && !desktop.Contains(window)) window = nullptr;
  if (window != nullptr) {
    if (IsActive(*window)) {
      desktop.Delete(window);
      window = nullptr;
      return TToggleResult::Closed;
    }
    window->Select();
    return TToggleResult::Selected;
  }
  // Only opening is refused when memory is low; selecting and closing have already returned above.
  if (LowMemory()) {
    if (outOfMemory) outOfMemory();
    return TToggleResult::OutOfMemory;
  }
  std::unique_ptr<TWindow> made = make();
  if (!made) return TToggleResult::NotValid;
  made->flags &= static_cast<std::uint8_t>(~wfClose);
  // Taken before ownership moves on, because `valid` holds just a TView and the caller's pointer
  // needs a TWindow.
  TWindow* raw = made.get();
  std::unique_ptr<TView> valid;
  if (TProgram::application != nullptr) {
    valid = TProgram::application->ValidView(std::move(made));
  } else if (made->Valid(cmValid)) {
    valid = std::move(made);
  }
  if (!valid) return TToggleResult::NotValid;
  desktop.Insert(std::move(valid));
  window = raw;
  return TToggleResult::Opened;
}

TToggleResult ToggleCalendar(TDesktop& desktop, TCalendarPanel*& panel, const TTodaySource& today) {
  // Capturing by reference is enough, as the factory runs before ToggleTyped returns.
  return ToggleTyped(desktop, panel, [&today] {
    return std::make_unique<TCalendarPanel>(today ? today() : TodayFromClock());
  });
}

TToggleResult ToggleCharTable(TDesktop& desktop, TCharTableWindow*& window) {
  return ToggleTyped(desktop, window, [] { return std::make_unique<TCharTableWindow>(); });
}

}  // namespace tools
