// The live system data on a machine with 64 processes (LiveMachine.h): a
// read when nothing changed, a refresh that walks the host, and one
// console's walk and publication as its command processor does them.

#include <benchmark/benchmark.h>

#include "machine/bench/LiveMachine.h"
#include "machine/system/LiveState.h"
#include "machine/system/Sysdat.h"

namespace {

machine::bench::TLiveMachine& Busy() {
  static machine::bench::TLiveMachine busy;
  return busy;
}

void BM_LiveReadUnchanged(benchmark::State& state) {
  Busy();
  machine::S_ReadSysdatLive(true);
  for (auto _ : state) benchmark::DoNotOptimize(machine::S_ReadSysdatLive(false).bytes.data());
  state.counters["processes"] = Busy().Processes();
}
BENCHMARK(BM_LiveReadUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LiveRefresh(benchmark::State& state) {
  Busy();
  for (auto _ : state) benchmark::DoNotOptimize(machine::S_ReadSysdatLive(true).bytes.data());
  state.counters["processes"] = Busy().Processes();
}
BENCHMARK(BM_LiveRefresh)->Unit(benchmark::kMicrosecond);

void BM_LiveWalkOneConsole(benchmark::State& state) {
  Busy();
  const std::vector<machine::TConsoleClaim> claims = machine::ConsoleClaims();
  for (auto _ : state) benchmark::DoNotOptimize(machine::WalkConsole(claims.front()).openDrives);
}
BENCHMARK(BM_LiveWalkOneConsole)->Unit(benchmark::kMicrosecond);

// For comparison, the least look the host allows: the children file of each
// process of one console (8 opens, reads and closes), and nothing else.
void BM_HostChildrenFilesOfOneConsole(benchmark::State& state) {
  Busy();
  const std::vector<machine::TConsoleClaim> claims = machine::ConsoleClaims();
  std::vector<pid_t> pids{claims.front().pid};
  for (pid_t k : machine::HostChildren(claims.front().pid)) pids.push_back(k);
  char buf[1024];
  for (auto _ : state) {
    for (pid_t p : pids) {
      std::string path = "/proc/" + std::to_string(p) + "/task/" + std::to_string(p) + "/children";
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      benchmark::DoNotOptimize(::read(fd, buf, sizeof buf));
      ::close(fd);
    }
  }
  state.counters["processes"] = static_cast<double>(pids.size());
}
BENCHMARK(BM_HostChildrenFilesOfOneConsole)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
