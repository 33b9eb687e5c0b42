// Screen tests of the character table window through the headless driver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolScreen.h"
#include "toolkit/Window.h"
#include "tools/CharTable.h"
#include "tools/CharTableWindow.h"

namespace {

using namespace toolkit;
using tools::TCharTableWindow;
using tools::TGridPos;
using tools::testing::TToolScreen;

// The window stands at desktop (27,5)-(63,17); the desktop starts on screen
// row 1. The grid's cell (0,0) is on screen (28,7), the info line on row 16.
constexpr int kGridX = 28;
constexpr int kGridY = 7;
constexpr int kInfoY = 16;

struct TCharScreen : TToolScreen {
  TCharTableWindow* window = nullptr;
  explicit TCharScreen(bool mono = false) : TToolScreen(mono) {
    window = app.desktop->Add(std::make_unique<TCharTableWindow>());
  }
  std::string Info() const { return driver.Text(kGridX, kInfoY, 34); }
  std::uint8_t GridAttr(int x, int y) const { return driver.Attr(kGridX + x, kGridY + y); }
  // Grid cells whose attribute is not the grid's normal one.
  std::vector<std::pair<int, int>> MarkedCells(std::uint8_t normal) const {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 34; ++x)
        if (GridAttr(x, y) != normal) out.emplace_back(x, y);
    return out;
  }
};

constexpr std::uint8_t kGridNormal = 0x70;  // gray window text
constexpr std::uint8_t kInfoColor = 0x13;   // gray window's scroll-bar page colour

TEST(CharTableScreen, NewWindowPlacementGridAndInfoLine) {
  TCharScreen s;
  s.Show();
  EXPECT_EQ(s.window->GetBounds(), TRect(27, 5, 63, 17));
  EXPECT_EQ(s.window->grid->GetBounds(), TRect(1, 1, 35, 9));
  EXPECT_EQ(s.window->info->GetBounds(), TRect(1, 10, 35, 11));
  EXPECT_TRUE(s.window->grid->options & ofFramed);
  EXPECT_TRUE(s.window->info->options & ofFramed);
  EXPECT_EQ(s.window->number, wnNoNumber);
  EXPECT_EQ(s.window->palette, wpGrayWindow);
  EXPECT_FALSE(s.window->flags & (wfGrow | wfZoom));

  const std::string top = s.driver.Text(27, 6, 36);
  EXPECT_NE(top.find(" PC Character Table \x1B\x18\x19\x1A "), std::string::npos) << top;
  for (int y = 0; y < 8; ++y) {
    std::string expected = " ";
    for (int c = 0; c < 32; ++c) expected.push_back(static_cast<char>(32 * y + c));
    expected.push_back(' ');
    EXPECT_EQ(s.driver.Text(kGridX, kGridY + y, 34), expected) << "row " << y;
    for (int x = 0; x < 34; ++x) EXPECT_EQ(s.GridAttr(x, y), kGridNormal) << x << "," << y;
  }
  // A line divides the grid from the info line, joined to the frame.
  EXPECT_EQ(s.driver.Char(27, 15), 0xC7);
  EXPECT_EQ(s.driver.Text(28, 15, 34), std::string(34, '\xC4'));
  EXPECT_EQ(s.driver.Char(62, 15), 0xB6);
  // Code 0 and the cursor on the left margin of the first row.
  EXPECT_EQ(s.Info(), std::string("   Char: ") + '\0' + "      [Alt]  0      00H ");
  for (int x = 0; x < 34; ++x) EXPECT_EQ(s.driver.Attr(kGridX + x, kInfoY), kInfoColor) << x;
  EXPECT_TRUE(s.window->grid->GetState(sfSelected));
  EXPECT_TRUE(s.window->grid->GetState(sfCursorIns));  // block cursor
  EXPECT_TRUE(s.driver.CursorVisible());
  EXPECT_EQ(s.driver.CursorX(), kGridX);
  EXPECT_EQ(s.driver.CursorY(), kGridY);
}

