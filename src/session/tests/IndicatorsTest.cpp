#include "session/Indicators.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Indicators, FormatTime) {
  struct Case {
    unsigned h, m, s;
    std::string_view text;
  };
  const Case cases[] = {
      {0, 0, 0, "12:00:00am"},  {12, 30, 5, "12:30:05pm"}, {13, 0, 0, " 1:00:00pm"},
      {9, 5, 7, " 9:05:07am"},  {11, 59, 59, "11:59:59am"}, {23, 59, 59, "11:59:59pm"},
      {10, 0, 13, "10:00:13am"}, {0, 9, 10, "12:09:10am"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session::FormatTime(c.h, c.m, c.s).view(), c.text) << c.h << ":" << c.m << ":" << c.s;
  }
  EXPECT_EQ(session::TwoDigits(0), "00");
  EXPECT_EQ(session::TwoDigits(7), "07");
  EXPECT_EQ(session::TwoDigits(42), "42");
}

TEST(Indicators, FormatKeys) {
  struct Case {
    std::uint8_t keys;
    std::uint16_t state;
    std::string_view text;
  };
  const Case cases[] = {
      {0x00, 0x000, "             "},
      {0x40, 0x000, "    Caps     "},  // Caps Lock on, Num Lock off
      {0x20, 0x000, "         Num "},
      {0x60, 0x080, " ^S Caps Num "},
      {0x00, 0x100, " ^O          "},
      {0x00, 0x200, " ^P          "},
      {0x00, 0x380, " ^S          "},  // ^S wins over ^O and ^P
      {0x00, 0x300, " ^O          "},
      {0x9F, 0x47F, "             "},  // other flags and bits show nothing
  };
  for (const Case& c : cases) EXPECT_EQ(session::FormatKeys(c.keys, c.state).view(), c.text);
}

TEST(Indicators, ClockAlternatesWithMailAndLooksThreeTimesAMinute) {
  session::TClockText clock;
  bool mailWaiting = false;
  int looks = 0;
  auto mail = [&] {
    ++looks;
    return std::string(mailWaiting ? ">>Mail<<" : "");
  };
  struct Step {
    unsigned s;
    bool arrive;          // mail arrives just before this second
    bool changed;
    std::string_view text;
  };
  const Step steps[] = {
      {11, false, true, "10:00:11am"},
      {11, false, false, "10:00:11am"},  // same second: nothing to do
      {12, true, true, "10:00:12am"},    // looks, finds mail; even second shows the time
      {13, false, true, ">>Mail<<"},
      {14, false, true, "10:00:14am"},
      {15, false, true, ">>Mail<<"},
  };
  for (const Step& st : steps) {
    if (st.arrive) mailWaiting = true;
    EXPECT_EQ(clock.Update(10, 0, st.s, mail), st.changed) << st.s;
    EXPECT_EQ(clock.Text().view(), st.text) << st.s;
  }
  EXPECT_EQ(looks, 1);

  // Mail that arrives at :13 is found by the look at :32 and first shown at :33.
  session::TClockText later;
  mailWaiting = false;
  looks = 0;
  for (unsigned s = 10; s <= 33; ++s) {
    if (s == 13) mailWaiting = true;
    later.Update(10, 5, s, mail);
    if (s < 33) {
      EXPECT_EQ(later.Text().view(), session::FormatTime(10, 5, s).view()) << s;
    }
  }
  EXPECT_EQ(later.Text().view(), ">>Mail<<");
  EXPECT_EQ(looks, 2);  // :12 and :32

  // The minute wraps: 59 -> 0 is a new second.
  session::TClockText wrap;
  wrap.Update(10, 5, 59, mail);
  EXPECT_TRUE(wrap.Update(10, 6, 0, mail));
  EXPECT_EQ(wrap.Text().view(), "10:06:00am");
}

TEST(Indicators, KeyStateRedrawsOnlyOnChange) {
  session::TKeyStateText keys;
  EXPECT_EQ(keys.Text().view(), "__ ____ ___  ");
  EXPECT_FALSE(keys.Update(0xAA, 0));  // the start state: the placeholder stays
  EXPECT_EQ(keys.Text().view(), "__ ____ ___  ");
  EXPECT_TRUE(keys.Update(0x40, 0));
  EXPECT_EQ(keys.Text().view(), "    Caps     ");
  EXPECT_FALSE(keys.Update(0x40, 0x400));  // bits outside the mask do not count
  EXPECT_TRUE(keys.Update(0x40, 0x80));
  EXPECT_EQ(keys.Text().view(), " ^S Caps     ");
  EXPECT_TRUE(keys.Update(0x40, 0));  // output resumes
  EXPECT_EQ(keys.Text().view(), "    Caps     ");
}

}  // namespace
