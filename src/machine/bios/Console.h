#pragma once
// DOS standard output and the BIOS substitutes: video mode, screen rows,
// keyboard flags, time-of-day ticks, keyboard flush, the speaker.

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// Turns the system console's output into host terminal output:
// ESC "E" clears the screen, ESC "b" c sets the foreground colour and
// ESC "c" c the background colour (c = "0" + colour 0..15), code page 437
// becomes UTF-8; CR, LF, BS, TAB and BEL pass. State carries across calls
// (an escape split between two writes is still understood).
class TEscapeTranslator {
 public:
  explicit TEscapeTranslator(bool colour = true) : colour_(colour) {}
  std::string Translate(std::string_view bytes);
  // Resets colours (what is sent when the output ends).
  std::string Finish();

 private:
  int state_ = 0;     // 0 text, 1 after ESC, 2 after ESC b, 3 after ESC c
  bool colour_ = true;
  bool changed_ = false;
};

// Writes bytes to the DOS standard output: translated when stdout is a
// terminal, unchanged otherwise. Returns a DOS code.
std::uint16_t DosWriteStdout(std::string_view bytes);
// DOS standard output on the given file descriptor (tests).
std::uint16_t DosWriteFd(int fd, std::string_view bytes);

// BIOS: video mode 3 (colour text) or 7 (monochrome), as configured.
std::uint8_t Bios_VideoMode();
// Screen rows: the configured rows on the main console (station 0), 25 on
// terminals, limited by the terminal height (at most 50).
unsigned Bios_ScreenRows();
// Keyboard shift flags (40:17h): bit 0 right Shift, 1 left Shift, 2 Ctrl,
// 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock. Lock keys where the Linux
// console reports them, else 0.
std::uint8_t Bios_KeyboardFlags();
// Time-of-day ticks since midnight, about 18.2 a second (1 573 040 a day).
std::uint32_t Bios_TimeOfDayTicks();
// Discards typed-ahead keys of the terminal on standard input.
void Bios_FlushKeyboard();
// The speaker: a console beep where the console can, else BEL to stdout.
void Bios_Beep(unsigned frequencyHz = 880, unsigned durationMs = 100);

}  // namespace machine
