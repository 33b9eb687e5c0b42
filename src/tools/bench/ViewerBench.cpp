// Reading a full-size text file into the viewer's lines (16 380 lines of
// 60 characters with tabs) and a search through all of them that finds
// nothing: the two waits the user sees behind the please-wait windows.
#include <benchmark/benchmark.h>

#include <string>

#include "machine/TestMachine.h"
#include "toolkit/Collections.h"
#include "tools/TextViewer.h"
#include "tools/ViewerText.h"

namespace {

machine::TTestMachine& BigFile() {
  static machine::TTestMachine m;
  static bool made = false;
  if (!made) {
    made = true;
    std::string text;
    for (int i = 0; i < toolkit::kMaxCollectionSize; ++i) {
      text += "Line " + std::to_string(i) + "\tof a long listing with a few words\tand numbers 12345\r\n";
    }
    m.WriteFile('C', "big.txt", text);
  }
  return m;
}

void BM_LoadFullFile(benchmark::State& state) {
  BigFile();
  for (auto _ : state) {
    tools::TLineCollection lines;
    tools::TLoadResult r = tools::LoadTextLines("C:\\BIG.TXT", lines, nullptr);
    benchmark::DoNotOptimize(r.count);
  }
}
BENCHMARK(BM_LoadFullFile)->Unit(benchmark::kMillisecond);

void BM_SearchWithoutMatch(benchmark::State& state) {
  BigFile();
  tools::TLineCollection lines;
  tools::LoadTextLines("C:\\BIG.TXT", lines, nullptr);
  for (auto _ : state) {
    auto m = tools::SearchLines(
        lines.Count(), [&lines](int i) { return lines.At(i); }, "NOT IN THERE", 0, nullptr);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
