#pragma once
// A busy machine for benchmarks of the live system data: eight consoles,
// each held by a command processor (a forked copy of the benchmark that
// publishes its console as the real one does) with seven programs under
// it, every one holding a file of C: open: 64 processes on the machine.
// Everything ends with the object.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "machine/system/LiveState.h"
#include "machine/system/Registry.h"
#include "machine/TestMachine.h"

namespace machine::bench {

class TLiveMachine {
 public:
  static constexpr unsigned kConsoles = 8;
  static constexpr unsigned kPerConsole = 8;  // the processor and seven programs

  TLiveMachine() {
    m.cfg.stations[0].consoles = kConsoles;
    m.Apply();
    m.WriteFile('C', "held.txt", "open\r\n");
    const std::string held = m.Drive('C') + "/held.txt";
    for (unsigned vc = 0; vc < kConsoles; ++vc) {
      pid_t p = ::fork();
      if (p == 0) {
        ::setpgid(0, 0);
        std::uint8_t got = 0;
        if (ClaimConsole(0, static_cast<int>(vc), got) != 0) ::_exit(1);
        for (unsigned k = 1; k < kPerConsole; ++k)
          if (::fork() == 0) {
            if (::open(held.c_str(), O_RDONLY) < 0) ::_exit(2);
            ::execlp("sleep", "sleep", "1000", static_cast<char*>(nullptr));
            ::_exit(3);
          }
        // As a command processor waits for its programs: publishing.
        for (;;) {
          PublishConsoleState();
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }
      groups_.push_back(p);
    }
    // Ready when every console is claimed and holds all its programs.
    for (int i = 0; i < 400 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~TLiveMachine() {
    for (pid_t g : groups_) ::kill(-g, SIGKILL);
    for (pid_t g : groups_) {
      int st = 0;
      ::waitpid(g, &st, 0);
    }
  }
  TLiveMachine(const TLiveMachine&) = delete;
  TLiveMachine& operator=(const TLiveMachine&) = delete;

  bool Ready() const {
    std::vector<TConsoleClaim> claims = ConsoleClaims();
    if (claims.size() != kConsoles) return false;
    for (const TConsoleClaim& c : claims) {
      TLiveConsole live = WalkConsole(c);
      TLiveConsole published;
      if (live.owner.pid == c.pid || live.owner.name != "sleep" || !live.openDrives) return false;
      if (!ReadPublishedConsole(c, published) || published.owner.pid != live.owner.pid) return false;
    }
    return true;
  }
  unsigned Processes() const { return kConsoles * kPerConsole; }

  TTestMachine m;

 private:
  std::vector<pid_t> groups_;
};

}  // namespace machine::bench
