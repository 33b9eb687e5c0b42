// Table tests of the text viewer's rules: tabs, masks, names, row texts,
// the go-to-line form and the line search.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tools/ViewerText.h"

namespace {

using namespace tools;

// Tab stops lie at every eighth column: in "a\tb" the tab fills columns 1 to 7 and b lands on
// column 8, while after seven characters it gives a single blank.
TEST(ViewerText, ExpandTabs) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"a\tb", "a       b"},
      {"\t", "        "},
      {"abcdefgh\tx", "abcdefgh        x"},  // a tab on a stop still gives a blank, then up to 16
      {"abcdefg\tx", "abcdefg x"},
      {"\t\t", std::string(16, ' ')},
      {"no tabs", "no tabs"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandTabs(c.in), c.out) << c.in;
}

TEST(ViewerText, ExpandTabsKeepsTheLineWithin255) {
  EXPECT_EQ(ExpandTabs(std::string(300, 'x')), std::string(255, 'x'));
  // A tab near the end fills up to 254 only, the next character is kept.
  std::string line = std::string(250, 'x') + "\tyz";
  // A tab at column 250 would run to 256. It stops at 254 after 4 blanks, y becomes the 255th
  // character and z is dropped.
  std::string out = ExpandTabs(line);
  EXPECT_EQ(out, std::string(250, 'x') + std::string(4, ' ') + "y");
  // Many tabs stop at 255 characters.
  EXPECT_EQ(ExpandTabs(std::string(100, '\t')).size(), 255u);
}

// Blanks and tabs around the mask are trimmed, and the default steps in when nothing is left. A
// mask without drive or directory is put behind the directory of `last`, which is itself cut to
// that directory; a mask with its own drive or path is used as it stands and leaves `last` alone.
TEST(ViewerText, Wildcard) {
  struct Case {
    std::string f7wild, last, mask, lastAfter;
  };
  const std::vector<Case> cases = {
      {"", "", "*.T__", ""},
      {"*.LOG", "", "*.LOG", ""},
      {"  *.LOG\t", "", "*.LOG", ""},
      {"   ", "", "*.T__", ""},
      {"*.LOG", "C:\\DOCS\\A.TXT", "C:\\DOCS\\*.LOG", "C:\\DOCS\\"},
      {"", "C:\\DOCS\\SUB\\B.TXT", "C:\\DOCS\\SUB\\*.T__", "C:\\DOCS\\SUB\\"},
      {"D:\\LOGS\\*.LOG", "C:\\DOCS\\A.TXT", "D:\\LOGS\\*.LOG", "C:\\DOCS\\A.TXT"},
      {"D:*.LOG", "C:\\DOCS\\A.TXT", "D:*.LOG", "C:\\DOCS\\A.TXT"},
      {"*.LOG", "C:\\A.TXT", "C:\\*.LOG", "C:\\"},
  };
  for (const auto& c : cases) {
    std::string last = c.last;
    EXPECT_EQ(ViewerWildcard(c.f7wild, "*.T__", last), c.mask) << c.f7wild << " / " << c.last;
    EXPECT_EQ(last, c.lastAfter) << c.f7wild << " / " << c.last;
  }
  // A long F7WILD is cut to 79 characters before it is trimmed.
  std::string last;
  EXPECT_EQ(ViewerWildcard(std::string(100, 'A'), "*.T__", last), std::string(79, 'A'));
}

// The text from the first semicolon to the next backslash, or to the end, becomes eight stars
// whatever its length, so two characters and none at all look the same.
TEST(ViewerText, MaskedDisplayName) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"C:\\DOCS\\A.TXT", "C:\\DOCS\\A.TXT"},
      {"C:\\DOCS\\A.TXT;SECRET", "C:\\DOCS\\A.TXT;********"},
      {"C:\\DOCS;PW\\A.TXT", "C:\\DOCS;********\\A.TXT"},
      {"C:\\A.TXT;", "C:\\A.TXT;********"},
      {"C:\\D;X\\E;Y\\F.TXT", "C:\\D;********\\E;Y\\F.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedDisplayName(c.in), c.out) << c.in;
}

TEST(ViewerText, MessageTexts) {
  EXPECT_EQ(OpenErrorText(86, "C:\\A.TXT;********"), "Password problem on C:\\A.TXT;********.");
  EXPECT_EQ(OpenErrorText(5, "C:\\A.TXT"), "Access right problem on C:\\A.TXT.");
  EXPECT_EQ(OpenErrorText(2, "C:\\A.TXT"), "Cannot open file C:\\A.TXT.");
  EXPECT_EQ(OpenErrorText(3, "C:\\X\\A.TXT"), "Cannot open file C:\\X\\A.TXT.");
  EXPECT_EQ(TooBigMessage(16380), "File too big. 16380 lines read.");
  EXPECT_EQ(TooBigMarkerLine(7), " " + std::string(17, '\x19') + " FILE TOO BIG. 7 lines read");
  EXPECT_EQ(NotFoundText("AB"), "Search string \"AB\" not found (any more).");
}

// The width stays four: short numbers are padded with blanks on the left, long ones lose their
// leading digits.
TEST(ViewerText, LineNumberText) {
  struct Case {
    long n;
    std::string text;
  };
  const std::vector<Case> cases = {{1, "   1"}, {42, "  42"}, {9999, "9999"}, {10000, "0000"}, {12345, "2345"}};
  for (const auto& c : cases) EXPECT_EQ(LineNumberText(c.n), c.text) << c.n;
}

