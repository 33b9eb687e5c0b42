/*
 * Converts between grid cells and character codes, moves the grid cursor by key or mouse and
 * formats the info line for a code.
 */
#include "tools/CharTable.h"

#include <algorithm>
#include <cstdio>

namespace tools {

// Column 1 holds the first character of a row, hence the - 1. 'A' is 65, in column 65 % 32 + 1 = 2
// of row 2, and 32 * 2 + 2 - 1 gives 65 again.
unsigned CharCodeAt(TGridPos p) { return static_cast<unsigned>(32 * p.y + p.x - 1); }

TGridPos CellOfChar(std::uint8_t c) { return {c % 32 + 1, c / 32}; }

TGridPos GridKeyMove(TGridPos p, std::uint16_t keyCode) {
  switch (keyCode) {
    case 0x4700: p = {kGridFirstColumn, 0}; break;               // Home
    case 0x4F00: p = {kGridLastColumn, kGridRows - 1}; break;    // End
    case 0x4800: if (p.y > 0) --p.y; break;                      // Up
    case 0x5000: if (p.y < kGridRows - 1) ++p.y; break;          // Down
    case 0x4B00: if (p.x > kGridFirstColumn) --p.x; break;       // Left
    case 0x4D00: if (p.x < kGridLastColumn) ++p.x; break;        // Right
    case 0x7300: p.x = kGridFirstColumn; break;                  // Ctrl+Left
    case 0x7400: p.x = kGridLastColumn; break;                   // Ctrl+Right
    case 0x4900: p.y = 0; break;                                 // PgUp
    case 0x5100: p.y = kGridRows - 1; break;                     // PgDn
    case 0x000A: break;                                          // Ctrl+Enter
    default: p = CellOfChar(static_cast<std::uint8_t>(keyCode & 0xFF)); break;
  }
  // Up, Down, PgUp, PgDn and Ctrl+Enter keep x, so a cursor that came in at column 0 is still
  // there.
  if (p.x < kGridFirstColumn) p.x = kGridFirstColumn;
  return p;
}

TGridPos GridMouseMove(int x, int y) {
  return {std::clamp(x, kGridFirstColumn, kGridLastColumn), std::clamp(y, 0, kGridRows - 1)};
}

std::string CharInfoText(unsigned code) {
  std::string s = "   Char: ";
  s.push_back(static_cast<char>(code & 0xFF));
  char num[32];
  std::snprintf(num, sizeof num, "      [Alt]%3u      %02XH  ", code, code);
  s += num;
  // With a two-digit hex code the text has 10 + 25 = 35 characters, so this drops the last blank.
  s.resize(kCharInfoWidth, ' ');
  return s;
}

}  // namespace tools
