// Table tests of the status window's live part: modes, the update step over
// a fake source, the click rules and the help texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/Systat.h"
#include "session/tests/SystatFake.h"

namespace session {
namespace {

using testing::TFakeSystatSource;

std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(SystatMode, CyclesThroughTheFourLists) {
  const std::uint8_t expected[][2] = {
      {kSystatApplic, kSystatAll}, {kSystatAll, kSystatPrinters}, {kSystatPrinters, kSystatAux}, {kSystatAux, kSystatApplic}};
  for (const auto& [from, to] : expected) EXPECT_EQ(NextSystatMode(from), to) << int(from);
  std::uint8_t m = kSystatApplic;
  // Four steps from any list must lead back to it; here the walk starts at the applic list.
  for (int i = 0; i < 4; ++i) m = NextSystatMode(m);
  EXPECT_EQ(m, kSystatApplic);
}

// All headers have the same width, so a new one covers the old one completely without blanking
// first. The applic and all lists share one text.
TEST(SystatHeader, FixedTextsOfFiftyFiveCharacters) {
  const struct {
    std::uint8_t mode;
    std::string text;
  } cases[] = {
      {kSystatApplic, "  VC  Processes                           kB PRN ^P AUX"},
      {kSystatAll, "  VC  Processes                           kB PRN ^P AUX"},
      {kSystatPrinters, "PRN Printer   LCB list          \xCD = parallel ports     "},
      {kSystatAux, "AUX Port      ACB list                                 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystatHeader(c.mode), c.text) << int(c.mode);
    EXPECT_EQ(SystatHeader(c.mode).size(), kSystatHeaderWidth);
  }
}

// Five cells of 12 and six pairs of fill characters make 72 columns, and cell i starts at 2 + 14 *
// i, so the third is at 30. An empty cell becomes blanks, not fill characters.
TEST(SystatCellRow, CellsBetweenFillCharacters) {
  const std::vector<std::string> cells = {"aaaaaaaaaaaa", "b", "cccccccccccccccc", "", "eeeeeeeeeeee"};
  const std::string row = CellRow(cells, '\xB2');
  ASSERT_EQ(row.size(), 72u);
  const struct {
    std::size_t at;
    std::string text;
  } cases[] = {
      {0, "\xB2\xB2"},
      {2, "aaaaaaaaaaaa"},
      {14, "\xB2\xB2"},
      {16, Pad("b", 12)},           // short cells are padded
      {28, "\xB2\xB2"},
      {30, "cccccccccccc"},         // long cells are cut to 12
      {42, "\xB2\xB2"},
      {44, std::string(12, ' ')},
      {56, "\xB2\xB2"},
      {58, "eeeeeeeeeeee"},
      {70, "\xB2\xB2"},
  };
  for (const auto& c : cases) EXPECT_EQ(row.substr(c.at, c.text.size()), c.text) << c.at;
}

// The bar repeats after four steps, so index 4 shows the same character as index 0.
TEST(SystatActivity, TurningBar) {
  const char expected[] = {'|', '/', '\xC4', '\\', '|', '/'};
  for (std::uint16_t i = 0; i < 6; ++i) EXPECT_EQ(ActivityChar(i), expected[i]) << i;
}

// Keeps source, state and canvas together across updates, since the update step compares the
// current mode with the one kept in the state.
struct TUpdateFixture {
  TFakeSystatSource src;
  TSystatState state;
  TSystatCanvas canvas;
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) {
      // Reset before each update, so Written() covers the last update only, even after Update(3).
      canvas.ResetCount();
      UpdateSystat(state, src, canvas);
    }
  }
  std::string Row(int y) const { return canvas.Text(2, y, 72); }
};

TEST(SystatUpdate, ThreeConsolesOnTheMainConsole) {
  TUpdateFixture f;  // consoles 0-2, main console
  f.Update();
  EXPECT_EQ(f.canvas.Text(2, 2, 55), SystatHeader(kSystatApplic));
  EXPECT_EQ(f.canvas.At(2, 2).pal, kSystatPalHeader);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(f.Row(3 + v), Pad("VC" + std::to_string(v) + " app", 72)) << v;
    EXPECT_EQ(f.canvas.At(2, 3 + v).pal, kSystatPalProcess);
  }
  // Three consoles fill rows 3 to 5; the other five rows of the list are written as blanks in the
  // header palette.
  for (int y = 6; y <= 10; ++y) {
    EXPECT_EQ(f.Row(y), std::string(72, ' ')) << y;
    EXPECT_EQ(f.canvas.At(2, y).pal, kSystatPalHeader) << y;
  }
  // Palette 0 marks a canvas cell that no update has written, which tells an untouched cell from a
  // written blank.
  EXPECT_EQ(f.canvas.At(2, 11).pal, 0) << "nothing below the list";
  EXPECT_EQ(f.canvas.Text(56, 12, 18), " --C------------- ");
  EXPECT_EQ(f.canvas.Text(56, 13, 18), " A-C------------- ");
  EXPECT_EQ(f.canvas.At(56, 13).pal, kSystatPalCells);
  // The first update shows step 1000. As 1000 is divisible by 4, this is the upright bar.
  EXPECT_EQ(f.canvas.At(72, 15).ch, ActivityChar(1000));
}

