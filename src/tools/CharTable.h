#pragma once
// Rules of the character table: the grid cursor, how keys and the mouse
// move it, which character it selects, and the info line below the grid.

#include <cstdint>
#include <string>

namespace tools {

// Grid of 34 x 8 cells: columns 1..32 hold the characters 32*y + x - 1,
// columns 0 and 33 are blank margins.
inline constexpr int kGridWidth = 34;
inline constexpr int kGridRows = 8;
inline constexpr int kGridFirstColumn = 1;
inline constexpr int kGridLastColumn = 32;
// Width of the info line; the formatted text is cut there.
inline constexpr int kCharInfoWidth = 34;

struct TGridPos {
  int x = 0;
  int y = 0;
  friend bool operator==(const TGridPos&, const TGridPos&) = default;
};

// The character a cursor position selects.
unsigned CharCodeAt(TGridPos p);
// The cell that shows a character.
TGridPos CellOfChar(std::uint8_t c);

// The cursor after a key: Home, End, the arrows, Ctrl+Left/Right, PgUp and
// PgDn move it; Ctrl+Enter (000Ah) leaves it; any other key goes to the cell
// of its character code (a key without one to character 0). A cursor still
// on the left margin is then put into column 1.
TGridPos GridKeyMove(TGridPos p, std::uint16_t keyCode);
// The cursor for a mouse position inside the grid: its column clamped to
// the character columns, its row.
TGridPos GridMouseMove(int x, int y);

// The info line for a code, exactly kCharInfoWidth characters:
// "   Char: A      [Alt] 65      41H".
std::string CharInfoText(unsigned code);

}  // namespace tools
