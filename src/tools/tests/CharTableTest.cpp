/*
 * Checks the arithmetic behind the character table without opening a window. The 256 codes fill 8
 * rows of 32, with the characters in columns 1 to 32 and a margin on either side, so a cell's code
 * is 32 * y + x - 1. The tests take this layout in both directions, then through key moves, mouse
 * positions and the text of the info line.
 */
#include "tools/CharTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::TGridPos;

TEST(CharTable, CodeAndCellAreInverse) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const TGridPos p = tools::CellOfChar(static_cast<std::uint8_t>(c));
    EXPECT_GE(p.x, 1);
    EXPECT_LE(p.x, 32);
    EXPECT_EQ(tools::CharCodeAt(p), static_cast<unsigned>(c));
  }
  EXPECT_EQ(tools::CellOfChar(65), (TGridPos{2, 2}));
  EXPECT_EQ(tools::CellOfChar(255), (TGridPos{32, 7}));
}

TEST(CharTable, KeyMoves) {
  struct Case {
    TGridPos from;
    std::uint16_t key;
    TGridPos to;
  };
  // The low byte of a key that is no move is taken as a character: 0x1E41 gives 0x41 = 65 = 32 * 2
  // + 1, which is cell {2, 2}. Ctrl+Enter (0x000A) is the exception and does not jump to character
  // 10.
  const Case cases[] = {
      {{10, 3}, 0x4700, {1, 0}},    // Home
      {{10, 3}, 0x4F00, {32, 7}},   // End
      {{10, 3}, 0x4800, {10, 2}},   // Up
      {{10, 0}, 0x4800, {10, 0}},
      {{10, 3}, 0x5000, {10, 4}},   // Down
      {{10, 7}, 0x5000, {10, 7}},
      {{10, 3}, 0x4B00, {9, 3}},    // Left
      {{1, 3}, 0x4B00, {1, 3}},
      {{10, 3}, 0x4D00, {11, 3}},   // Right
      {{32, 3}, 0x4D00, {32, 3}},
      {{10, 3}, 0x7300, {1, 3}},    // Ctrl+Left
      {{10, 3}, 0x7400, {32, 3}},   // Ctrl+Right
      {{10, 3}, 0x4900, {10, 0}},   // PgUp
      {{10, 3}, 0x5100, {10, 7}},   // PgDn
      {{10, 3}, 0x000A, {10, 3}},   // Ctrl+Enter stays
      {{10, 3}, 0x000D, {14, 0}},   // Enter is character 13
      {{10, 3}, 0x1E41, {2, 2}},    // "A" with its scan code
      {{10, 3}, 0x0041, {2, 2}},    // "A" as from Alt + keypad 6 5
      {{10, 3}, 0x5200, {1, 0}},    // Ins has no character: character 0
      {{10, 3}, 0x3B00, {1, 0}},    // F1 likewise
      {{10, 3}, 0x00FF, {32, 7}},
      {{10, 3}, 0x0020, {1, 1}},
      // From the left margin, where a new table starts.
      {{0, 0}, 0x4800, {1, 0}},
      {{0, 0}, 0x5000, {1, 1}},
      {{0, 0}, 0x4B00, {1, 0}},
      {{0, 0}, 0x4D00, {1, 0}},     // Right needs X >= 1 first: X 0 -> 1
      {{0, 0}, 0x000A, {1, 0}},
      {{0, 0}, 0x7400, {32, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::GridKeyMove(c.from, c.key), c.to) << "(" << c.from.x << "," << c.from.y << ") key " << std::hex << c.key;
  }
}

TEST(CharTable, MouseColumnsClampToTheCharacters) {
  struct Case {
    int x, y;
    TGridPos to;
  };
  // Columns 0 and 33 are the margins and snap to 1 and 32; the row passes through unchanged.
  const Case cases[] = {
      {0, 3, {1, 3}}, {33, 5, {32, 5}}, {1, 0, {1, 0}}, {32, 7, {32, 7}}, {17, 4, {17, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::GridMouseMove(c.x, c.y), c.to) << c.x << "," << c.y;
}

TEST(CharTable, InfoLine) {
  struct Case {
    unsigned code;
    std::string text;
  };
  // The zero byte is appended as a char, since a literal converted to std::string would end at it.
  const Case cases[] = {
      {0, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {65, "   Char: A      [Alt] 65      41H "},
      {255, "   Char: \xFF      [Alt]255      FFH "},
      {13, "   Char: \r      [Alt] 13      0DH "},
      {10, "   Char: \n      [Alt] 10      0AH "},
  };
  for (const auto& c : cases) {
    const std::string got = tools::CharInfoText(c.code);
    EXPECT_EQ(got.size(), 34u) << c.code;
    EXPECT_EQ(got, c.text) << c.code;
  }
}

}  // namespace
