#pragma once
// The machine's system tick: the unit of every pause of the program.

#include <cstdint>

namespace machine {

// Sleeps `ticks` whole ticks of the machine's tick length; 0 gives up the
// processor once.
void SleepTicks(unsigned ticks);

// Ticks per second of this machine (default 60).
unsigned TicksPerSecond();
void SetTicksPerSecond(unsigned perSecond);

// Monotonic tick counter since an arbitrary start.
std::uint64_t TickCount();

}  // namespace machine
