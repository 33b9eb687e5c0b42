// Cost of evaluating calculator lines: ordinary formulas, a built-in macro,
// and the worst case of macros that expand into each other until the line's
// expansion budget is used up.
#include <benchmark/benchmark.h>

#include "calc/ResultFile.h"
#include "calc/tests/TestHost.h"

namespace {

void EvaluateLines(benchmark::State& state, const char* line, calc::test::TTestHost& host) {
  calc::TCalcSettings settings;
  for (auto _ : state) benchmark::DoNotOptimize(calc::EvaluateLine(line, settings, host));
}

void BM_TypicalLine(benchmark::State& state) {
  calc::test::TTestHost host;
  EvaluateLines(state, "20*LOG(125/6); 20*LOG(1.5E3/2); SIN(30)+COS(60)^2", host);
}
BENCHMARK(BM_TypicalLine);

void BM_PolarMacro(benchmark::State& state) {
  calc::test::TTestHost host;
  EvaluateLines(state, "POL 3 4", host);
}
BENCHMARK(BM_PolarMacro);

void BM_LastResult(benchmark::State& state) {
  calc::test::TTestHost host;
  EvaluateLines(state, "$+1", host);
}
BENCHMARK(BM_LastResult);

// Two macros naming each other: the line runs until its expansion budget
// is spent (the test host's Exit returns instead of ending the program).
void BM_MutualRecursionBound(benchmark::State& state) {
  calc::test::TTestHost host;
  host.env["AB"] = "1+BA";
  host.env["BA"] = "AB";
  EvaluateLines(state, "AB", host);
}
BENCHMARK(BM_MutualRecursionBound);

void BM_FormatResult(benchmark::State& state) {
  calc::TExtended x = 1.0L / 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc::FormatResult(x));
    benchmark::DoNotOptimize(calc::FormatResult(x * 1E-7L));
  }
}
BENCHMARK(BM_FormatResult);

}  // namespace

BENCHMARK_MAIN();