TEST(ViewerText, RowText) {
  struct Case {
    std::string line;
    int offset;
    std::string text;
  };
  // The first cell holds a blank, or the mark 1Dh once the row is scrolled, so the text starts one
  // column in either way. The literals are split after \x1D because b, c, e and f are hex digits
  // and would be read into the escape.
  const std::vector<Case> cases = {
      {"abc", 0, " abc"},
      {"abc", 1, "\x1D" "bc"},
      {"abcdef", 4, "\x1D" "ef"},
      {"ab", 5, "\x1D"},  // scrolled past its end: only the mark
      {"", 0, ""},
      {"", 3, ""},  // an empty line shows nothing, not even the mark
  };
  for (const auto& c : cases) EXPECT_EQ(ViewerRowText(c.line, c.offset), c.text) << c.line << " " << c.offset;
}

TEST(ViewerText, GotoLineNumber) {
  struct Case {
    std::string text;
    std::optional<long> n;
  };
  const std::vector<Case> cases = {
      {"###25;CHECK HERE", 25},
      {"###25", 25},
      {"###0", 0},
      {"###99999", 99999},
      {"### 12", 12},
      {"###LINE 7", 7},
      {"###1;2;3", 1},
      {"###X", std::nullopt},
      {"###", std::nullopt},
      {"###12A", std::nullopt},
      {"###12 ", std::nullopt},
      {"##25", std::nullopt},
      {"AB###25", std::nullopt},
      {"###" + std::string(40, '9'), LONG_MAX},  // only the first 31 characters count, then saturated
      {"###" + std::string(27, ' ') + "5", 5},   // the 31st character
      {"###" + std::string(28, ' ') + "5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(GotoLineNumber(c.text), c.n) << c.text;
}

// Line numbers count from 1 and topIndex from 0, so 25 gives 24. A number past the end goes to the
// last line with the bell, 0 goes to the first line without it, and with no lines at all the index
// stays 0.
TEST(ViewerText, GotoTarget) {
  struct Case {
    long n;
    int lines;
    int top;
    bool bell;
  };
  const std::vector<Case> cases = {
      {25, 50, 24, false}, {50, 50, 49, false}, {51, 50, 49, true}, {99999, 50, 49, true},
      {0, 50, 0, false},   {1, 50, 0, false},   {3, 0, 0, true},    {LONG_MAX, 10, 9, true},
  };
  for (const auto& c : cases) {
    TGotoTarget t = GotoTarget(c.n, c.lines);
    EXPECT_EQ(t.topIndex, c.top) << c.n << " in " << c.lines;
    EXPECT_EQ(t.bell, c.bell) << c.n << " in " << c.lines;
  }
}

// The line source for SearchLines: an empty line is handed over as a null pointer, the others as
// pointers into `text`, which must not change during a search.
struct TLines {
  std::vector<std::string> text;  // "" = empty line
  const std::string* operator()(int i) const {
    return text[static_cast<std::size_t>(i)].empty() ? nullptr : &text[static_cast<std::size_t>(i)];
  }
  std::optional<TTextMatch> Search(std::string_view s, int top, int* pauses = nullptr) const {
    return SearchLines(static_cast<int>(text.size()), *this, s, top, [pauses] {
      if (pauses) ++*pauses;
    });
  }
};

TEST(ViewerText, SearchStartsBelowTheTopLine) {
  TLines l{{"xx ab", "nothing", "", "Some AB here", "ab again"}};
  // The top line itself is never searched.
  ASSERT_TRUE(l.Search("AB", 0));
  EXPECT_EQ(l.Search("AB", 0)->line, 3);
  EXPECT_EQ(l.Search("AB", 0)->column, 5);
  EXPECT_EQ(l.Search("AB", 3)->line, 4);
  EXPECT_EQ(l.Search("AB", 3)->column, 0);
  EXPECT_FALSE(l.Search("AB", 4));
  TLines only{{"ab", "cd"}};
  EXPECT_FALSE(only.Search("AB", 0));
  EXPECT_FALSE(l.Search("ZZ", 0));
}

TEST(ViewerText, SearchIgnoresCaseAndUmlauts) {
  TLines l{{"top", "Gr\x94\xE1" "e an M\x81ller", "stra\x84" "e"}};
  // o-umlaut 94h and u-umlaut 81h upper-case to 99h and 9Ah.
  ASSERT_TRUE(l.Search("M\x9A" "LLER", 0));
  // Each character is one byte in this code page, so the nine bytes before the M put it at column
  // 9.
  EXPECT_EQ(l.Search("M\x9A" "LLER", 0)->column, 9);
  ASSERT_TRUE(l.Search("GR\x99", 0));
  ASSERT_TRUE(l.Search("STRA\x8E", 0));
  EXPECT_EQ(l.Search("STRA\x8E", 0)->line, 2);
}

// 130 non-empty lines give pauses after the 64th and the 128th; were the empty ones counted, 260
// lines would give 4. The string must match nowhere, or the search would end early.
TEST(ViewerText, SearchPausesAfterEvery64NonEmptyLines) {
  TLines l;
  l.text.emplace_back("top");
  for (int i = 0; i < 130; ++i) {
    l.text.emplace_back("line");
    l.text.emplace_back("");  // empty lines are not counted
  }
  int pauses = 0;
  EXPECT_FALSE(l.Search("NOPE", 0, &pauses));
  EXPECT_EQ(pauses, 2);
}

// What counts is lines - top - 1: 1501 - 500 - 1 = 1000 shows the wait, 999 does not.
TEST(ViewerText, SearchWaitThreshold) {
  EXPECT_TRUE(SearchShowsWait(1001, 0));   // 1000 lines below the top line
  EXPECT_FALSE(SearchShowsWait(1000, 0));  // 999 below
  EXPECT_TRUE(SearchShowsWait(1501, 500));
  EXPECT_FALSE(SearchShowsWait(1500, 500));
}

}  // namespace
