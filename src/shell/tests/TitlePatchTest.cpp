#include "shell/TitlePatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string AreaText(std::size_t from, std::size_t n) {
  auto area = shell::TitlePatchArea();
  return std::string(reinterpret_cast<const char*>(area.data()) + from, n);
}

TEST(TitlePatch, LayoutOfTheArea) {
  auto area = shell::TitlePatchArea();
  ASSERT_EQ(area.size(), 9u + 1 + 5 + 24 + 1 + 72 + 10);
  EXPECT_EQ(AreaText(0, 9), " PATCH-->");
  EXPECT_EQ(area[9], 5);
  EXPECT_EQ(AreaText(10, 5), "*.T__");
  EXPECT_EQ(AreaText(15, 24), "<- PATCH YOUR OEM NAME->");
  EXPECT_EQ(area[39], 53);
  EXPECT_EQ(AreaText(40, 53), shell::kDefaultTitle);
  for (std::size_t i = 40 + 53; i < 40 + 72; ++i) EXPECT_EQ(area[i], 0) << i;  // unused slots zero
  EXPECT_EQ(AreaText(112, 10), "<-ENDPATCH");
  EXPECT_EQ(shell::kDefaultTitle.size(), 53u);
  EXPECT_EQ(shell::kDefaultTitle[0], ' ');
}

TEST(TitlePatch, ReadsTitleAndMaskFromTheArea) {
  // A patch run (tests/patched_title.sh) sets the title it wrote into a
  // copy of this executable; otherwise the default stands.
  const char* patched = std::getenv("ZELK_PATCHED_TITLE");
  EXPECT_EQ(shell::TitleText(), patched ? std::string(patched) : std::string(shell::kDefaultTitle));
  EXPECT_EQ(shell::PatchedViewerMask(), "*.T__");
}

TEST(TitlePatch, PatchedTextRules) {
  std::vector<std::uint8_t> area = {'x', 3, 'A', 'B', 'C', 'D', 'E'};
  struct Case {
    std::uint8_t length;
    std::size_t slots;
    std::string expect;
  };
  const Case cases[] = {
      {3, 5, "ABC"},
      {5, 5, "ABCDE"},
      {200, 5, "ABCDE"},   // a length beyond the slots is cut to them
      {200, 72, "ABCDE"},  // and never read past the area
      {0, 5, ""},
  };
  for (const Case& c : cases) {
    area[1] = c.length;
    EXPECT_EQ(shell::PatchedText(area, 1, c.slots), c.expect);
  }
  area[1] = 5;
  area[4] = 0;  // a zero ends the text
  EXPECT_EQ(shell::PatchedText(area, 1, 5), "AB");
  EXPECT_EQ(shell::PatchedText(area, 7, 5), "");
}

}  // namespace
