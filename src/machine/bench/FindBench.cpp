// Directory searches over 10 000 host files against `ls -l` of the same
// directory, and the cost of assigning short names as directories grow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "machine/dos/Dos.h"
#include "machine/dos/DosNames.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

constexpr int kFiles = 10000;

// A directory of 10 000 files: a third fit 8.3, the rest need aliases,
// many of them sharing their first six characters.
TTestMachine& BigMachine() {
  static TTestMachine m;
  static bool made = false;
  if (!made) {
    made = true;
    m.WriteFile('C', "big/f0.txt", "x");
    for (int i = 1; i < kFiles; ++i) {
      std::string name = i % 3 == 0 ? "f" + std::to_string(i) + ".txt"
                                    : "long report name " + std::to_string(i) + ".document";
      std::ofstream(m.Drive('C') + "/big/" + name, std::ios::app);
    }
  }
  return m;
}

int FindAll() {
  TSearchRec rec;
  int n = 0;
  for (std::uint16_t rc = Dos_FindFirst("C:\\BIG\\*.*", 0x10, rec); rc == 0; rc = Dos_FindNext(rec)) ++n;
  return n;
}

double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One run measures both and reports find / ls as "ratio".
void BM_FindFirstNextVsLsL(benchmark::State& state) {
  TTestMachine& m = BigMachine();
  std::string ls = "ls -l '" + m.Drive('C') + "/big' > /dev/null";
  double find = 0, list = 0;
  int found = 0;
  for (auto _ : state) {
    find += Seconds([&] { found = FindAll(); });
    list += Seconds([&] { benchmark::DoNotOptimize(std::system(ls.c_str())); });
  }
  auto it = static_cast<double>(state.iterations());
  state.counters["files"] = found;
  state.counters["find_ms"] = 1000 * find / it;
  state.counters["ls_l_ms"] = 1000 * list / it;
  state.counters["ratio"] = find / list;
}
BENCHMARK(BM_FindFirstNextVsLsL)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindFirstNext(benchmark::State& state) {
  BigMachine();
  for (auto _ : state) benchmark::DoNotOptimize(FindAll());
}
BENCHMARK(BM_FindFirstNext)->Unit(benchmark::kMillisecond);

// The same search with file security on: every entry's owner, rights and
// password go to the security area.
void BM_FindFirstNextWithSecurity(benchmark::State& state) {
  TTestMachine& m = BigMachine();
  m.cfg.security = true;
  m.Apply();
  for (auto _ : state) benchmark::DoNotOptimize(FindAll());
  m.cfg.security = false;
  m.Apply();
}
BENCHMARK(BM_FindFirstNextWithSecurity)->Unit(benchmark::kMillisecond);

// Alias assignment over n names sharing one prefix: must grow like n log n.
void BM_AssignDosNames(benchmark::State& state) {
  std::vector<THostEntry> e;
  for (int i = 0; i < state.range(0); ++i) e.push_back({"long report name " + std::to_string(i) + ".document", false, false});
  for (auto _ : state) benchmark::DoNotOptimize(AssignDosNames(e));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignDosNames)->RangeMultiplier(4)->Range(1000, 256000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
