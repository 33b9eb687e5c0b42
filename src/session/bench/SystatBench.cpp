// What one idle update of the status window costs through the machine's
// source: one system-data read and eight process lines (or forty cells),
// the indicator, and every 12th time the two drive lines.

#include <benchmark/benchmark.h>

#include "machine/bench/LiveMachine.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"
#include "session/Systat.h"
#include "ui/StartupSettings.h"

namespace {

machine::TSysdatImage MainConsoleImage() {
  machine::TSysdatBuilder b;
  for (std::uint8_t vc = 0; vc < 8; ++vc) {
    machine::TPdSpec tmp;
    tmp.name = "Tmp" + std::to_string(vc);
    tmp.system = true;
    tmp.vc = vc;
    tmp.memBlocks = {100, 2000, 300};
    std::uint16_t pd = b.AddPd(tmp);
    b.AddConsole(0, pd);
    b.SetRunningPd(pd);
  }
  for (int i = 0; i < 3; ++i) b.AddPrinter();
  for (int i = 0; i < 2; ++i) b.AddAux();
  return b.Image();
}

void Place() {
  mdos::Os() = mdos::TOsState{};
  mdos::Os().OwnVC = 0;
  ui::Startup().firstVC = 0;
  ui::Startup().lastVC = 7;
}

void Run(benchmark::State& state, std::uint8_t mode) {
  session::TSystatState s;
  s.mode = mode;
  session::TSystatCanvas canvas;
  session::TSystatSource& src = session::MachineSystatSource();
  for (auto _ : state) {
    canvas.ResetCount();
    session::UpdateSystat(s, src, canvas);
    benchmark::DoNotOptimize(canvas.Written());
  }
}

// Over a fixed image: eight consoles of the main console.
void BM_SystatUpdateProcessesImage(benchmark::State& state) {
  machine::TTestMachine m;
  m.UseImage(MainConsoleImage());
  Place();
  Run(state, session::kSystatAll);
}
BENCHMARK(BM_SystatUpdateProcessesImage);

void BM_SystatUpdatePrintersImage(benchmark::State& state) {
  machine::TTestMachine m;
  m.UseImage(MainConsoleImage());
  Place();
  Run(state, session::kSystatPrinters);
}
BENCHMARK(BM_SystatUpdatePrintersImage);

// Over a machine whose system data is built from its registry and the
// host's process table on every read.
void BM_SystatUpdateProcessesLive(benchmark::State& state) {
  machine::TTestMachine m;
  Place();
  ui::Startup().lastVC = 3;
  Run(state, session::kSystatApplic);
}
BENCHMARK(BM_SystatUpdateProcessesLive);

// Over a machine with 64 processes on eight consoles: an update between the
// refreshes (the last system data answers) and a refresh (the host walked).
void RunLive(benchmark::State& state, bool refresh) {
  static machine::bench::TLiveMachine busy;
  Place();
  ui::Startup().lastVC = 7;
  session::TSystatState s;
  s.mode = session::kSystatAll;
  session::TSystatCanvas canvas;
  session::TSystatSource& src = session::MachineSystatSource();
  session::UpdateSystat(s, src, canvas);
  for (auto _ : state) {
    s.slowCount = refresh ? 11 : 0;
    canvas.ResetCount();
    session::UpdateSystat(s, src, canvas);
    benchmark::DoNotOptimize(canvas.Written());
  }
  state.counters["processes"] = busy.Processes();
}
void BM_SystatUpdateLiveUnchanged(benchmark::State& state) { RunLive(state, false); }
BENCHMARK(BM_SystatUpdateLiveUnchanged)->Unit(benchmark::kMicrosecond);
void BM_SystatUpdateLiveRefresh(benchmark::State& state) { RunLive(state, true); }
BENCHMARK(BM_SystatUpdateLiveRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
