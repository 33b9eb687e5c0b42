// What one refresh of the status window costs: eight process lines or forty
// printer and aux cells, over a fixed image and through the machine's
// fresh system-data read.

#include <benchmark/benchmark.h>

#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Status.h"
#include "mdos/SysCalls.h"

namespace {

machine::TSysdatImage TerminalImage() {
  machine::TSysdatBuilder b;
  for (std::uint8_t vc = 0; vc < 8; ++vc) {
    machine::TPdSpec tmp;
    tmp.name = "Tmp" + std::to_string(vc);
    tmp.system = true;
    tmp.vc = vc;
    tmp.memBlocks = {100, 2000, 300};
    std::uint16_t pd = b.AddPd(tmp);
    b.AddConsole(vc < 4 ? 0 : 1, pd);
    b.SetRunningPd(pd);
  }
  for (int i = 0; i < 3; ++i) b.AddPrinter();
  for (int i = 0; i < 2; ++i) b.AddAux();
  return b.Image();
}

mdos::TOsState State() {
  mdos::TOsState os;
  os.OwnVC = 5;
  os.StationNo = 1;
  os.StationFirstVC = 4;
  os.StationLastVC = 7;
  return os;
}

void BM_ProcessLinesOverImage(benchmark::State& state) {
  machine::TSysdatImage img = TerminalImage();
  mdos::TSysdat sys(img.View());
  mdos::TOsState os = State();
  for (auto _ : state) {
    for (unsigned vc = 0; vc < 8; ++vc) benchmark::DoNotOptimize(mdos::ProcessLine(sys, os, vc, true));
  }
}
BENCHMARK(BM_ProcessLinesOverImage);

void BM_CellsOverImage(benchmark::State& state) {
  machine::TSysdatImage img = TerminalImage();
  mdos::TSysdat sys(img.View());
  mdos::TOsState os = State();
  for (auto _ : state) {
    for (unsigned n = 0; n < 20; ++n) {
      benchmark::DoNotOptimize(mdos::PrinterCell(sys, os, n));
      benchmark::DoNotOptimize(mdos::AuxCell(sys, os, n));
    }
  }
}
BENCHMARK(BM_CellsOverImage);

// The live calls read the system data afresh each time, as the program does.
void BM_ProcessLinesLive(benchmark::State& state) {
  machine::TTestMachine m;
  m.UseImage(TerminalImage());
  mdos::Os() = State();
  for (auto _ : state) {
    for (unsigned vc = 0; vc < 8; ++vc) benchmark::DoNotOptimize(mdos::ProcessLine(vc, true));
  }
}
BENCHMARK(BM_ProcessLinesLive);

// One fresh read of a machine's system data built from its registry and the
// host's process table (no fixed image): what every live call pays.
void BM_SnapshotOfLiveMachine(benchmark::State& state) {
  machine::TTestMachine m;
  for (auto _ : state) {
    mdos::TSnapshot snap;
    benchmark::DoNotOptimize(snap.Sys().Word(0x68));
  }
}
BENCHMARK(BM_SnapshotOfLiveMachine);

}  // namespace

BENCHMARK_MAIN();
