/*
 * Checks the conversion between code page 437 and Unicode in both directions: mapped glyphs, plain
 * ASCII and the listed control bytes must survive the round trip, and what cannot be converted
 * must become a fallback character.
 */
#include "machine/Cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsRoundTripThroughUtf8) {
  struct Case {
    std::string_view cp437, utf8;
  };
  const Case cases[] = {
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // double frame corner, line, corner
      {"\xC4\xB3\xDA", "\u2500\u2502\u250C"},
      {"\x84\x94\x81\xE1", "\u00E4\u00F6\u00FC\u00DF"},
      {"\xF8\xFB\xFD\xAB\xAC", "\u00B0\u221A\u00B2\u00BD\u00BC"},
      {"ABC xyz", "ABC xyz"},
      {"\r\n\x1A", "\r\n\x1A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(machine::Cp437ToUtf8(c.cp437), c.utf8);
    EXPECT_EQ(machine::Utf8ToCp437(c.utf8), c.cp437);
  }
}

TEST(Cp437, UnmappedAndBrokenInputBecomesFallback) {
  EXPECT_EQ(machine::Utf8ToCp437("\u20AC"), "?");  // euro sign: not in the set
  // A cut-off sequence gives one fallback for each of its bytes, here two.
  EXPECT_EQ(machine::Utf8ToCp437("a\xE2\x82"), "a??");
  EXPECT_EQ(machine::Utf8ToCp437("\xFF", '_'), "_");
  EXPECT_EQ(machine::Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(machine::UnicodeToCp437(U'\u263A'), 0x01);
  EXPECT_EQ(machine::UnicodeToCp437(U' '), ' ');
}

}  // namespace
