// The command-file catalogue over 1 000 and 16 000 command files whose first
// line is a REM, against `LC_ALL=C grep -m1 -i rem` over the same files.
// Both sides are processor time of the process doing the work (the scan's
// own thread, grep as a child), so that other load on the host does not
// count; each figure is the least of eight runs. One run reports every ratio:
//   ratio1000, ratioLarge  scan / grep for the same files
//   growth                 scan of 16 000 / scan of 1 000 (16 = linear)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "machine/TestMachine.h"
#include "mdos/OsState.h"
#include "shell/Catalogue.h"
#include "shell/DosCatalogueSource.h"

namespace {

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Processor time (user + system) of one child running argv in dir, output to /dev/null.
double ChildCpu(const std::string& dir, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("LC_ALL", "C", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

struct TSet {
  std::string hostDir;
  std::string dosDir;
  std::vector<std::string> grepArgs;
};

machine::TTestMachine& BenchMachine() {
  static machine::TTestMachine m;
  return m;
}

TSet MakeSet(int n) {
  machine::TTestMachine& m = BenchMachine();
  TSet s;
  std::string rel = "cmd" + std::to_string(n);
  s.dosDir = "C:\\CMD" + std::to_string(n);
  s.hostDir = m.Drive('C') + "/" + rel;
  m.WriteFile('C', rel + "/c0.bat", "rem command 0\r\n@echo off\r\n");
  s.grepArgs = {"grep", "-m1", "-i", "rem", "c0.bat"};
  for (int i = 1; i < n; ++i) {
    std::string name = "c" + std::to_string(i) + ".bat";
    std::ofstream(s.hostDir + "/" + name) << "rem command " << i << "\r\n@echo off\r\nprog %1\r\n";
    s.grepArgs.push_back(name);
  }
  return s;
}

double ScanCpu(const TSet& s, int& count) {
  setenv("ZELK", s.dosDir.c_str(), 1);
  shell::TDosCatalogueSource source;
  shell::TCommandDirs dirs;
  shell::TCommandCollection catalogue(false);
  double t0 = ThreadCpu();
  shell::ScanCommandDirs(source, dirs, catalogue);
  double t = ThreadCpu() - t0;
  count = catalogue.Count();
  return t;
}

void BM_CatalogueVsGrep(benchmark::State& state) {
  mdos::Os() = mdos::TOsState{};
  static TSet small = MakeSet(1000);
  // CATALOGUE_LARGE changes the large set (a quadratic scan never ends at 16 000).
  static const int largeN = std::getenv("CATALOGUE_LARGE") ? std::atoi(std::getenv("CATALOGUE_LARGE")) : 16000;
  static TSet large = MakeSet(largeN);
  int n1 = 0, n2 = 0;
  ScanCpu(small, n1);  // warm the host's caches for both sides
  ScanCpu(large, n2);
  ChildCpu(small.hostDir, small.grepArgs);
  ChildCpu(large.hostDir, large.grepArgs);
  // The least of each: other load on the host only ever adds.
  double scan1 = 1e9, scan2 = 1e9, grep1 = 1e9, grep2 = 1e9;
  for (auto _ : state) {
    scan1 = std::min(scan1, ScanCpu(small, n1));
    grep1 = std::min(grep1, ChildCpu(small.hostDir, small.grepArgs));
    scan2 = std::min(scan2, ScanCpu(large, n2));
    grep2 = std::min(grep2, ChildCpu(large.hostDir, large.grepArgs));
  }
  state.counters["scan1000_ms"] = 1000 * scan1;
  state.counters["grep1000_ms"] = 1000 * grep1;
  state.counters["scanLarge_ms"] = 1000 * scan2;
  state.counters["grepLarge_ms"] = 1000 * grep2;
  state.counters["ratio1000"] = scan1 / grep1;
  state.counters["ratioLarge"] = scan2 / grep2;
  state.counters["growth"] = scan2 / scan1;
  state.counters["listed1000"] = n1;
  state.counters["listedLarge"] = n2;
}
BENCHMARK(BM_CatalogueVsGrep)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
