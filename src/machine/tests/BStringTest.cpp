/*
 * Checks that BString<N> cuts to N bytes without an error, both when assigned and when appended
 * to. The cut follows the target's own maximum, so copying between strings of different maxima
 * shortens again.
 */
#include "machine/BString.h"

#include <gtest/gtest.h>

namespace {

using machine::BString;

TEST(BString, CutsOnAssignmentAndAppend) {
  struct Case {
    std::string_view first, more, expect;
  };
  const Case cases[] = {
      {"", "", ""},
      {"ABC", "", "ABC"},
      {"ABCDE", "", "ABCDE"},
      {"ABCDEF", "", "ABCDE"},
      {"AB", "CD", "ABCD"},
      {"AB", "CDEFG", "ABCDE"},
      {"ABCDE", "X", "ABCDE"},
  };
  for (const Case& c : cases) {
    BString<5> s = c.first;
    s += c.more;
    EXPECT_EQ(s.view(), c.expect) << c.first << "+" << c.more;
    EXPECT_LE(s.size(), 5u);
  }
}

TEST(BString, KeepsCodePage437BytesAndConvertsBetweenMaxima) {
  BString<255> wide = std::string(300, '\xC4');  // box-drawing horizontal line
  EXPECT_EQ(wide.size(), 255u);
  machine::PathStr path = wide;
  EXPECT_EQ(path.size(), 79u);
  // Index 78 is the last of the 79 bytes kept. The cast is needed because a signed char would hold
  // C4h as -60.
  EXPECT_EQ(static_cast<unsigned char>(path[78]), 0xC4);
  machine::ConsoleStr id = std::string_view("12345");
  EXPECT_EQ(id, "123");
  id.truncate(1);
  EXPECT_EQ(id, "1");
}

}  // namespace
