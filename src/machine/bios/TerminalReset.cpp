#include "machine/bios/TerminalReset.h"

namespace machine {

std::string TerminalResetText(const TTermProfile& p, bool mainScreen) {
  std::string t = p.sgr0;
  if (p.mouse) {
    // xterm's modes, which terminals that report the mouse follow.
    t += "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
    t += "\x1b[?2004l";  // bracketed paste
    t += "\x1b[>4m";     // modified-key reports
    t += "\x1b[<u";      // keys of the kitty keyboard protocol
  }
  t += p.rmacs;  // out of the line-drawing set
  t += p.resetCursorShape;
  t += p.rmkx;
  t += p.smam;
  t += p.cnorm;
  if (mainScreen) t += p.rmcup;
  return t;
}

}  // namespace machine