TEST(SystatUpdate, SameModeWritesOnlyTheListAndTheIndicator) {
  TUpdateFixture f;
  f.Update();
  f.Update();
  // Three console rows of 72 characters and the indicator make 217. Header, blank rows and drive
  // lines are left alone, and the counts below confirm that the drives were read only by the first
  // update.
  EXPECT_EQ(f.canvas.Written(), 3u * 72u + 1u);
  EXPECT_EQ(f.src.openFileReads, 1);
  EXPECT_EQ(f.src.loggedReads, 1);
}

TEST(SystatUpdate, DriveLinesAfterAChangeAndEveryTwelfthUpdate) {
  TUpdateFixture f;
  std::vector<int> refreshed;
  std::vector<int> askedAfresh;  // updates that read the system afresh
  for (int i = 1; i <= 40; ++i) {
    const int before = f.src.loggedReads;
    const int refreshesBefore = f.src.refreshes;
    if (i == 30) f.state.mode = kSystatAll;  // a mode change refreshes at once
    f.Update();
    if (f.src.loggedReads != before) refreshed.push_back(i);
    if (f.src.refreshes != refreshesBefore) askedAfresh.push_back(i);
  }
  // The interval gives 1, 13 and 25. The mode change at 30 refreshes at once and restarts the
  // count: the old rhythm would have given 37, while the next one is now due at 42, after the loop
  // ends.
  EXPECT_EQ(refreshed, (std::vector<int>{1, 13, 25, 30}));
  EXPECT_EQ(askedAfresh, refreshed) << "the system is read afresh exactly when the drive lines are written";
  EXPECT_EQ(f.src.updates, 40);
  EXPECT_EQ(f.src.openFileReads, 4);
}

TEST(SystatUpdate, FullRedrawRefreshesHeaderAndDrives) {
  TUpdateFixture f;
  f.Update(3);
  // Forgetting the previous mode makes the next update treat the unchanged mode as new, which
  // forces a full redraw.
  f.state.prevMode = kSystatNoMode;
  f.Update();
  EXPECT_EQ(f.src.loggedReads, 2);
  // 55 for the header, 576 for all eight rows including the blank ones, 1 for the indicator and 36
  // for the two drive lines, 668 in all.
  EXPECT_EQ(f.canvas.Written(), 55u + 8u * 72u + 1u + 2u * 18u);
}

// The list starts with the station's first console, so console 4 is in row 3. The indicator cell
// must stay unwritten, not merely blank.
TEST(SystatUpdate, TerminalStationListsItsOwnConsolesWithoutIndicator) {
  TUpdateFixture f;
  f.src.place = {2, 5, 4, 7, 255};
  f.Update();
  for (int v = 4; v <= 7; ++v) EXPECT_EQ(f.Row(3 + v - 4), Pad("VC" + std::to_string(v) + " app", 72)) << v;
  EXPECT_EQ(f.Row(7), std::string(72, ' '));
  EXPECT_EQ(f.canvas.At(72, 15).pal, 0);
}

