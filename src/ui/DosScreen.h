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

// Discards typed-ahead keys, pausing 3 ticks after each round, so that
// auto-repeat cannot run ahead of the screen.
void FlushKeyboard();

}  // namespace ui
