// Value types and pure helpers: rectangles, key codes, "~" texts, command
// sets, the formatted-text helper, text wrapping, collections.

#include <gtest/gtest.h>

#include "toolkit/Collections.h"
#include "toolkit/Controls.h"
#include "toolkit/Format.h"
#include "toolkit/History.h"
#include "toolkit/Objects.h"

namespace toolkit {
namespace {

// Checks the toolkit's small value types, text helpers and containers without a driver or a
// screen. Most tests run a table of inputs and expected results through one loop and print the
// input when a row fails. History and the simulated memory size are global, so the tests that
// change them set them back before they end. The collection tests hand over items as unique_ptr
// and judge each insertion by the status it returns.
TEST(Values, RectanglesAreRightAndBottomExclusive) {
  TRect r(2, 3, 10, 8);
  EXPECT_EQ(r.Width(), 8);
  EXPECT_EQ(r.Height(), 5);
  struct TCase {
    TPoint p;
    bool in;
  };
  // With corners (2,3) and (10,8), the last point inside is (9,7); x = 10 and y = 8 are already
  // outside.
  for (TCase c : {TCase{{2, 3}, true}, TCase{{9, 7}, true}, TCase{{10, 7}, false}, TCase{{9, 8}, false},
                  TCase{{1, 3}, false}, TCase{{2, 2}, false}}) {
    EXPECT_EQ(r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
  }
  TRect i = r;
  i.Intersect(TRect(8, 0, 20, 4));
  // The larger left and top win, and the smaller right and bottom: max(2,8), max(3,0), min(10,20),
  // min(8,4).
  EXPECT_EQ(i, TRect(8, 3, 10, 4));
  TRect none = r;
  // The two rectangles meet only at (10,8), which is outside r, so nothing is left.
  none.Intersect(TRect(10, 8, 12, 12));
  EXPECT_TRUE(none.IsEmpty());
  TRect u = r;
  u.Union(TRect(0, 0, 1, 1));
  // The union is the bounding box, so it also covers points that lie in neither rectangle.
  EXPECT_EQ(u, TRect(0, 0, 10, 8));
  // A temporary copy is changed here, which keeps r as it was for the next check. Growing by -1
  // pulls in all four edges.
  EXPECT_EQ(TRect(r).Grow(-1, -1), TRect(3, 4, 9, 7));
  EXPECT_EQ(TRect(r).Move(1, -1), TRect(3, 2, 11, 7));
}

TEST(Values, AltCodes) {
  struct TCase {
    char c;
    TKeyCode code;
  };
  const TCase cases[] = {{'x', kbAltX}, {'X', kbAltX}, {'m', kbAltM}, {'q', kbAltQ}, {'p', kbAltP}, {'a', kbAltA},
                         {'l', kbAltL}, {'z', kbAltZ}, {'1', kbAlt1}, {'9', kbAlt9}, {'0', kbAlt0}, {'/', 0},
                         {' ', 0}};
  for (TCase c : cases) {
    EXPECT_EQ(AltCodeOf(c.c), c.code) << c.c;
    // Code 0 means that the character has no Alt key, so there is nothing to convert back. The way
    // back gives the capital: 'x' becomes kbAltX, then 'X'.
    if (c.code != 0) {
      EXPECT_EQ(AltCharOf(c.code), UpCase437(c.c)) << c.c;
    }
  }
  EXPECT_EQ(AltCharOf(kbF1), 0);
  EXPECT_EQ(AltCharOf('a'), 0);
  EXPECT_EQ(AltCharOf(0x2D01), 0) << "a character code is no Alt key";
}

TEST(Values, HighlightTexts) {
  struct TCase {
    const char* text;
    int len;
    char hot;
  };
  // Tildes don't count towards the length, and the hot key is the capital of the character after
  // the first one: "~Alt: Z~elk~F2~" has 15 characters, 4 of them tildes, which gives 11 and 'A'.
  // A tilde with nothing after it gives no hot key.
  const TCase cases[] = {{"~M~ore", 4, 'M'},          {"E~X~IT", 4, 'X'},     {"~Alt: Z~elk~F2~", 11, 'A'},
                         {"Cancel", 6, 0},            {"exec Tm~p~ C>", 11, 'P'}, {"~/~Help", 5, '/'},
                         {"", 0, 0},                  {"trailing~", 8, 0}};
  for (TCase c : cases) {
    EXPECT_EQ(CStrLen(c.text), c.len) << c.text;
    EXPECT_EQ(HotKeyOf(c.text), c.hot) << c.text;
  }
}

TEST(Values, CommandSets) {
  TCommandSet s;
  EXPECT_TRUE(s.IsEmpty());
  s.Enable(200);
  s.Enable(3);
  EXPECT_TRUE(s.Has(200));
  EXPECT_FALSE(s.Has(201));
  EXPECT_TRUE(s.Has(5000)) << "commands beyond the set are always on";
  TCommandSet t;
  t.Enable(200);
  // Disabling a set takes out just its members, so 3 stays enabled.
  s.Disable(t);
  EXPECT_FALSE(s.Has(200));
  EXPECT_TRUE(s.Has(3));
  s.Disable(5000);
  EXPECT_TRUE(s.Has(5000));
}

TEST(Values, FormatStr) {
  struct TCase {
    std::string got;
    std::string want;
  };
  // The width includes the sign, so -42 in %05d gives -0042. A missing argument prints as nothing,
  // text given to %d counts up to its first non-digit, and an unknown or cut-off conversion is
  // copied unchanged.
  const TCase cases[] = {
      {FormatStr("File Error%s", {": bad path"}), "File Error: bad path"},
      {FormatStr("%d files", {42}), "42 files"},
      {FormatStr("[%5d]", {42}), "[   42]"},
      {FormatStr("[%-5d]", {42}), "[42   ]"},
      {FormatStr("[%05d]", {42}), "[00042]"},
      {FormatStr("[%05d]", {-42}), "[-0042]"},
      {FormatStr("[%4s]", {"ab"}), "[  ab]"},
      {FormatStr("[%-4s]", {"ab"}), "[ab  ]"},
      {FormatStr("%x", {255}), "FF"},
      {FormatStr("%04x", {0x1A}), "001A"},
      {FormatStr("drive %c:", {'C'}), "drive C:"},
      {FormatStr("100%%", {}), "100%"},
      {FormatStr("%s and %s", {"one"}), "one and "},
      {FormatStr("%d", {"12x"}), "12"},
      {FormatStr("%q stays", {}), "%q stays"},
      {FormatStr("ends %", {}), "ends %"},
      {FormatStr("%s", {std::string(300, 'a')}), std::string(300, 'a')},
      {FormatStr("%d of %d", {std::size_t{3}, std::uint8_t{200}}), "3 of 200"},
      {FormatStr("%d", {-7LL}), "-7"},
      {FormatStr("[%-6s]", {machine::NameStr("ab")}), "[ab    ]"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Values, WrapText) {
  struct TCase {
    const char* text;
    int width;
    std::vector<std::string> rows;
  };
  // A row may fill the width exactly, and the space at a break is dropped. A word longer than the
  // width is cut: 21 letters at width 8 give 8, 8 and 5. An empty line inside the text keeps its
  // row, but an empty text has no rows. The literal after \x03 is split because the 'c' of
  // "centre" would otherwise be read as another hex digit.
  const std::vector<TCase> cases = {
      {"short", 10, {"short"}},
      {"two words here", 9, {"two words", "here"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"averyveryverylongword", 8, {"averyver", "yverylon", "gword"}},
      {"line\nnext", 20, {"line", "next"}},
      {"\x03" "centre", 20, {"\x03" "centre"}},
      {"a\n\nb", 5, {"a", "", "b"}},
      {"", 5, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.rows) << c.text;
}

TEST(Values, HistoryListsById) {
  ClearHistory();
  HistoryAdd(100, "a");
  HistoryAdd(100, "b");
  HistoryAdd(101, "x");
  HistoryAdd(100, "a");  // moves to the front, the older one goes
  HistoryAdd(100, "");   // nothing
  EXPECT_EQ(HistoryCount(100), 2);
  EXPECT_EQ(HistoryStr(100, 0), "a");
  EXPECT_EQ(HistoryStr(100, 1), "b");
  EXPECT_EQ(HistoryStr(100, 2), "");
  EXPECT_EQ(HistoryStr(100, -1), "");
  EXPECT_EQ(HistoryCount(101), 1);
  EXPECT_EQ(HistoryCount(102), 0);
  // Five entries more than fit are added, so 0 to 4 drop out and the newest is at index 0.
  for (int i = 0; i < kHistoryMaxEntries + 5; ++i) HistoryAdd(103, std::to_string(i));
  EXPECT_EQ(HistoryCount(103), kHistoryMaxEntries);
  EXPECT_EQ(HistoryStr(103, 0), std::to_string(kHistoryMaxEntries + 4));
  ClearHistory();
}

// The value is what gets sorted; order is a tag that tells items of equal value apart.
struct TNumber {
  int value;
  int order;
};

class TNumbers : public TSortedCollection<TNumber> {
 public:
  // Order is ignored, so items with the same value count as duplicates. The subtraction suits the
  // small numbers used here; values far apart could overflow int.
  int Compare(const TNumber& a, const TNumber& b) const override { return a.value - b.value; }
  std::vector<int> Values() const {
    std::vector<int> v;
    ForEach([&](const TNumber& n) { v.push_back(n.value); });
    return v;
  }
};

TEST(Values, CollectionHoldsAtMost16380Items) {
  TCollection<int> c;
  for (int i = 0; i < kMaxCollectionSize; ++i) ASSERT_EQ(c.Insert(std::make_unique<int>(i)), TCollStatus::ok);
  EXPECT_TRUE(c.IsFull());
  EXPECT_EQ(c.Insert(std::make_unique<int>(-1)), TCollStatus::overflow);
  EXPECT_EQ(c.Count(), 16380);
  EXPECT_EQ(*c.At(16379), 16379);
  EXPECT_EQ(c.At(16380), nullptr);
  // Removal passes ownership to the caller and frees one place, which the next insertion takes.
  auto out = c.AtRemove(0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(*out, 0);
  EXPECT_EQ(c.Insert(std::make_unique<int>(7)), TCollStatus::ok) << "room again after a removal";
  EXPECT_EQ(c.AtInsert(-1, std::make_unique<int>(1)), TCollStatus::indexError);
  EXPECT_EQ(c.AtRemove(99999), nullptr);
}

TEST(Values, CollectionRefusesWhenMemoryIsLow) {
  TCollection<int> c;
  // One below the reserve is enough for a refusal. The simulation must end before the second
  // insertion, or that would be refused too.
  SimulateAvailableMemory(kLowMemoryReserve - 1);
  EXPECT_EQ(c.Insert(std::make_unique<int>(1)), TCollStatus::lowMemory);
  SimulateAvailableMemory(std::nullopt);
  EXPECT_EQ(c.Insert(std::make_unique<int>(1)), TCollStatus::ok);
}

TEST(Values, SortedCollectionSearchAndDuplicates) {
  TNumbers n;
  for (int v : {5, 1, 9, 3, 5, 7}) n.Insert(std::make_unique<TNumber>(TNumber{v, 0}));
  EXPECT_EQ(n.Values(), (std::vector<int>{1, 3, 5, 7, 9})) << "duplicates refused by default";
  int index = -1;
  EXPECT_TRUE(n.Search(TNumber{7, 0}, index));
  EXPECT_EQ(index, 3);
  // A failed search still sets index, to the place where the item would go: 4 belongs at 2,
  // between 3 and 5, and 10 at 5, past the end.
  EXPECT_FALSE(n.Search(TNumber{4, 0}, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(n.Search(TNumber{10, 0}, index));
  EXPECT_EQ(index, 5);
  EXPECT_FALSE(n.Search(TNumber{0, 0}, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(n.Insert(std::make_unique<TNumber>(TNumber{3, 0})), TCollStatus::duplicate);

  TNumbers d;
  d.duplicates = true;
  // Each equal item goes in behind those already there. The 1 added afterwards sorts first and
  // shifts them to indexes 1 to 4.
  for (int i = 0; i < 4; ++i) d.Insert(std::make_unique<TNumber>(TNumber{2, i}));
  d.Insert(std::make_unique<TNumber>(TNumber{1, 9}));
  ASSERT_EQ(d.Count(), 5);
  EXPECT_EQ(d.At(0)->value, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.At(i + 1)->order, i) << "equal items keep their order";
  EXPECT_TRUE(d.Search(TNumber{2, 0}, index));
  EXPECT_EQ(index, 1) << "the first of the equal items";
}

}  // namespace
}  // namespace toolkit
