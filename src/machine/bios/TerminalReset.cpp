#include "machine/bios/TerminalReset.h"

#include <unistd.h>

// terminfo's header defines many lower-case macros: it comes last.
#include <term.h>

namespace machine {
namespace {

// A string capability without its padding ("$<2>": delays for slow
// terminals, which a terminal emulator does not need and must not see).
std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string t = s;
  for (std::size_t at; (at = t.find("$<")) != std::string::npos;) {
    std::size_t end = t.find('>', at);
    if (end == std::string::npos) break;
    t.erase(at, end - at + 1);
  }
  return t;
}

}  // namespace

std::string TerminalResetText(int fd, bool mainScreen) {
  if (!::isatty(fd)) return {};
  int err = 0;
  TERMINAL* before = cur_term;
  if (setupterm(nullptr, fd, &err) != 0) {
    // An unknown terminal: the sequences of xterm, which most terminals follow.
    std::string t = "\x1b[0m\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?2004l\x1b[>4m";
    t += "\x1b[?1l\x1b>\x1b[?7h\x1b[?25h";
    if (mainScreen) t += "\x1b[?1049l";
    return t;
  }
  // Mouse reporting, bracketed paste and modified keys are xterm's modes;
  // terminals that report the mouse know them.
  const bool xtermModes = !Cap("kmous").empty() || !Cap("XM").empty();
  std::string t = Cap("sgr0");
  if (xtermModes) {
    t += "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
    std::string paste = Cap("BD");
    t += paste.empty() ? std::string("\x1b[?2004l") : paste;
    t += "\x1b[>4m";
  }
  t += Cap("Se");
  t += Cap("rmkx");
  t += Cap("smam");
  t += Cap("cnorm");
  if (mainScreen) t += Cap("rmcup");
  del_curterm(cur_term);
  set_curterm(before);
  return t;
}

}  // namespace machine
