#pragma once
// What the host terminal can show and send, from terminfo and the locale:
// how each code-page-437 character is written (UTF-8, the terminal's
// line-drawing set, its own 8-bit character set or the nearest ASCII), how
// the 16 PC colours are set (or none: monochrome), the attribute, cursor and
// screen capabilities, and the key sequences of its function and cursor keys.
//
// Both the toolkit's display driver and the DOS standard output write
// through one profile, so a terminal gets only bytes it can show.
//
//   const machine::TTermProfile& p = machine::TerminalProfile();
//   out += p.glyph[0xC4];   // "\u2500", or "q" inside smacs/rmacs, or "-"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace machine {

enum class TCharset : std::uint8_t {
  Utf8,       // the locale's character set is UTF-8
  EightBit,   // a single-byte set (ISO 8859-n and the like) with the line-drawing set
  Ascii,      // 7-bit: ASCII and the line-drawing set
};

struct TTermProfile {
  bool found = false;  // terminfo knows the terminal (else xterm's ways are assumed)
  std::string term;
  std::string codeset;  // the locale's character set, e.g. "UTF-8", "ANSI_X3.4-1968"
  TCharset charset = TCharset::Utf8;

  // How each code-page-437 byte is written; acs[b]: inside smacs/rmacs.
  // No glyph holds a control byte, and outside UTF-8 none a byte the
  // character set lacks.
  std::array<std::string, 256> glyph;
  std::array<bool, 256> acs{};
  std::string smacs, rmacs, enacs;

  // Colours: 0 (monochrome), 8 or 16 (and more). fg/bg hold what sets PC
  // colour n; with 8 colours a bright foreground is bold and a bright
  // background shows as its dark one. sgrFg/sgrBg: the same as SGR
  // parameters ("31", "38;5;9") when the terminal's sequences are plain
  // SGR, so that several can share one sequence; empty otherwise.
  int colours = 16;
  std::array<std::string, 16> fg, bg, sgrFg, sgrBg;
  bool brightBackground = true;

  // Attributes; ansiAttributes: they are SGR 1, 4, 7 and 0, so they can be
  // combined into one sequence; ecmaResets: SGR 22/24/27 turn them off alone.
  std::string sgr0 = "\x1b[0m", bold = "\x1b[1m", underline = "\x1b[4m", reverse = "\x1b[7m";
  bool ansiAttributes = true;
  bool ecmaResets = true;

  // Screen and cursor.
  std::string smcup = "\x1b[?1049h", rmcup = "\x1b[?1049l";
  std::string smkx = "\x1b[?1h\x1b=", rmkx = "\x1b[?1l\x1b>";
  std::string civis = "\x1b[?25l", cnorm = "\x1b[?25h";
  std::string smam = "\x1b[?7h", rmam = "\x1b[?7l";
  std::string clear = "\x1b[H\x1b[2J";
  std::string setCursorShape, resetCursorShape;
  // Ss with its shapes: the blinking block (insert) and the blinking underline.
  std::string cursorBlock, cursorUnderline;
  bool cup = true, hpa = true, vpa = true, rep = true, bce = true, xenl = true;
  bool mouse = true;       // xterm mouse reporting (and bracketed paste)
  bool meta = true;        // the terminal has an Alt (meta) key
  bool functionKeys = true;  // F1..F10 all have sequences

  // Key sequences of this terminal: sequence, PC key code (shifted: with Shift).
  std::vector<std::pair<std::string, std::uint16_t>> keys, shiftedKeys;

  bool AlternateScreen() const { return !smcup.empty(); }
  // Esc followed by a digit is F1..F10, Esc followed by a letter Alt with
  // it: for terminals without function keys or Alt.
  bool EscapePrefixKeys() const { return !meta || !functionKeys; }
};

// The profile of TERM on this process's terminal under its locale; read once.
const TTermProfile& TerminalProfile();
// The profile of a named terminal type and character set (tests, benchmarks).
TTermProfile LoadTermProfile(const char* term, const std::string& codeset);
// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), without changing the process's locale.
std::string LocaleCodeset();
// The nearest printable ASCII character of a code-page-437 byte.
char AsciiOfCp437(std::uint8_t ch);

}  // namespace machine
