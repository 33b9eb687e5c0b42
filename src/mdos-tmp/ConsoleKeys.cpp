/*
 * Takes Ctrl+S, Ctrl+O and Ctrl+P out of the keys typed during output and turns them into changes
 * of the machine's console state; other bytes wait in typeAhead_. After Attach, BeforeOutput
 * switches the terminal to key-by-key input once and then polls for keys, until EndOutput puts the
 * saved modes back. Each set of modes is built from a copy of saved_, so no change piles up on an
 * earlier one.
 */
#include "mdos-tmp/ConsoleKeys.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "machine/dev/DeviceIo.h"
#include "machine/DosError.h"

namespace tmp {

bool ConsoleKeyOf(unsigned char c, TConsoleKey& key) {
  switch (c) {
    case 0x13: key = TConsoleKey::Stop; return true;     // Ctrl+S
    case 0x0F: key = TConsoleKey::Discard; return true;  // Ctrl+O
    case 0x10: key = TConsoleKey::Echo; return true;     // Ctrl+P
    default: return false;
  }
}

std::string TakeConsoleKeys(std::string_view typed, std::vector<TConsoleKey>& keys) {
  std::string rest;
  for (char c : typed) {
    TConsoleKey k;
    if (ConsoleKeyOf(static_cast<unsigned char>(c), k))
      keys.push_back(k);
    else
      rest.push_back(c);
  }
  return rest;
}

void TConsoleKeys::Attach(const struct termios& saved) {
  saved_ = saved;
  attached_ = true;
}

struct termios TConsoleKeys::LineModes() const {
  struct termios t = saved_;
  t.c_iflag &= static_cast<tcflag_t>(~IXON);
#ifdef VDISCARD
  t.c_cc[VDISCARD] = _POSIX_VDISABLE;
#endif
  return t;
}

void TConsoleKeys::BeforeOutput() {
  if (!attached_) return;
  if (!outputMode_) {
    struct termios t = saved_;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_iflag &= static_cast<tcflag_t>(~IXON);
    // With both at 0 a read returns at once, even with no key waiting, so looking for keys does
    // not hold up the output.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) return;
    outputMode_ = true;
  }
  ReadPending();
}

void TConsoleKeys::ReadPending() {
  for (;;) {
    struct pollfd p {STDIN_FILENO, POLLIN, 0};
    // 100 waiting bytes are taken as 64 and then 36; the next poll finds none and ends the loop.
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    unsigned char buf[64];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      TConsoleKey k;
      if (ConsoleKeyOf(buf[i], k))
        Apply(k);
      else
        typeAhead_.push_back(static_cast<char>(buf[i]));
    }
  }
}

void TConsoleKeys::Apply(TConsoleKey key) {
  std::uint16_t state = machine::Con_State();
  switch (key) {
    case TConsoleKey::Discard: machine::Con_SetDiscard(!(state & machine::kConDiscard)); break;
    case TConsoleKey::Echo:
      if (machine::Con_SetEcho(!(state & machine::kConEcho)) == machine::kErrNotReady)
        machine::Con_Write("\r\nNot ready error writing device PRN\r\n");
      break;
    case TConsoleKey::Stop: {
      if (!outputMode_) break;  // nothing runs that could stop
      machine::Con_SetStopped(true);
      // Any key goes on (it is not kept); Ctrl+C ends the wait as a break.
      struct termios t = saved_;
      t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      t.c_iflag &= static_cast<tcflag_t>(~IXON);
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
      unsigned char c = 0;
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      // outputMode_ is still true, so the non-waiting modes must be back before the output goes
      // on.
      t.c_cc[VMIN] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
      machine::Con_SetStopped(false);
      TConsoleKey again;
      // Ctrl+O or Ctrl+P ending the wait still takes effect, while a second Ctrl+S only resumes.
      // With Stop excluded the recursion goes one level deep.
      if (n == 1 && ConsoleKeyOf(c, again) && again != TConsoleKey::Stop) Apply(again);
      break;
    }
  }
}

void TConsoleKeys::EndOutput(bool takePending) {
  if (!outputMode_) return;
  // Read before the modes go back: once line input is restored, keys without an Enter after them
  // cannot be read.
  if (takePending) ReadPending();
  outputMode_ = false;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

std::string TConsoleKeys::TakeTypeAhead() {
  std::string t;
  t.swap(typeAhead_);
  return t;
}

}  // namespace tmp
