/*
 * Connects DOS console calls to the host terminal. Output for a terminal runs through one
 * translator, which turns escape codes and code page bytes into the profile's sequences and
 * remembers colour, bold and character set between writes; other output passes through unchanged.
 * The screen and keyboard queries combine the machine's configuration with what the terminal
 * reports, and fall back when the host refuses a request. State shared between calls lives in the
 * static translator and in gReportedLocks.
 */
#include "machine/bios/Console.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/kd.h>
#endif

#include "machine/Cp437.h"
#include "machine/bios/ConsoleImage.h"
#include "machine/bios/KeyDecoder.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"

namespace machine {

namespace {
const TTermProfile& DefaultProfile() {
  static const TTermProfile profile = LoadTermProfile(nullptr, "UTF-8");
  return profile;
}
}  // namespace

// Colour needs both the caller's wish and a profile with at least 8 colours; otherwise colour
// escapes are still consumed but print nothing.
TEscapeTranslator::TEscapeTranslator(bool colour, const TTermProfile* profile)
    : profile_(profile != nullptr ? profile : &DefaultProfile()), colour_(colour && profile_->colours >= 8) {}

void TEscapeTranslator::SetColour(int c, bool background, std::string& out) {
  const TTermProfile& p = *profile_;
  changed_ = true;
  if (background) {
    // Without bright backgrounds the top bit is dropped, so 12 becomes 4. bg_ keeps the reduced
    // value for sending again after a reset.
    bg_ = p.brightBackground ? c : (c & 7);
    out += p.bg[static_cast<std::size_t>(bg_)];
    return;
  }
  if (p.colours >= 16) {
    out += p.fg[static_cast<std::size_t>(c)];
    return;
  }
  // 8 colours: bright is bold, and only a reset ends bold.
  if (c >= 8 && !bold_) {
    out += p.bold;
    bold_ = true;
  } else if (c < 8 && bold_) {
    out += p.sgr0;
    // Some reset strings also select the normal character set (SI or ESC ( B). acs_ must follow,
    // or the next line-drawing glyph would be sent without smacs.
    if (p.sgr0.find('\x0f') != std::string::npos || p.sgr0.find("\x1b(B") != std::string::npos) acs_ = false;
    bold_ = false;
    // The reset also cleared the background, so it is sent again before the new foreground.
    if (bg_ >= 0) out += p.bg[static_cast<std::size_t>(bg_)];
  }
  out += p.fg[static_cast<std::size_t>(c & 7)];
}

std::string TEscapeTranslator::Translate(std::string_view bytes) {
  const TTermProfile& p = *profile_;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    auto c = static_cast<std::uint8_t>(ch);
    // State 0 is plain text, 1 follows ESC, and 2 and 3 wait for the foreground or background
    // colour byte. The state outlives the call, so an escape may be split between writes.
    switch (state_) {
      case 1:
        if (c == 'E') {
          out += p.clear;
          state_ = 0;
        } else if (c == 'b') {
          state_ = 2;
        } else if (c == 'c') {
          state_ = 3;
        } else {
          state_ = 0;  // an escape the console does not know is dropped
        }
        continue;
      case 2:
      case 3:
        // The colour is the distance from '0', kept to four bits: '4' gives 4 and '<' gives 12.
        // The byte is swallowed even with colour off.
        if (colour_) SetColour((c - '0') & 15, state_ == 3, out);
        state_ = 0;
        continue;
      default: break;
    }
    if (c == 0x1B) {
      state_ = 1;
    } else if (c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == 0x07) {
      if (acs_) {
        out += p.rmacs;  // each line ends in the normal set: the next writer expects it
        acs_ = false;
      }
      out.push_back(ch);
    } else if (c == 0) {
      // NUL shows nothing.
    } else {
      if (p.acs[c] && !acs_) {
        // The alternate set is enabled once per translator, just before its first use.
        if (!acsReady_) out += p.enacs;
        acsReady_ = true;
        out += p.smacs;
        acs_ = true;
      } else if (!p.acs[c] && acs_ && c != ' ') {
        out += p.rmacs;
        acs_ = false;
      }
      out += p.glyph[c];
    }
  }
  return out;
}

// Drops a half-read escape and returns what brings the terminal back to normal. The colour reset
// is sent only if a colour was set, and a second call in a row returns nothing.
std::string TEscapeTranslator::Finish() {
  state_ = 0;
  std::string out;
  if (acs_) out += profile_->rmacs;
  acs_ = false;
  if (changed_) out += "\x1b[0m";
  changed_ = bold_ = false;
  bg_ = -1;
  return out;
}

namespace {
// Continues after short writes and interrupted calls, so success means every byte was accepted. On
// an error, part of the text may already be out.
std::uint16_t WriteAll(int fd, std::string_view s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return errno == EBADF ? kErrInvalidHandle : kErrAccessDenied;
    done += static_cast<std::size_t>(n);
  }
  return kErrNone;
}
}  // namespace

