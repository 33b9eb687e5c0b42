#pragma once
// Opening and closing the calendar and the character table from their
// menu commands: the first command opens the window, a second one while it
// is active closes it, and while another window is active it only brings
// the tool window to the front.

#include <functional>
#include <memory>

#include "toolkit/Program.h"
#include "toolkit/Window.h"
#include "tools/CalendarPanel.h"
#include "tools/CharTableWindow.h"
#include "tools/Today.h"

namespace tools {

enum class TToggleResult : std::uint8_t { Opened, Closed, Selected, OutOfMemory, NotValid };

// Makes a new tool window.
using TToolWindowFactory = std::function<std::unique_ptr<toolkit::TWindow>()>;
// Tells the user that memory is too low to open a window.
using TOutOfMemoryNotice = std::function<void()>;

// The notice the toggles give by default: the message box "out of memory"
// (kind Sorry, button OK).
void ShowOutOfMemory();

// The toggle on `desktop` for the window `window` points at (nullptr when
// it does not exist; set and cleared here). A new window loses its close
// icon, passes the toolkit's validation and is inserted into the desktop.
TToggleResult ToggleToolWindow(toolkit::TDesktop& desktop, toolkit::TWindow*& window,
                               const TToolWindowFactory& make, const TOutOfMemoryNotice& outOfMemory);

// The two tool windows with their own windows and the default notice; a
// new calendar takes today's date from `today`.
TToggleResult ToggleCalendar(toolkit::TDesktop& desktop, TCalendarPanel*& panel,
                             const TTodaySource& today = TodayFromClock);
TToggleResult ToggleCharTable(toolkit::TDesktop& desktop, TCharTableWindow*& window);

}  // namespace tools