TEST(SystatUpdate, AtMostEightConsoles) {
  TUpdateFixture f;
  // Twelve consoles for a list of eight rows: consoles 8 to 11 are not even asked for, and the row
  // below the list stays untouched.
  f.src.place = {0, 0, 0, 11, 255};
  f.Update();
  EXPECT_EQ(f.src.showAllSeen.size(), 8u);
  EXPECT_EQ(f.Row(10), Pad("VC7 app", 72));
  EXPECT_EQ(f.canvas.At(2, 11).pal, 0);
}

TEST(SystatUpdate, AllModeAsksForEveryProcess) {
  TUpdateFixture f;
  f.state.mode = kSystatAll;
  f.Update();
  EXPECT_EQ(f.src.showAllSeen, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(f.Row(4), Pad("VC1 all", 72));
}

// Numbers run down the columns, so the cell in row r and column col is block col * 8 + r. Row 1,
// for example, shows P1, P9, P17, P25 and P33.
TEST(SystatUpdate, PrinterAndAuxListsRunDownTheColumns) {
  const struct {
    std::uint8_t mode;
    char fill;
    char prefix;
  } cases[] = {{kSystatPrinters, '\xB2', 'P'}, {kSystatAux, '\xB1', 'X'}};
  for (const auto& c : cases) {
    TUpdateFixture f;
    f.state.mode = c.mode;
    f.Update();
    const auto& blocks = c.mode == kSystatPrinters ? f.src.printerBlocks : f.src.auxBlocks;
    ASSERT_EQ(blocks.size(), 40u);
    EXPECT_EQ(f.canvas.Text(2, 2, 55), SystatHeader(c.mode));
    for (int r = 0; r < 8; ++r) {
      std::vector<std::string> cells;
      for (int col = 0; col < 5; ++col) cells.push_back(std::string(1, c.prefix) + std::to_string(col * 8 + r));
      EXPECT_EQ(f.Row(3 + r), CellRow(cells, c.fill)) << int(c.mode) << " row " << r;
      EXPECT_EQ(f.canvas.At(2, 3 + r).pal, kSystatPalCells);
    }
  }
}

// The printer list fills all eight rows. Going back to three consoles must blank the other five,
// or old printer cells would remain there.
TEST(SystatUpdate, BackFromThePrinterListBlanksTheUnusedRows) {
  TUpdateFixture f;
  f.state.mode = kSystatPrinters;
  f.Update();
  f.state.mode = kSystatApplic;
  f.Update();
  EXPECT_EQ(f.canvas.Text(2, 2, 55), SystatHeader(kSystatApplic));
  for (int y = 6; y <= 10; ++y) EXPECT_EQ(f.Row(y), std::string(72, ' ')) << y;
  EXPECT_EQ(f.Row(3), Pad("VC0 app", 72));
}

// Columns 2 to 14 count as a process name, both ends included. The console is the first one plus y
// - 3, and a row past the last console gives -1, as does the row below a full list of eight.
TEST(SystatClick, ProcessRows) {
  const TSystatPlace main3{0, 0, 0, 2, 255};
  const struct {
    int x, y, vc;
  } cases[] = {
      {2, 3, 0}, {14, 4, 1}, {8, 5, 2},     // name columns of the three consoles
      {1, 4, -1}, {15, 4, -1},               // left and right of them
      {5, 2, -1},                            // the header
      {5, 6, -1},                            // below the last console
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessClickVC(main3, {c.x, c.y}), c.vc) << c.x << "," << c.y;
  const TSystatPlace main8{0, 0, 0, 7, 255};
  EXPECT_EQ(ProcessClickVC(main8, {5, 10}), 7);
  EXPECT_EQ(ProcessClickVC(main8, {5, 11}), -1);
}

// The letter is 'A' plus x - 57, so column 72 gives P. Columns 56 and 73 are the blanks around the
// letters and give 0, as do the rows above and below.
TEST(SystatClick, LoggedDriveLetters) {
  const struct {
    int x, y;
    char letter;
  } cases[] = {{57, 13, 'A'}, {59, 13, 'C'}, {72, 13, 'P'}, {56, 13, 0}, {73, 13, 0}, {57, 12, 0}, {57, 14, 0}};
  for (const auto& c : cases) EXPECT_EQ(DriveClickLetter({c.x, c.y}), c.letter) << c.x << "," << c.y;
}

TEST(SystatTexts, QuestionsAndStationLine) {
  EXPECT_EQ(SwitchQuestion(1), "Switch to screen VC 1 ?");
  EXPECT_EQ(SwitchQuestion(12), "Switch to screen VC 12 ?");
  EXPECT_EQ(ResetQuestion('A'), "Sure to reset drive A: ?");
  EXPECT_EQ(StationLineText("Station=3", "12", "NODE 1"), "Station=3  Console=12  NODE 1");
}

// The suggestion needs both a time outside 262000 to 1310400 and a tick count divisible by 4. The
// two limits and 655432 are divisible by 4 themselves, so only the day range can turn them down;
// 261997 and 1441949 fail on the division alone.
TEST(SystatHelp, RestSuggestionOnlyAtNightAndOnEveryFourthTick) {
  const struct {
    std::uint32_t ticks;
    bool rest;
  } cases[] = {
      {0, true},                // midnight
      {261996, true},           // just before 3:59:50
      {261997, false},          // not divisible by 4
      {262000, false},          // the first tick of the day range
      {655432, false},          // 10:00
      {1310400, false},         // the last tick of the day range
      {1310404, true},          // just after it
      {1441948, true},          // 22:00
      {1441949, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RestSuggestionTime(c.ticks), c.rest) << c.ticks;
}

// The rest suggestion takes precedence: the second case also meets the conditions for the mouse
// hint and still shows the rest text. The hint needs both the main console and a mouse.
TEST(SystatHelp, RowsTwelveToFourteen) {
  const std::string rest = "\xB0\xB0\xB0\xB0 I strongly suggest to stop computing now and do something for";
  const std::string mouse = "--> You can click on a process name with the mouse and switch to the";
  const struct {
    std::uint32_t ticks;
    bool main, mousePresent;
    std::string row12;
  } cases[] = {
      {1441948, false, false, rest},   // 22:00, divisible by 4: anywhere
      {1441948, true, true, rest},
      {655433, true, true, mouse},     // 10:00 on the main console with a mouse
      {655433, true, false, ""},       // no mouse
      {655432, false, true, ""},       // a terminal station
  };
  for (const auto& c : cases) {
    const auto rows = SystatHelpRows(c.ticks, c.main, c.mousePresent, 255);
    // The rows are counted from one in the test name, so row 12 is index 11. When it is empty, the
    // two rows that would continue its text must be empty as well.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[11], c.row12) << c.ticks << " " << c.main << c.mousePresent;
    if (c.row12.empty()) {
      EXPECT_EQ(rows[12], "");
      EXPECT_EQ(rows[13], "");
    }
  }
}

// The last argument decides the rights row: 255 leaves it empty and 3 fills it. The row after it
// is checked to show that the rights text does not shift what follows.
TEST(SystatHelp, RightsRowOnlyWithSecurityAndEveryRowFits) {
  EXPECT_EQ(SystatHelpRows(0, true, true, 255)[9], "");
  EXPECT_EQ(SystatHelpRows(0, true, true, 3)[9], "   /F: \xAFxattrib\xAE /F. Default access rights for new files.");
  EXPECT_EQ(SystatHelpRows(0, true, true, 3)[10], "\x11\xC4\xD9  toggle PROCESS-list applic. / all / PRN-list / AUX-list.");
  // Tick 0 brings up the rest suggestion and 655433 the mouse hint, so the width limit is checked
  // on both variants of the last rows.
  for (std::uint32_t t : {0u, 655433u}) {
    for (const std::string& row : SystatHelpRows(t, true, true, 3)) EXPECT_LE(row.size(), 68u) << row;
  }
}

}  // namespace
}  // namespace session
