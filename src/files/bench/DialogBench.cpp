// The file selection dialog's reading of a directory of 10 000 files with
// file security on, against `LC_ALL=C ls -l` of the same directory. Both are
// processor time of the process doing the work (the reading thread, ls as a
// child): the pauses between searches are sleeps and cost none of it.
// Counter `ratio` = read / ls, each the least of 15 runs; `first_ratio` the
// same for the process's first reading (before any security is known).
//
// DIALOG_SCANS=k runs k readings and nothing else (no ls): two runs under
// `strace -c -f` with different k give the system calls per entry
// (see dialog_syscalls.sh).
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
#include <pwd.h>

#include "files/FileList.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"

namespace {

constexpr int kFiles = 10000;

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double LsCpu(const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("LC_ALL", "C", 1);
    execlp("ls", "ls", "-l", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// A machine with security on, the caller its user 1 of group 1, and a
// directory of 10 000 files of several extensions and sizes.
machine::TTestMachine& BenchMachine() {
  static machine::TTestMachine m;
  static bool made = false;
  if (!made) {
    made = true;
    m.cfg.security = true;
    m.cfg.securityArea = 0x350;
    const passwd* pw = getpwuid(geteuid());
    m.cfg.users.push_back({pw ? pw->pw_name : "", 1, 1, 0});
    m.Apply();
    m.WriteFile('C', "big/f0.txt", "x");
    for (int i = 1; i < kFiles; ++i) {
      const char* ext = i % 4 == 0 ? ".txt" : i % 4 == 1 ? ".doc" : i % 4 == 2 ? ".exe" : ".dat";
      std::ofstream(m.Drive('C') + "/big/f" + std::to_string(i) + ext) << std::string(i % 97, 'x');
    }
  }
  mdos::Os() = mdos::TOsState{};
  mdos::Os().UserNo = 1;
  mdos::Os().GroupNo = 1;
  mdos::Os().SecurityArea = 0x350;
  return m;
}

int ReadOnce() {
  files::TScanReport report;
  auto list = files::ReadFileEntries("C:\\BIG\\*.*", report);
  return list->Count();
}

void BM_DialogReadVsLsL(benchmark::State& state) {
  machine::TTestMachine& m = BenchMachine();
  std::string dir = m.Drive('C') + "/big";
  // The first reading of the process, as a freshly started program does it:
  // no security known yet.
  double f0 = ThreadCpu();
  ReadOnce();
  double first = ThreadCpu() - f0;
  LsCpu(dir);
  // The least of each side: other load on the host only ever adds.
  double read = 1e9, ls = 1e9;
  int count = 0;
  for (auto _ : state) {
    double t0 = ThreadCpu();
    count = ReadOnce();
    read = std::min(read, ThreadCpu() - t0);
    ls = std::min(ls, LsCpu(dir));
  }
  state.counters["read_ms"] = 1000 * read;
  state.counters["ls_ms"] = 1000 * ls;
  state.counters["ratio"] = read / ls;
  state.counters["first_ms"] = 1000 * first;
  state.counters["first_ratio"] = first / ls;
  state.counters["entries"] = count;
}
BENCHMARK(BM_DialogReadVsLsL)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (const char* k = std::getenv("DIALOG_SCANS")) {
    BenchMachine();
    for (int i = std::atoi(k); i > 0; --i) ReadOnce();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
