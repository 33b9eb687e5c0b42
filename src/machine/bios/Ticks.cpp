/*
 * Turns real time into ticks at one process-wide atomic rate, for both the pauses and the
 * steady-clock counter.
 */
#include "machine/bios/Ticks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace machine {
namespace {
std::atomic<unsigned> gTicksPerSecond{60};
}

unsigned TicksPerSecond() { return gTicksPerSecond.load(); }

// Zero is stored as 1, since SleepTicks divides by the rate.
void SetTicksPerSecond(unsigned perSecond) { gTicksPerSecond.store(perSecond == 0 ? 1 : perSecond); }

void SleepTicks(unsigned ticks) {
  if (ticks == 0) {
    std::this_thread::yield();
    return;
  }
  // At 60 ticks a second, 3 ticks give 50000 microseconds.
  std::this_thread::sleep_for(std::chrono::microseconds(1'000'000ull * ticks / TicksPerSecond()));
}

std::uint64_t TickCount() {
  using namespace std::chrono;
  auto us = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint64_t>(us) * TicksPerSecond() / 1'000'000ull;
}

}  // namespace machine
