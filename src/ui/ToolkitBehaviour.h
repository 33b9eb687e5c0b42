#pragma once
// The program's settings of the toolkit's loops: the pause of every
// mouse-tracking loop, key draining in scroll bars, list viewers and
// keyboard move/resize, and the keyboard press of buttons.

namespace ui {

// Pauses in ticks on each turn of a tracking loop.
inline constexpr unsigned kMouseWaitTicks = 1;
inline constexpr unsigned kWindowDragTicks = 2;
inline constexpr unsigned kListViewerTicks = 2;
inline constexpr unsigned kScrollBarTicks = 3;
inline constexpr unsigned kInputSelectTicks = 3;
inline constexpr unsigned kButtonHoldTicks = 3;
// Keyboard move/resize: pause after each step.
inline constexpr unsigned kMoveResizeStepTicks = 1;
// A button pressed from the keyboard.
inline constexpr unsigned kButtonDrainPauseTicks = 3;
inline constexpr unsigned kButtonRepeatPauseTicks = 5;
inline constexpr unsigned kDefaultButtonLookTicks = 10;

// Sets the toolkit's tuning to the values above (done once at start-up and
// by every screen test of the program).
void InstallToolkitBehaviour();

}  // namespace ui