TEST(CharTableScreen, KeysMoveTheCursorAndTheInfoLine) {
  struct Case {
    std::vector<TKeyCode> keys;
    TGridPos pos;
    std::string info;
  };
  const Case cases[] = {
      {{kbHome}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{kbEnd}, {32, 7}, "   Char: \xFF      [Alt]255      FFH "},
      {{'A'}, {2, 2}, "   Char: A      [Alt] 65      41H "},
      {{0x1E41}, {2, 2}, "   Char: A      [Alt] 65      41H "},  // with its scan code
      {{kbEnd, kbRight}, {32, 7}, "   Char: \xFF      [Alt]255      FFH "},
      {{kbEnd, kbDown}, {32, 7}, "   Char: \xFF      [Alt]255      FFH "},
      {{kbHome, kbUp, kbLeft}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{kbHome, kbDown, kbDown, kbDown}, {1, 3}, "   Char: `      [Alt] 96      60H "},
      {{kbEnd, kbLeft, kbUp}, {31, 6}, "   Char: \xDE      [Alt]222      DEH "},
      {{'A', kbCtrlRight}, {32, 2}, "   Char: _      [Alt] 95      5FH "},
      {{'A', kbCtrlLeft}, {1, 2}, "   Char: @      [Alt] 64      40H "},
      {{'A', kbPgDn}, {2, 7}, "   Char: \xE1      [Alt]225      E1H "},
      {{'A', kbPgUp}, {2, 0}, "   Char: \x01      [Alt]  1      01H "},
      {{kbEnter}, {14, 0}, "   Char: \r      [Alt] 13      0DH "},
      {{'A', kbIns}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{'A', kbF1}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{'A', kbCtrlEnter}, {2, 2}, "   Char: A      [Alt] 65      41H "},
      // From the margin of a new table, the first key moves into the grid.
      {{kbUp}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{kbDown}, {1, 1}, "   Char:        [Alt] 32      20H "},
      {{kbRight}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
      {{kbCtrlEnter}, {1, 0}, std::string("   Char: ") + '\0' + "      [Alt]  0      00H "},
  };
  for (const auto& c : cases) {
    TCharScreen s;
    for (TKeyCode k : c.keys) s.driver.Key(k);
    s.Run();
    const std::string what = "after " + std::to_string(c.keys.size()) + " keys to (" + std::to_string(c.pos.x) +
                             "," + std::to_string(c.pos.y) + ")";
    EXPECT_EQ(s.window->grid->Position(), c.pos) << what;
    EXPECT_EQ(s.Info(), c.info) << what;
    EXPECT_EQ(s.driver.CursorX(), kGridX + c.pos.x) << what;
    EXPECT_EQ(s.driver.CursorY(), kGridY + c.pos.y) << what;
    // Only the cell under the cursor is highlighted.
    EXPECT_EQ(s.MarkedCells(kGridNormal), (std::vector<std::pair<int, int>>{{c.pos.x, c.pos.y}})) << what;
    EXPECT_EQ(s.GridAttr(c.pos.x, c.pos.y), tools::kCharHighlightColor) << what;
    // Every key that reached the grid was used up there.
    EXPECT_TRUE(s.app.unhandledKeys.empty()) << what;
  }
}

TEST(CharTableScreen, HighlightInMonochrome) {
  TCharScreen s(true);
  s.driver.Key('A').Key(kbRight);
  s.Run();
  EXPECT_EQ(s.GridAttr(3, 2), tools::kCharHighlightMono);
  EXPECT_EQ(s.MarkedCells(0x07), (std::vector<std::pair<int, int>>{{3, 2}}));
}

TEST(CharTableScreen, ClicksSelectWithoutHighlight) {
  struct Case {
    int x, y;  // grid coordinates of the click
    TGridPos pos;
    unsigned code;
  };
  const Case cases[] = {
      {0, 3, {1, 3}, 96},     // left margin: first character of the row
      {33, 5, {32, 5}, 191},  // right margin: last character of the row
      {10, 4, {10, 4}, 137},
      {1, 0, {1, 0}, 0},
  };
  for (const auto& c : cases) {
    TCharScreen s;
    s.driver.Key('A').Click(kGridX + c.x, kGridY + c.y);
    s.Run();
    EXPECT_EQ(s.window->grid->Position(), c.pos) << c.x << "," << c.y;
    EXPECT_EQ(s.window->info->Code(), c.code) << c.x << "," << c.y;
    EXPECT_EQ(s.Info(), tools::CharInfoText(c.code));
    // The keyboard highlight left the old cell and the click set none.
    EXPECT_TRUE(s.MarkedCells(kGridNormal).empty()) << c.x << "," << c.y;
    EXPECT_EQ(s.driver.CursorX(), kGridX + c.pos.x);
    EXPECT_EQ(s.driver.CursorY(), kGridY + c.pos.y);
  }
}

TEST(CharTableScreen, DraggingFollowsTheMouseInsideTheGridOnly) {
  TCharScreen s;
  std::vector<unsigned> seen;
  s.driver.MouseDown(kGridX + 1, kGridY)
      .MouseMove(kGridX + 12, kGridY + 1, 5)
      .Call([&] { seen.push_back(s.window->info->Code()); }, 5)
      .MouseMove(10, 3, 5)  // outside the window
      .MouseMove(kGridX + 20, kGridY + 9, 5)  // the info line: outside the grid
      .Call([&] { seen.push_back(s.window->info->Code()); }, 5)
      .MouseUp(kGridX + 20, kGridY + 9, 5);
  s.Run();
  EXPECT_EQ(seen, (std::vector<unsigned>{43, 43}));
  EXPECT_EQ(s.window->grid->Position(), (TGridPos{12, 1}));
  // Each step inside the grid pauses.
  EXPECT_GE(s.driver.Now(), 2 * tools::TCharGrid::kMouseStepTicks);
}

TEST(CharTableScreen, ClickOutsideTheGridMovesNothing) {
  TCharScreen s;
  s.driver.Key('A').Click(kGridX + 5, kInfoY);
  s.Run();
  EXPECT_EQ(s.window->grid->Position(), (TGridPos{2, 2}));
  EXPECT_EQ(s.window->info->Code(), 65u);
}

TEST(CharTableScreen, ProgramKeysStillReachTheProgram) {
  TCharScreen s;
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Other", 1));
  s.window->Select();
  // Alt+1 selects window 1; Alt+X on the status line ends the program.
  s.driver.Key('A').Key(kbAlt1).Call([&] { EXPECT_EQ(s.app.desktop->Current(), other); }).Key(kbAltX);
  EXPECT_EQ(s.app.Run(), cmQuit);
  EXPECT_EQ(s.window->info->Code(), 65u);
}

}  // namespace
