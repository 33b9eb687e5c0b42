// Ending a console's processes: every kind of process a program can leave
// behind is found among the descendants of a subreaper and ended, those
// that ignore SIGHUP or are stopped by SIGKILL, and none is left a zombie.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "machine/system/Registry.h"
#include "mdos-tmp/Lifecycle.h"

namespace tmp {
namespace {

// What a program can leave behind on a console.
enum class TKind { Child, Grandchild, OwnSession, Orphan, IgnoresHangUp, Stopped };

struct TLeftCase {
  const char* name;
  std::vector<TKind> kinds;
};
void PrintTo(const TLeftCase& c, std::ostream* os) { *os << c.name; }

[[noreturn]] void Sleep(bool ignoreHangUp) {
  if (ignoreHangUp) ::signal(SIGHUP, SIG_IGN);  // stays ignored across exec
  ::execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
  ::_exit(127);
}

// Starts one process of the kind; returns the pid of the sleeper (for a
// grandchild and an orphan: the one its middle process started).
pid_t Leave(TKind kind) {
  int link[2];
  if (::pipe(link) != 0) return -1;
  pid_t p = ::fork();
  if (p == 0) {
    ::close(link[0]);
    switch (kind) {
      case TKind::Child:
      case TKind::Stopped:
        Sleep(false);
      case TKind::IgnoresHangUp:
        Sleep(true);
      case TKind::OwnSession:
        ::setsid();
        Sleep(false);
      case TKind::Grandchild:
      case TKind::Orphan: {
        pid_t q = ::fork();
        if (q == 0) {
          if (kind == TKind::Orphan) ::setsid();
          Sleep(false);
        }
        (void)!::write(link[1], &q, sizeof q);
        if (kind == TKind::Orphan) ::_exit(0);  // the middle one leaves its child
        for (;;) ::pause();
      }
    }
    ::_exit(127);
  }
  ::close(link[1]);
  pid_t sleeper = p;
  if (kind == TKind::Grandchild || kind == TKind::Orphan) {
    if (::read(link[0], &sleeper, sizeof sleeper) != static_cast<ssize_t>(sizeof sleeper)) sleeper = -1;
  }
  if (kind == TKind::Orphan) ::waitpid(p, nullptr, 0);
  ::close(link[0]);
  return sleeper;
}

std::string Comm(pid_t p) {
  std::ifstream in("/proc/" + std::to_string(p) + "/comm");
  std::string comm;
  std::getline(in, comm);
  return comm;
}

bool Running(pid_t p) {
  std::ifstream in("/proc/" + std::to_string(p) + "/stat");
  std::string s;
  if (!std::getline(in, s)) return false;
  std::size_t close = s.rfind(')');
  return close != std::string::npos && close + 2 < s.size() && s[close + 2] != 'Z';
}

class LeftBehind : public ::testing::TestWithParam<TLeftCase> {};

TEST_P(LeftBehind, EndDescendantsEndsEveryOneAndReapsThem) {
  const TLeftCase& t = GetParam();
  int pids[2], report[2];
  ASSERT_EQ(::pipe2(pids, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  // A subreaper of its own, so that the test runner's processes stay out.
  pid_t keeper = ::fork();
  ASSERT_GE(keeper, 0);
  if (keeper == 0) {
    ::close(pids[0]);
    ::close(report[0]);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<pid_t> mine;
    for (TKind k : t.kinds) mine.push_back(Leave(k));
    for (pid_t q : mine) (void)!::write(pids[1], &q, sizeof q);
    ::close(pids[1]);
    // Until every sleeper runs its program and the orphans have come back.
    std::vector<pid_t> found;
    for (int i = 0; i < 1000; ++i) {
      found = machine::HostDescendants(::getpid());
      bool ready = true;
      for (pid_t q : mine)
        ready = ready && Comm(q) == "sleep" && std::find(found.begin(), found.end(), q) != found.end();
      if (ready) break;
      ::usleep(10000);
    }
    for (std::size_t i = 0; i < mine.size(); ++i)
      if (t.kinds[i] == TKind::Stopped) ::kill(mine[i], SIGSTOP);
    int found0 = 0;
    for (pid_t q : mine) found0 += std::find(found.begin(), found.end(), q) != found.end() ? 1 : 0;
    EndDescendants(300);
    int left = static_cast<int>(machine::HostDescendants(::getpid()).size());
    int zombies = ::waitpid(-1, nullptr, WNOHANG) > 0 ? 1 : 0;
    int facts[3] = {found0, left, zombies};
    (void)!::write(report[1], facts, sizeof facts);
    ::_exit(0);
  }
  ::close(pids[1]);
  ::close(report[1]);
  std::vector<pid_t> started;
  pid_t p = 0;
  while (started.size() < t.kinds.size() && ::read(pids[0], &p, sizeof p) == static_cast<ssize_t>(sizeof p))
    started.push_back(p);
  int facts[3] = {-1, -1, -1};
  ASSERT_EQ(::read(report[0], facts, sizeof facts), static_cast<ssize_t>(sizeof facts));
  ::waitpid(keeper, nullptr, 0);
  ::close(pids[0]);
  ::close(report[0]);
  ASSERT_EQ(started.size(), t.kinds.size());
  EXPECT_EQ(facts[0], static_cast<int>(t.kinds.size())) << "not every process was found below the subreaper";
  EXPECT_EQ(facts[1], 0) << "processes were left";
  EXPECT_EQ(facts[2], 0) << "an ended process was left a zombie";
  for (pid_t s : started) {
    EXPECT_FALSE(Running(s)) << "process " << s << " still runs";
    if (Running(s)) ::kill(s, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftBehind,
                         ::testing::Values(TLeftCase{"OneChild", {TKind::Child}},
                                           TLeftCase{"AGrandchild", {TKind::Grandchild}},
                                           TLeftCase{"AChildInASessionOfItsOwn", {TKind::OwnSession}},
                                           TLeftCase{"AnOrphanThatCameBack", {TKind::Orphan}},
                                           TLeftCase{"OneThatIgnoresHangUp", {TKind::IgnoresHangUp}},
                                           TLeftCase{"AStoppedOne", {TKind::Stopped}},
                                           TLeftCase{"AllKindsAtOnce",
                                                     {TKind::Child, TKind::Grandchild, TKind::OwnSession,
                                                      TKind::Orphan, TKind::IgnoresHangUp, TKind::Stopped}}),
                         [](const ::testing::TestParamInfo<TLeftCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace tmp
