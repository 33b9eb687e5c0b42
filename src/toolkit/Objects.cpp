/*
 * Converts between characters and Alt key codes, upper-cases characters, and reads texts marked
 * with tildes. Both Alt directions share the three row strings, so a letter's position in its row
 * is its distance from that row's first scan code.
 */
#include "toolkit/Objects.h"

#include "machine/dos/DosNames.h"

namespace toolkit {
namespace {
// Letters in the order of their Alt scan codes.
constexpr std::string_view kAltRow1 = "QWERTYUIOP";  // 10h-19h
constexpr std::string_view kAltRow2 = "ASDFGHJKL";   // 1Eh-26h
constexpr std::string_view kAltRow3 = "ZXCVBNM";     // 2Ch-32h
}  // namespace

TKeyCode AltCodeOf(char c) {
  c = UpCase437(c);
  // For 'w' the upper-case letter sits at position 1, so 0x10 + 1 in the high byte gives 0x1100,
  // kbAltW.
  if (auto p = kAltRow1.find(c); p != std::string_view::npos) return static_cast<TKeyCode>((0x10 + p) << 8);
  if (auto p = kAltRow2.find(c); p != std::string_view::npos) return static_cast<TKeyCode>((0x1E + p) << 8);
  if (auto p = kAltRow3.find(c); p != std::string_view::npos) return static_cast<TKeyCode>((0x2C + p) << 8);
  if (c >= '1' && c <= '9') return static_cast<TKeyCode>((0x78 + (c - '1')) << 8);
  if (c == '0') return kbAlt0;
  return 0;
}

char AltCharOf(TKeyCode code) {
  // A nonzero low byte means a character key.
  if ((code & 0xFF) != 0) return 0;
  unsigned s = code >> 8;
  if (s >= 0x10 && s <= 0x19) return kAltRow1[s - 0x10];
  if (s >= 0x1E && s <= 0x26) return kAltRow2[s - 0x1E];
  if (s >= 0x2C && s <= 0x32) return kAltRow3[s - 0x2C];
  if (s >= 0x78 && s <= 0x80) return static_cast<char>('1' + (s - 0x78));
  if (s == 0x81) return '0';
  return 0;
}

char UpCase437(char c) { return machine::DosUpper(c); }

int CStrLen(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (c != '~') ++n;
  }
  return n;
}

char HotKeyOf(std::string_view s) {
  auto p = s.find('~');
  // A tilde at the very end marks nothing.
  if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
  return UpCase437(s[p + 1]);
}

}  // namespace toolkit
