#pragma once
// The DOS screen: what the terminal showed before ZELK2 started. Leaving the
// toolkit's screen shows it again (the hand-over, the show-screen command and
// the normal end); the application installs how that is done.

#include <functional>

namespace ui {

// Installed by start-up once the application's display exists: `restore`
// leaves the toolkit screen, `resume` takes it back.
void SetDosScreenHooks(std::function<void()> restore, std::function<void()> resume);

// Shows the DOS screen again with the cursor where it was (no effect when the
// toolkit screen was never shown or is already left).
void RestoreDosScreen();
// Takes the toolkit screen back after RestoreDosScreen.
void ResumeToolkitScreen();

// While a key is waiting: takes it (and every code behind it), then pauses
// 3 ticks, so that auto-repeat cannot run ahead of the screen. Returns at
// once when none is waiting.
void FlushKeyboard();
// The same over given services: takeWaiting discards what waits and says
// whether anything did; pause sleeps ticks. Returns the rounds taken.
unsigned FlushKeyboardWith(const std::function<bool()>& takeWaiting, const std::function<void(unsigned)>& pause);

}  // namespace ui
