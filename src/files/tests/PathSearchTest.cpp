// The path-wildcard search: the name pattern and start of a path wildcard,
// the walk over a test machine (first hit, history, depth and hit limits,
// refusals) and the dialog showing the first directory found.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
#include "files/PathSearch.h"
#include "files/tests/DialogLooks.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace files {
namespace {

using testing::Lists;
using testing::Shows;

constexpr std::uint8_t kHist = 101;

struct Screen {
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  Screen() {
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    SortMode = smName;
    mdos::Os() = mdos::TOsState{};
    app.InitViews();
  }
};

std::vector<std::string> History() {
  std::vector<std::string> out;
  for (int i = 0; i < toolkit::HistoryCount(kHist); ++i) out.push_back(toolkit::HistoryStr(kHist, i));
  std::sort(out.begin(), out.end());
  return out;
}

// Expects exactly one message box holding text while fn runs (it is closed
// with Enter); a second one would find no key waiting for it.
template <typename Fn>
void ExpectOneMessage(Screen& s, const std::string& text, Fn fn) {
  int seen = 0;
  s.driver.Call([&] { seen += Shows(s.driver, text) ? 1 : 0; })
      .Key(toolkit::kbEnter)
      .Call([&] { seen += Shows(s.driver, text) ? 1 : 0; })
      .Key(toolkit::kbEnter);
  fn();
  EXPECT_EQ(seen, 1) << text;
}

TEST(GlobalSearchNames, NamePatternAndStart) {
  const struct {
    const char* wild;
    const char* pattern;
    const char* start;
  } cases[] = {
      {"C:\\*\\FIL*.DOC", "FIL*.DOC", "C:\\"},
      {"*\\FIL*.DOC", "FIL*.DOC", ""},
      {"D:*\\FIL*.DOC", "FIL*.DOC", "D:"},
      {"C:\\DATA\\*\\*.TXT", "*.TXT", "C:\\DATA\\"},
      {"C:\\A\\*\\B\\*\\X.TXT", "X.TXT", "C:\\A\\"},
      {"C:\\*\\*.T__", "*.*", "C:\\"},
      {"C:\\*\\README.T__", "README.*", "C:\\"},
      {"C:\\*\\prog.c__", "prog.*", "C:\\"},
      {"C:\\*\\ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", "C:\\"},
      {"C:\\*\\", "", "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobalNamePattern(c.wild), c.pattern) << c.wild;
    EXPECT_EQ(GlobalSearchStartPart(c.wild), c.start) << c.wild;
  }
  EXPECT_EQ(PlainWildcards("C:\\*\\X.T__"), "C:\\*\\X.*");
  EXPECT_EQ(PlainWildcards("C:\\*\\X.DOC"), "C:\\*\\X.DOC");
}

class GlobalSearchMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.Apply()) << m.LastError();
    for (const char* f : {"DATA/A.DOC", "DATA/SUB/B.DOC", "DATA/SUB/DEEP/C.DOC", "DATA/SUB/DEEP/N.TXT",
                          "OTHER/D.TXT", "OTHER/README.TXT"}) {
      ASSERT_TRUE(m.WriteFile('C', f, "x"));
    }
  }
  machine::TTestMachine m{true};
};

TEST_F(GlobalSearchMachine, StartDirectoryIsTheFirstHitAndEveryHitIsInTheHistory) {
  Screen s;
  s.driver.Key(toolkit::kbEnter);  // would be taken by any message box
  EXPECT_EQ(GlobalSearch("C:\\DATA\\*\\*.DOC", kHist), "C:\\DATA\\*.DOC");
  EXPECT_EQ(History(), (std::vector<std::string>{"C:\\DATA\\*.DOC", "C:\\DATA\\SUB\\*.DOC",
                                                 "C:\\DATA\\SUB\\DEEP\\*.DOC"}));
  // From the root only the directories with matches count.
  toolkit::ClearHistory();
  TGlobalSearch g(kHist);
  const std::string first = g.Run("C:\\*\\*.TXT");
  EXPECT_TRUE(first == "C:\\DATA\\SUB\\DEEP\\*.TXT" || first == "C:\\OTHER\\*.TXT") << first;
  EXPECT_EQ(g.firstHit, first);
  EXPECT_EQ(g.hitCount, 2);
  EXPECT_EQ(History(), (std::vector<std::string>{"C:\\DATA\\SUB\\DEEP\\*.TXT", "C:\\OTHER\\*.TXT"}));
  // The pseudo-extension looks for every extension of the name.
  toolkit::ClearHistory();
  EXPECT_EQ(GlobalSearch("C:\\*\\README.T__", kHist), "C:\\OTHER\\README.*");
  // Nothing found: empty, no message.
  EXPECT_EQ(GlobalSearch("C:\\*\\*.ZZZ", kHist), "");
  EXPECT_FALSE(s.driver.ScriptDone());
}

