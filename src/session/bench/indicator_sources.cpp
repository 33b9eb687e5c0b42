// What one idle pass of the menu costs the indicators: reading the wall
// clock, the BIOS keyboard flags and the own console's state word on a test
// machine, and a whole update of both views when nothing changed.
#include <benchmark/benchmark.h>

#include "machine/TestMachine.h"
#include "session/IndicatorViews.h"

namespace {

void BM_LocalWallTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(session::LocalWallTime());
}
BENCHMARK(BM_LocalWallTime);

void BM_BiosKeyboardFlags(benchmark::State& state) {
  machine::TTestMachine m;
  for (auto _ : state) benchmark::DoNotOptimize(session::BiosKeyboardFlags());
}
BENCHMARK(BM_BiosKeyboardFlags);

void BM_OwnConsoleState(benchmark::State& state) {
  machine::TTestMachine m;
  for (auto _ : state) benchmark::DoNotOptimize(session::OwnConsoleState());
}
BENCHMARK(BM_OwnConsoleState);

void BM_UnchangedUpdate(benchmark::State& state) {
  session::TClockText clock;
  session::TKeyStateText keys;
  session::TWallTime t = session::LocalWallTime();
  clock.Update(t.hour, t.minute, t.second, nullptr);
  keys.Update(0, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(clock.Update(t.hour, t.minute, t.second, nullptr));
    benchmark::DoNotOptimize(keys.Update(0, 0));
  }
}
BENCHMARK(BM_UnchangedUpdate);

}  // namespace

BENCHMARK_MAIN();
