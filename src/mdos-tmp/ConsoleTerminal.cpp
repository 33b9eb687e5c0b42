#include "mdos-tmp/ConsoleTerminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/bios/TerminalReset.h"

namespace tmp {
namespace {

struct termios gSaved {};
bool gHaveSaved = false;
std::string gReset, gResetKeepScreen;

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void SaveConsoleTerminal() {
  gHaveSaved = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &gSaved) == 0;
  gReset.clear();
  gResetKeepScreen.clear();
  if (::isatty(STDOUT_FILENO)) {
    gReset = machine::TerminalResetText(machine::TerminalProfile(), true);
    gResetKeepScreen = machine::TerminalResetText(machine::TerminalProfile(), false);
  }
}

bool HaveConsoleTerminal() { return gHaveSaved; }

bool SavedTerminalModes(struct termios& out) {
  if (gHaveSaved) out = gSaved;
  return gHaveSaved;
}

void RestoreTerminalModes() {
  if (gHaveSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
}

void ResetConsoleTerminal(bool leaveAlternateScreen) {
  // A program may have left the foreground to a group of its own; writing
  // and setting modes from the background must not stop this process.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  if (gHaveSaved && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  WriteAll(STDOUT_FILENO, leaveAlternateScreen ? gReset : gResetKeepScreen);
  RestoreTerminalModes();
  ::sigaction(SIGTTOU, &old, nullptr);
}

}  // namespace tmp