TEST_F(GlobalSearchMachine, BareWildcardStartsInTheCurrentDirectoryOfItsDrive) {
  ASSERT_TRUE(m.WriteFile('D', "WORK/E.DOC", "x"));
  ASSERT_TRUE(m.WriteFile('D', "F.DOC", "x"));
  ASSERT_EQ(machine::Dos_ChDir("C:\\DATA\\SUB"), 0);
  ASSERT_EQ(machine::Dos_ChDir("D:\\WORK"), 0);
  ASSERT_EQ(machine::Dos_GetCurrentDrive(), 'C');
  Screen s;
  const struct {
    const char* wild;
    const char* first;
  } cases[] = {
      {"*\\*.DOC", "C:\\DATA\\SUB\\*.DOC"},
      {"C:*\\*.DOC", "C:\\DATA\\SUB\\*.DOC"},
      {"D:*\\*.DOC", "D:\\WORK\\*.DOC"},
      {"D:\\*\\*.DOC", "D:\\*.DOC"},
  };
  for (const auto& c : cases) EXPECT_EQ(GlobalSearch(c.wild, kHist), c.first) << c.wild;
  // The walk below C:\DATA\SUB never saw C:\DATA itself.
  for (const std::string& h : History()) EXPECT_NE(h, "C:\\DATA\\*.DOC");
}

TEST_F(GlobalSearchMachine, RefusedWildcardsSearchNothing) {
  const struct {
    const char* wild;
    const char* message;
  } cases[] = {
      {"C:\\*\\*.T__", "Illegal wildcard *.* for global search"},
      {"C:\\*\\*.*", "Illegal wildcard *.* for global search"},
      {"C:\\*\\", "Illegal wildcard *.* for global search"},
      {"C:\\NODIR\\*\\*.DOC", "Illegal search wildcard or bad disk"},
      {"Q:\\*\\*.DOC", "Illegal search wildcard or bad disk"},
  };
  for (const auto& c : cases) {
    Screen s;
    std::string r = "unset";
    ExpectOneMessage(s, c.message, [&] { r = GlobalSearch(c.wild, kHist); });
    EXPECT_EQ(r, "") << c.wild;
    EXPECT_EQ(toolkit::HistoryCount(kHist), 0) << c.wild;
  }
}

TEST_F(GlobalSearchMachine, SixteenLevelsAreWalkedSeventeenEndTheSearch) {
  for (int levels : {16, 17}) {
    SCOPED_TRACE(levels);
    std::string rel = "T" + std::to_string(levels);
    ASSERT_TRUE(m.WriteFile('C', rel + "/TOP.LOG", "x"));
    for (int i = 1; i <= levels; ++i) {
      rel += "/L";
      if (i >= 15) {
        ASSERT_TRUE(m.WriteFile('C', rel + "/DEEP.LOG", "x"));
      }
    }
    Screen s;
    TGlobalSearch g(kHist);
    std::string r;
    if (levels == 17) {
      ExpectOneMessage(s, "Search path too deep or recursion", [&] { r = g.Run("C:\\T17\\*\\*.LOG"); });
    } else {
      s.driver.Key(toolkit::kbEnter);  // would be taken by any message box
      r = g.Run("C:\\T16\\*\\*.LOG");
      EXPECT_FALSE(s.driver.ScriptDone());
    }
    // The hits so far remain; the first is still the result.
    EXPECT_EQ(r, "C:\\T" + std::to_string(levels) + "\\*.LOG");
    // The start, and levels 15 and 16 (and 17, probed before the walk ends).
    EXPECT_EQ(toolkit::HistoryCount(kHist), levels == 17 ? 4 : 3);
  }
}

