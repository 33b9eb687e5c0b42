#pragma once
// DOS standard output and the BIOS substitutes: video mode, screen rows,
// keyboard flags, time-of-day ticks, keyboard flush, the speaker.

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/bios/TermProfile.h"

namespace machine {

// Turns the system console's output into host terminal output:
// ESC "E" clears the screen, ESC "b" c sets the foreground colour and
// ESC "c" c the background colour (c = "0" + colour 0..15), code page 437
// becomes UTF-8; CR, LF, BS, TAB and BEL pass. State carries across calls
// (an escape split between two writes is still understood).
// What the terminal cannot show is left out or replaced: colours on a
// terminal without them, characters outside its set (the line-drawing set
// or the nearest ASCII instead), all as `profile` says (by default UTF-8
// and the 16 colours as SGR).
class TEscapeTranslator {
 public:
  explicit TEscapeTranslator(bool colour = true, const TTermProfile* profile = nullptr);
  std::string Translate(std::string_view bytes);
  // Resets colours and the character set (what is sent when the output ends).
  std::string Finish();

 private:
  void SetColour(int c, bool background, std::string& out);
  const TTermProfile* profile_;
  int state_ = 0;     // 0 text, 1 after ESC, 2 after ESC b, 3 after ESC c
  bool colour_ = true;
  bool changed_ = false;
  bool acs_ = false;       // inside the line-drawing set
  bool acsReady_ = false;  // its designation (enacs) was sent
  bool bold_ = false;      // 8 colours: a bright foreground is bold
  int bg_ = -1;
};

// Writes bytes to the DOS standard output: translated when stdout is a
// terminal, unchanged otherwise. Returns a DOS code.
std::uint16_t DosWriteStdout(std::string_view bytes);
// DOS standard output on the given file descriptor (tests).
std::uint16_t DosWriteFd(int fd, std::string_view bytes);

// BIOS: video mode 3 (colour text) or 7 (monochrome), as configured; 7 on a
// terminal without colours.
std::uint8_t Bios_VideoMode();
// Screen rows: the configured rows on the main console (station 0), 25 on
// terminals, limited by the terminal height (at most 50).
unsigned Bios_ScreenRows();
// Keyboard shift flags (40:17h): bit 0 right Shift, 1 left Shift, 2 Ctrl,
// 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock. Lock keys where the Linux
// console reports them, else 0.
std::uint8_t Bios_KeyboardFlags();
// Lock keys (kLockCaps, kLockNum) a terminal reported with its keys, for
// Bios_KeyboardFlags where the console has no lock lights to read.
void Bios_SetReportedLocks(std::uint8_t locks);
// Time-of-day ticks since midnight, about 18.2 a second (1 573 040 a day).
std::uint32_t Bios_TimeOfDayTicks();
// Discards the keys waiting at the terminal on standard input; false when
// none was waiting (or standard input is no terminal).
bool Bios_FlushKeyboard();
// The speaker: a console beep where the console can, else BEL to stdout.
void Bios_Beep(unsigned frequencyHz = 880, unsigned durationMs = 100);

}  // namespace machine