std::uint16_t DosWriteFd(int fd, std::string_view bytes) {
  if (!::isatty(fd)) return WriteAll(fd, bytes);
  // One translator per process: an escape split across writes still works.
  static TEscapeTranslator translator(Machine().Config().colour, &TerminalProfile());
  // The image gets the original DOS bytes, not the terminal's sequences, and only for standard
  // output.
  if (fd == STDOUT_FILENO && Console_KeepsImage()) Console_Echo(bytes);
  return WriteAll(fd, translator.Translate(bytes));
}

std::uint16_t DosWriteStdout(std::string_view bytes) { return DosWriteFd(STDOUT_FILENO, bytes); }

std::uint8_t Bios_VideoMode() {
  // A terminal without colours is a monochrome display, whatever the
  // machine is set to.
  const bool terminalColour = !::isatty(STDOUT_FILENO) || TerminalProfile().colours >= 8;
  // Redirected output counts as able to show colour, so the configuration alone decides there.
  return Machine().Config().colour && terminalColour ? 3 : 7;
}

unsigned Bios_ScreenRows() {
  const TConfig& cfg = Machine().Config();
  unsigned rows = cfg.screenRows;
  // Only the main console (station 0) has more than 25 rows; terminals have 25.
  int vc = OwnConsole();
  if (vc >= 0 && cfg.StationOfConsole(static_cast<unsigned>(vc)) > 0) rows = 25;
  struct winsize ws {};
  // The window can only lower the count: 43 configured rows in a 30-line window give 30, while 25
  // in a 60-line window stay 25.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_row < rows) rows = ws.ws_row;
  return rows > 50 ? 50 : rows;
}

namespace {
std::uint8_t gReportedLocks = 0;
}  // namespace

// Other bits are masked off, so a report cannot set shift, Ctrl or Alt.
void Bios_SetReportedLocks(std::uint8_t locks) { gReportedLocks = locks & (kLockCaps | kLockNum); }

std::uint8_t Bios_KeyboardFlags() {
  std::uint8_t flags = gReportedLocks;
#if defined(__linux__)
  // A terminal that is no Linux console never becomes one: ask it once.
  static bool noConsole = false;
  if (noConsole) return flags;
  char leds = 0;
  if (::ioctl(STDIN_FILENO, KDGETLED, &leds) != 0) {
    // Only errors that mean "no such device here" stop the asking for good; after another error
    // the next call tries again.
    noConsole = errno == ENOTTY || errno == EINVAL || errno == EBADF;
  } else {
    // Bits are only added, so a reported lock stays set even when its light is off.
    if (leds & LED_SCR) flags |= 0x10;
    if (leds & LED_NUM) flags |= 0x20;
    if (leds & LED_CAP) flags |= 0x40;
  }
  char shift = 6;  // TIOCLINUX subcode 6: shift state of the Linux console
  // The kernel reads the subcode from this byte and writes the answer over it.
  if (::ioctl(STDIN_FILENO, TIOCLINUX, &shift) == 0) {
    if (shift & 0x01) flags |= 0x02;  // Shift
    if (shift & 0x04) flags |= 0x04;  // Ctrl
    if (shift & 0x08) flags |= 0x08;  // Alt
  }
#endif
  return flags;
}

std::uint32_t Bios_TimeOfDayTicks() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::uint64_t ms = (static_cast<std::uint64_t>(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 +
                     static_cast<std::uint64_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The PC timer: 1 193 180 Hz divided by 65 536, about 18.2 ticks a second.
  return static_cast<std::uint32_t>(ms * 1193180ull / (65536ull * 1000ull));
}

// True only when input was waiting and was discarded. Redirected input is left alone, since it is
// data still to be read.
bool Bios_FlushKeyboard() {
  if (!::isatty(STDIN_FILENO)) return false;
  int waiting = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) return false;
  ::tcflush(STDIN_FILENO, TCIFLUSH);  // every waiting code, an extended key's second one included
  return true;
}

void Bios_Beep(unsigned frequencyHz, unsigned durationMs) {
#if defined(__linux__)
  if (frequencyHz > 0 && ::isatty(STDOUT_FILENO)) {
    // Duration goes in the upper half, the timer divisor in the lower: 1000 Hz for 100 ms gives
    // 100 and 1193. The test for a frequency above zero also guards this division.
    unsigned long arg = (static_cast<unsigned long>(durationMs) << 16) | (1193180ul / frequencyHz);
    if (::ioctl(STDOUT_FILENO, KDMKTONE, arg) == 0) return;
  }
#endif
  // The plain bell, which carries neither pitch nor length, when no tone could be started.
  WriteAll(STDOUT_FILENO, "\a");
}

}  // namespace machine