TEST_F(GlobalSearchMachine, PathsTooLongForANameAreNotOffered) {
  std::string rel;
  std::string dos = "C:";
  for (int i = 1; i <= 8; ++i) {
    rel += (i > 1 ? "/" : "") + std::string("ABCDEFGH");
    dos += "\\ABCDEFGH";
    if (i >= 7) {
      ASSERT_TRUE(m.WriteFile('C', rel + "/X.LOG", "x"));
    }
  }
  ASSERT_EQ(dos.size(), 74u);  // with "\\X.LOG" one more than a path may hold
  machine::TSearchRec rec;
  ASSERT_EQ(machine::Dos_FindFirst(dos + "\\X.LOG", 0x21, rec), 0);  // the machine itself finds it
  Screen s;
  s.driver.Key(toolkit::kbEnter);  // would be taken by any message box
  TGlobalSearch g(kHist);
  EXPECT_EQ(g.Run("C:\\*\\X.LOG"), dos.substr(0, 65) + "\\X.LOG");
  EXPECT_EQ(g.hitCount, 1);
  EXPECT_EQ(toolkit::HistoryCount(kHist), 1);
  EXPECT_FALSE(s.driver.ScriptDone());
  // A start longer than a start may be is refused rather than cut.
  Screen t;
  std::string r = "unset";
  ExpectOneMessage(t, "Illegal search wildcard or bad disk", [&] { r = GlobalSearch(dos + "\\*\\X.LOG", kHist); });
  EXPECT_EQ(r, "");
}

TEST_F(GlobalSearchMachine, TheWalkStopsAtFortyHits) {
  for (int i = 0; i < 45; ++i) ASSERT_TRUE(m.WriteFile('C', "MANY/D" + std::to_string(i) + "/X.LOG", "x"));
  Screen s;
  TGlobalSearch g(kHist);
  EXPECT_FALSE(g.Run("C:\\MANY\\*\\X.LOG").empty());
  EXPECT_EQ(g.hitCount, kGlobalSearchMaxHits);
}

TEST_F(GlobalSearchMachine, DialogShowsTheFirstDirectoryFound) {
  ASSERT_TRUE(m.WriteFile('C', "START/S.TXT", "x"));
  {
    Screen s;
    TFileSelectDialog d("C:\\START\\*.TXT", "Select", "~N~ame", foOkButton, kHist, hkViewFile);
    d.nameLine->SetText("C:\\DATA\\*\\*.DOC");
    EXPECT_FALSE(d.Valid(cmFileOk));
    EXPECT_EQ(d.Directory(), "C:\\DATA\\");
    EXPECT_EQ(d.Pattern(), "*.DOC");
    EXPECT_TRUE(Lists(d, "A.DOC"));
    EXPECT_FALSE(Lists(d, "S.TXT"));
    EXPECT_EQ(toolkit::HistoryCount(kHist), 3);
  }
  {
    // A sort switch is dropped with a message; the search still runs.
    Screen s;
    TFileSelectDialog d("C:\\START\\*.TXT", "Select", "~N~ame", foOkButton, kHist, hkViewFile);
    d.nameLine->SetText("C:\\*\\README.T__/D");
    ExpectOneMessage(s, "Sort / filter not possible with path-wildcard. Switching to Name-sort.", [&] { EXPECT_FALSE(d.Valid(cmFileOk)); });
    EXPECT_EQ(SortMode, smName);
    EXPECT_EQ(d.Directory(), "C:\\OTHER\\");
    EXPECT_EQ(d.Pattern(), "README.*");
    EXPECT_TRUE(Lists(d, "README.TXT"));
    EXPECT_FALSE(Lists(d, "D.TXT"));
  }
  {
    // Nothing found: a message, the dialog keeps its list.
    Screen s;
    TFileSelectDialog d("C:\\START\\*.TXT", "Select", "~N~ame", foOkButton, kHist, hkViewFile);
    d.nameLine->SetText("C:\\*\\*.ZZZ");
    ExpectOneMessage(s, "Global search not successful.", [&] { EXPECT_FALSE(d.Valid(cmFileOk)); });
    EXPECT_EQ(d.Directory(), "C:\\START\\");
    EXPECT_EQ(d.Pattern(), "*.TXT");
    EXPECT_TRUE(Lists(d, "S.TXT"));
  }
}

