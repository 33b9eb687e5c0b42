#pragma once
// Pauses of the program's screens, in machine ticks. They go through the
// toolkit so that the screen is up to date before the pause and a test
// driver's clock follows them.

namespace ui {

void Pause(unsigned ticks);

}  // namespace ui
