/*
 * Checks the text helpers from mdos/Text.h against fixed inputs and expected strings. Helpers with
 * many cases run through a local table, and the failure message names the case. The expected
 * values fix the edges of each helper: bytes just outside a letter range, leap days, numbers wider
 * than their field, and inputs that give an empty text.
 */
#include <gtest/gtest.h>

#include "mdos/Text.h"

namespace mdos {
namespace {

struct TCase {
  const char* in;
  const char* out;
};

TEST(UpperCase, LettersAndUmlautsOnly) {
  const TCase cases[] = {
      {"a", "A"},
      {"\x81", "\x9A"},            // u-umlaut
      {"\x84\x94", "\x8E\x99"},    // a-umlaut, o-umlaut
      {"\x82", "\x82"},            // e-acute stays
      {"z{@`A1", "Z{@`A1"},        // neighbours of the letter ranges stay
      {"m\xE1x", "M\xE1X"},        // sharp s stays
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}

TEST(LowerLetter, OnlyAsciiCapitals) {
  EXPECT_EQ(LowerLetter('A'), 'a');
  EXPECT_EQ(LowerLetter('Z'), 'z');
  EXPECT_EQ(LowerLetter('@'), '@');
  EXPECT_EQ(LowerLetter('['), '[');
  EXPECT_EQ(LowerLetter('a'), 'a');
  // UpperCase yields this byte for \x84, but LowerLetter does not map it back.
  EXPECT_EQ(LowerLetter('\x8E'), '\x8E');
}

TEST(HexByte, TwoUpperCaseDigits) {
  EXPECT_EQ(HexByte(0x00), "00");
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexByte(0x3F), "3F");
  EXPECT_EQ(HexByte(0xFF), "FF");
}

// Builds a DOS date in the high word: years since 1980 from bit 9, month from bit 5, day from bit
// 0. 1980-01-01 gives 0x0021, shifted to 0x00210000. The year has seven bits, so 2107 is the last
// one that fits.
std::uint32_t Packed(int y, int m, int d) {
  return static_cast<std::uint32_t>(((y - 1980) << 9) | (m << 5) | d) << 16;
}

TEST(DayName, GaussRuleOverCenturiesAndLeapDays) {
  struct {
    int y, m, d;
    const char* name;
  } cases[] = {
      {2000, 1, 1, "Sa"},  {1996, 2, 29, "Th"}, {1980, 1, 1, "Tu"},  {2000, 2, 29, "Tu"},
      {2000, 3, 1, "We"},  {1999, 12, 31, "Fr"}, {2024, 2, 29, "Th"}, {2100, 3, 1, "Mo"},
      {2026, 12, 22, "Tu"}, {2107, 12, 31, "Sa"},
  };
  // The OR puts a time into the low word, which must not influence the day.
  for (const auto& c : cases) EXPECT_EQ(DayName(Packed(c.y, c.m, c.d) | 0x1234), c.name) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DayOfWeek, TwoDigitYearsPickTheirCentury) {
  EXPECT_EQ(DayOfWeek(96, 2, 29), DayOfWeek(1996, 2, 29));
  // 30 still means 2030 while 31 already means 1931, so these two cases hold the turning point.
  EXPECT_EQ(DayOfWeek(30, 1, 1), DayOfWeek(2030, 1, 1));
  EXPECT_EQ(DayOfWeek(31, 1, 1), DayOfWeek(1931, 1, 1));
}

TEST(RightNum, PadsLeftAndCutsWideNumbersAtTheirEnd) {
  EXPECT_EQ(RightNum(6, 4), "   6");
  EXPECT_EQ(RightNum(18, 5), "   18");
  EXPECT_EQ(RightNum(123, 3), "123");
  EXPECT_EQ(RightNum(1234, 3), "123");
  EXPECT_EQ(RightNum(0, 2), " 0");
}

TEST(DriveLettersText, DashForEachClearBit) {
  // Bit 0 stands for A: 0x0005 has bits 0 and 2 set and shows A and C.
  const struct {
    std::uint16_t mask;
    const char* text;
  } cases[] = {
      {0x0005, " A-C------------- "},
      {0x0000, " ---------------- "},
      {0xFFFF, " ABCDEFGHIJKLMNOP "},
      {0x8000, " ---------------P "},
      {0x0014, " --C-E----------- "},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveLettersText(c.mask), c.text) << c.mask;
}

TEST(StationText, MainConsoleByNameOthersByNumber) {
  EXPECT_EQ(StationTextOf(0), "Station=Main");
  EXPECT_EQ(StationTextOf(3), "Station=3");
  EXPECT_EQ(StationTextOf(12), "Station=12");
}

TEST(MachineNameText, NumberNameAndFailures) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the embedded zero, so the case proves that the name ends
  // there while its trailing blanks stay.
  EXPECT_EQ(MachineNameTextOf(true, 1, "ZELKHOST       \0junk"s), "  1 ZELKHOST       ");
  EXPECT_EQ(MachineNameTextOf(true, 42, "SRV\0\0\0"s), " 42 SRV");
  EXPECT_EQ(MachineNameTextOf(true, 255, "SRV\0"s), "");
  EXPECT_EQ(MachineNameTextOf(false, 1, "SRV\0"s), "");
}

}  // namespace
}  // namespace mdos