TEST_F(GlobalSearchMachine, TypedPathWildcardShowsTheDirectoryAndItsFileIsTaken) {
  ASSERT_TRUE(m.WriteFile('C', "START/S.TXT", "x"));
  Screen s;
  TFileSelectDialog d("C:\\START\\*.TXT", "Select", "~N~ame", foOkButton, kHist, hkViewFile);
  bool shown = false;
  std::string typedLine;
  s.driver.Key(toolkit::kbCtrlY)
      .Keys("C:\\DATA\\*\\*.DOC")
      .Key(toolkit::kbEnter)
      .Call([&] {
        shown = Shows(s.driver, "C:\\DATA\\*.DOC") && Lists(d, "A.DOC");
        typedLine = d.nameLine->Text();
      })
      .Key(toolkit::kbEnter);
  EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
  EXPECT_TRUE(shown);
  EXPECT_EQ(typedLine, "A.DOC");  // the name line follows the list's first file
  machine::PathStr r;
  ASSERT_TRUE(d.ResultFileName(r, false));
  EXPECT_EQ(r, "C:\\DATA\\A.DOC");
  // Every directory with matches stays in the name line's history (beside
  // what the line itself records).
  const std::vector<std::string> h = History();
  for (const char* hit : {"C:\\DATA\\*.DOC", "C:\\DATA\\SUB\\*.DOC", "C:\\DATA\\SUB\\DEEP\\*.DOC"}) {
    EXPECT_NE(std::find(h.begin(), h.end(), hit), h.end()) << hit;
  }
}

// Whatever the name part holds, a plain name or a wildcard, the list and
// the detail pane show the first hit's directory; the next Enter takes the
// file that is listed there.
TEST_F(GlobalSearchMachine, ListAndPaneSwitchToTheHitForPlainAndWildNames) {
  const struct {
    const char* typed;
    const char* dir;
    const char* pattern;
    const char* taken;
  } cases[] = {
      {"C:\\DATA\\*\\C.DOC", "C:\\DATA\\SUB\\DEEP\\", "C.DOC", "C:\\DATA\\SUB\\DEEP\\C.DOC"},
      {"C:\\DATA\\*\\B*.DOC", "C:\\DATA\\SUB\\", "B*.DOC", "C:\\DATA\\SUB\\B.DOC"},
      {"C:\\*\\N.TXT", "C:\\DATA\\SUB\\DEEP\\", "N.TXT", "C:\\DATA\\SUB\\DEEP\\N.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(m.WriteFile('C', "START/S.TXT", "x"));
    Screen s;
    TFileSelectDialog d("C:\\START\\*.TXT", "Select", "~N~ame", foOkButton, kHist, hkViewFile);
    std::string pane;
    bool listed = false;
    s.driver.Key(toolkit::kbCtrlY)
        .Keys(c.typed)
        .Key(toolkit::kbEnter)
        .Call([&] {
          pane = d.pane->Lines()[0];
          listed = Lists(d, SplitPath(c.taken).name + SplitPath(c.taken).ext) && !Lists(d, "S.TXT");
          EXPECT_EQ(d.Directory(), c.dir);
          EXPECT_EQ(d.Pattern(), c.pattern);
          EXPECT_TRUE(d.nameLine->GetState(toolkit::sfFocused));
          EXPECT_TRUE(Shows(s.driver, std::string(c.dir) + c.pattern));
        })
        .Key(toolkit::kbEnter);
    EXPECT_EQ(s.app.desktop->ExecView(d), cmFileOk);
    EXPECT_EQ(pane, " " + std::string(c.dir) + c.pattern);
    EXPECT_TRUE(listed);
    machine::PathStr r;
    ASSERT_TRUE(d.ResultFileName(r, false));
    EXPECT_EQ(r, c.taken);
  }
}

}  // namespace
}  // namespace files
