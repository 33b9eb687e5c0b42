// How fast the command processor gets through batch files: a counting loop
// of built-in commands on the in-memory machine, and the same on a real
// (throw-away) machine where every line goes through the DOS services.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/FakeHost.h"
#include "machine/TestMachine.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/MachineHost.h"

namespace {

// 100 rounds of a loop body of six lines: IF, SET, ECHO to NUL, SHIFT, GOTO.
std::string LoopBatch() {
  std::string b = "@ECHO OFF\r\n:LOOP\r\nIF \"%1\"==\"\" GOTO END\r\nSET LAST=%1\r\nECHO %1 > NUL\r\n"
                  "IF EXIST C:\\LOOP.BAT SHIFT\r\nGOTO LOOP\r\n:END\r\n";
  return b;
}

std::string HundredArgs() {
  std::string a;
  for (int i = 0; i < 100; ++i) a += "A" + std::to_string(i) + " ";
  return a;
}

void BM_LoopInMemory(benchmark::State& state) {
  tmp::test::TFakeHost host;
  host.AddFile("C:\\LOOP.BAT", LoopBatch());
  std::string args = HundredArgs();
  for (auto _ : state) {
    tmp::TCommandProcessor p(host);
    p.RunBatch("LOOP", args);
    benchmark::DoNotOptimize(p.Env().Get("LAST"));
  }
  state.SetItemsProcessed(state.iterations() * 500);  // lines run
}
BENCHMARK(BM_LoopInMemory);

void BM_LoopOnMachine(benchmark::State& state) {
  machine::TTestMachine m;
  m.WriteFile('C', "loop.bat", LoopBatch());
  tmp::TMachineHost host("/usr/bin:/bin");
  std::string args = HundredArgs();
  for (auto _ : state) {
    tmp::TCommandProcessor p(host);
    p.RunBatch("C:\\LOOP.BAT", args);
    benchmark::DoNotOptimize(p.Env().Get("LAST"));
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoopOnMachine);

}  // namespace

BENCHMARK_MAIN();
