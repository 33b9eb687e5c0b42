// Reading a directory into a file list: 2 000 and 10 000 files in name and
// date order, and the text-extension pattern that runs twenty searches.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "files/FileList.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"

namespace {

machine::TTestMachine& BenchMachine() {
  static machine::TTestMachine m;
  static bool made = false;
  if (!made) {
    made = true;
    for (int n : {2000, 10000}) {
      std::string dir = "d" + std::to_string(n);
      // The output streams below create no directories, so dN has to exist before they open their
      // files; this first file goes through the machine for that reason.
      m.WriteFile('C', dir + "/f0.txt", "x");
      for (int i = 1; i < n; ++i) {
        const char* ext = i % 4 == 0 ? ".txt" : i % 4 == 1 ? ".doc" : i % 4 == 2 ? ".exe" : ".dat";
        // Sizes run from 0 to 96 bytes and repeat, f97 being empty again, so a sort by size meets
        // many equal keys.
        std::ofstream(m.Drive('C') + "/" + dir + "/f" + std::to_string(i) + ext) << std::string(i % 97, 'x');
      }
    }
  }
  return m;
}

void BM_ReadFileEntries(benchmark::State& state) {
  BenchMachine();
  mdos::Os() = mdos::TOsState{};
  const int n = static_cast<int>(state.range(0));
  files::SortMode = static_cast<std::uint8_t>(state.range(1));
  const std::string pattern = state.range(2) ? "C:\\D" + std::to_string(n) + "\\*.T__" : "C:\\D" + std::to_string(n) + "\\*.*";
  int count = 0;
  for (auto _ : state) {
    files::TScanReport report;
    // The list is built and destroyed within one iteration, so the measured time includes freeing
    // its entries.
    auto list = files::ReadFileEntries(pattern, report);
    count = list->Count();
    benchmark::DoNotOptimize(list);
  }
  // The sort mode is a global shared by all cases, so it goes back to name order after the loop.
  files::SortMode = files::smName;
  state.counters["entries"] = count;
}
BENCHMARK(BM_ReadFileEntries)
    ->Args({2000, files::smName, 0})
    ->Args({2000, files::smDate, 0})
    ->Args({2000, files::smName, 1})
    ->Args({10000, files::smName, 0})
    ->Args({10000, files::smSize, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
