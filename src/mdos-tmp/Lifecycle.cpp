#include "mdos-tmp/Lifecycle.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/system/Registry.h"
#include "mdos-tmp/ConsoleTerminal.h"

namespace tmp {
namespace {

// How long the console's processes get to end after SIGHUP (a program may
// save its work, as on a hung-up terminal) before SIGKILL.
constexpr int kGraceMs = 1500;
// How long SIGKILL is repeated for processes that this one may not signal.
constexpr int kKillMs = 2000;

std::mutex gSpawn;               // a program's start against the console's end
bool gEnding = false;            // under gSpawn
std::atomic<pid_t> gRunning{0};  // the program in front, 0 = none
bool gSubreaper = false;         // orphans below this process come back to it

// The processor hears of the guard's end by this signal, which nothing
// else sends and no shell ignores.
int GuardGoneSignal() { return SIGRTMIN; }

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Park() {
  for (;;) ::pause();
}

void ReapChildren() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::vector<pid_t> LiveDescendants() {
  ReapChildren();
  return machine::HostDescendants(::getpid());
}

std::atomic<void (*)()> gAtEnd{nullptr};

// Marks the console as ending; false when it already is.
bool BeginEnd() {
  std::lock_guard<std::mutex> lock(gSpawn);
  if (gEnding) return false;
  gEnding = true;
  return true;
}

[[noreturn]] void EndConsole(int sig) {
  if (!BeginEnd()) Park();  // the processor is leaving on its own
  const bool programInFront = gRunning.load() != 0;
  EndDescendants(kGraceMs);
  if (void (*atEnd)() = gAtEnd.load()) atEnd();
  if (HaveConsoleTerminal()) {
    if (programInFront)
      ResetConsoleTerminal(true);
    else
      RestoreTerminalModes();
  }
  ::_exit(128 + sig);
}

[[noreturn]] void RunGuard(pid_t processor) {
  sigset_t wanted;
  sigemptyset(&wanted);
  for (int s : {SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&wanted, s);
  int code = 0;
  bool abnormal = false;
  for (;;) {
    siginfo_t info{};
    int sig = ::sigwaitinfo(&wanted, &info);
    if (sig < 0) continue;
    if (sig != SIGCHLD) {
      // The guard itself is told to end (or its terminal hung up).
      code = 128 + sig;
      abnormal = true;
      break;
    }
    bool ended = false, noChildren = false;
    int status = 0;
    for (;;) {
      pid_t w = ::waitpid(-1, &status, WNOHANG);
      if (w == processor) {
        ended = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        abnormal = !WIFEXITED(status);
      }
      if (w < 0 && errno == ECHILD) noChildren = true;
      if (w <= 0) break;
    }
    if (ended || noChildren) break;
  }
  EndDescendants(kGraceMs);
  if (abnormal && HaveConsoleTerminal()) ResetConsoleTerminal(true);
  ::_exit(code);
}

}  // namespace

void EndDescendants(int graceMs) {
  std::vector<pid_t> left = LiveDescendants();
  if (left.empty()) return;
  for (pid_t p : left) {
    ::kill(p, SIGHUP);
    ::kill(p, SIGCONT);
  }
  const long long graceEnd = NowMs() + graceMs;
  while (!(left = LiveDescendants()).empty() && NowMs() < graceEnd) ::usleep(10000);
  // The rest, and whatever they started meanwhile.
  const long long killEnd = NowMs() + kKillMs;
  while (!left.empty()) {
    for (pid_t p : left) ::kill(p, SIGKILL);
    if (NowMs() >= killEnd) break;
    ::usleep(10000);
    left = LiveDescendants();
  }
  // The ended ones have all come back to this subreaper: none is left a zombie.
  ReapChildren();
}

pid_t StartConsoleGuard() {
  SaveConsoleTerminal();
  std::fflush(nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Blocked before the fork, so that no signal for the guard is lost; the
  // terminal's Ctrl+C and Ctrl+\ are the processor's, never the guard's.
  sigset_t guardSet, old;
  sigemptyset(&guardSet);
  for (int s : {SIGTERM, SIGHUP, SIGCHLD, SIGINT, SIGQUIT}) sigaddset(&guardSet, s);
  ::sigprocmask(SIG_BLOCK, &guardSet, &old);
  const pid_t guard = ::getpid();
  const pid_t processor = ::fork();
  if (processor < 0) {
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    gSubreaper = true;
    return 0;
  }
  if (processor > 0) RunGuard(processor);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::prctl(PR_SET_PDEATHSIG, GuardGoneSignal());
  if (::getppid() != guard) ::raise(GuardGoneSignal());  // the guard ended before this line
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  gSubreaper = true;
  return guard;
}

void AtConsoleEnd(void (*fn)()) { gAtEnd = fn; }

void WatchConsoleEnd() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, GuardGoneSignal()}) sigaddset(&set, s);
  // Blocked in every thread, taken by the watcher alone.
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    while (::sigwait(&set, &sig) != 0) {
    }
    // The guard's end counts as the terminal hanging up.
    EndConsole(sig == GuardGoneSignal() ? SIGHUP : sig);
  }).detach();
}

void LeaveConsole(int code) {
  if (!BeginEnd()) Park();  // a signal is ending the console: its end exits
  RestoreTerminalModes();
  std::fflush(nullptr);
  // No static destructors: the watcher thread may still be waiting.
  ::_exit(code);
}

pid_t ForkConsoleChild() {
  gSpawn.lock();
  if (gEnding) {
    gSpawn.unlock();
    Park();
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the program's exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    return 0;
  }
  if (pid > 0) gRunning = pid;
  gSpawn.unlock();
  return pid;
}

bool WaitConsoleChild(pid_t pid, int& status, const std::function<void()>& meanwhile) {
  bool ok = false;
  // With something to do meanwhile: sleep on the program's pidfd between
  // the calls, reaping returned orphans on the way.
  int pidfd = meanwhile ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
  for (int interval = 20; pidfd >= 0 && !ok; interval = 1000) {
    struct pollfd p {pidfd, POLLIN, 0};
    int r = ::poll(&p, 1, interval);
    if (r < 0 && errno == EINTR) continue;
    if (r != 0) break;  // it ended (or poll failed): the wait below takes it
    meanwhile();
    for (int st = 0; gSubreaper;) {
      pid_t w = ::waitpid(-1, &st, WNOHANG);
      if (w <= 0) break;
      if (w == pid) {
        status = st;
        ok = true;
        break;
      }
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  while (!ok) {
    int st = 0;
    pid_t w = ::waitpid(gSubreaper ? -1 : pid, &st, 0);
    if (w == pid) {
      status = st;
      ok = true;
      break;
    }
    if (w < 0 && errno != EINTR) break;  // taken by the console's end
  }
  gSpawn.lock();
  if (gEnding) {
    gSpawn.unlock();
    Park();
  }
  gRunning = 0;
  gSpawn.unlock();
  return ok;
}

}  // namespace tmp
