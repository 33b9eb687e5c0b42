// @-list files: the error texts, where appending continues, the next tag
// pattern, the names written per pass, the list file on a test machine, and
// the whole command driven through the file dialogs on the headless screen.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/FileList.h"
#include "files/FileSelectDialog.h"
#include "machine/dos/Dos.h"
#include "machine/system/Security.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/OsState.h"
#include "shell/ListFile.h"
#include "shell/tests/MenuScreen.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"
#include "ui/ToolkitBehaviour.h"
#include "mdos/tests/SecureMachine.h"

namespace shell {
namespace {

// Four codes have a text of their own; the others tried, 2 and 39, get the bare "File Error".
TEST(ListFileError, TextPerCode) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {{3, "File Error: bad path"},   {5, "File Error: access denied"},
               {15, "File Error: illegal disk"}, {86, "File Error: Password"},
               {2, "File Error"},             {39, "File Error"}};
  for (const auto& c : cases) EXPECT_EQ(ListFileErrorText(c.code), c.text) << c.code;
}

// The result is an offset in the file: tailStart plus the index of the first 1Ah in the tail, or
// plus the tail's length when there is none. With a tail read from 500 and the marker at index 3
// that is 503.
TEST(ListFileAppend, ContinuesAtTheFirstMarkerOfTheTail) {
  const struct {
    std::string tail;
    std::uint64_t tailStart;
    std::uint64_t expected;
  } cases[] = {
      {"A\r\n\x1A", 0, 3},          // the usual end marker
      {"A\r\n", 0, 3},              // no marker: at the end
      {"A\r\n\x1A\x1A", 500, 503},  // the first of several, past the tail's start
      {"\x1A" "B\r\n", 10, 10},     // marker first in the tail
      {"", 0, 0},                   // empty file
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(c.tail.begin(), c.tail.end());
    EXPECT_EQ(AppendPosition(bytes, c.tailStart), c.expected) << c.tail.size();
  }
}

TEST(ListFileTagPattern, DirectoryOfTheLastChosenFile) {
  // The part from the semicolon on has to be cut before the last backslash is looked for,
  // otherwise the backslashes in "PW\WITH\SLASH" would be taken for directories. A name without a
  // backslash is cut after its colon, so "D:NAME.TXT" gives "D:*.*".
  const struct {
    const char* chosen;
    const char* pattern;
  } cases[] = {
      {"", "*.*"},
      {"C:\\A\\X.TXT", "C:\\A\\*.*"},
      {"D:\\B\\SUB\\Y.DOC;SECRET", "D:\\B\\SUB\\*.*"},
      {"C:\\A\\X.TXT;PW\\WITH\\SLASH", "C:\\A\\*.*"},  // a password never becomes the path
      {"C:\\ROOT.TXT", "C:\\*.*"},
      {"D:NAME.TXT", "D:*.*"},
  };
  for (const auto& c : cases) EXPECT_EQ(NextTagPattern(c.chosen), c.pattern) << c.chosen;
}

// Entries of a pass as TaggedEntryName gives them: "" = untagged.
std::vector<std::string> WrittenFor(const std::vector<std::string>& entries, TTagWriteResult& r,
                                    int failAt = -1) {
  std::vector<std::string> lines;
  int calls = 0;
  // Feeds WriteTaggedNames from memory: the first callback names entry i, the second takes a line
  // and returns a DOS error code, 0 for success.
  r = WriteTaggedNames(
      [&](int i) {
        EXPECT_GE(i, 0);
        // Past the last entry a single end marker is returned. It has to differ from the empty
        // string, which means an untagged entry and lets the pass go on.
        return static_cast<std::size_t>(i) < entries.size() ? entries[static_cast<std::size_t>(i)]
                                                            : std::string(1, kListEndMarker);
      },
      [&](std::string_view line) -> std::uint16_t {
        // Write calls are counted from 0, so failAt 1 refuses the second; the default -1 matches
        // no call. A refused line is not recorded.
        if (calls++ == failAt) return 5;
        lines.emplace_back(line);
        return 0;
      });
  return lines;
}

TEST(ListFileTagPass, WritesTaggedEntriesInListOrder) {
  const struct {
    std::vector<std::string> entries;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{"", "", ""}, {}},  // nothing tagged: nothing written
      {{"C:\\A\\1", "", "C:\\A\\3;PW", ""}, {"C:\\A\\1", "C:\\A\\3;PW"}},
  };
  for (const auto& c : cases) {
    TTagWriteResult r;
    EXPECT_EQ(WrittenFor(c.entries, r), c.lines);
    EXPECT_EQ(r.written, static_cast<int>(c.lines.size()));
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(r.error, 0);
  }
}

TEST(ListFileTagPass, At1001EntriesAndOnWriteErrors) {
  const struct {
    std::size_t tagged;     // all entries tagged
    std::size_t untagged;   // then this many untagged
    std::size_t taggedTail; // then this many tagged again
    int written;
    // Set when a tagged name is left over, not merely when entries remain: 1001 tagged and 30
    // untagged end uncut, and one more tagged entry after those makes it true. The pass therefore
    // has to keep reading beyond the limit.
    bool cut;
  } cases[] = {
      {1001, 0, 0, 1001, false},
      {1002, 0, 0, 1001, true},
      {1001, 30, 0, 1001, false},  // only untagged ones past the limit
      {1001, 30, 1, 1001, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < c.tagged; ++i) entries.push_back("C:\\F" + std::to_string(i));
    // resize appends empty strings, which count as untagged.
    entries.resize(entries.size() + c.untagged);
    for (std::size_t i = 0; i < c.taggedTail; ++i) entries.push_back("C:\\T" + std::to_string(i));
    TTagWriteResult r;
    auto lines = WrittenFor(entries, r);
    EXPECT_EQ(r.written, c.written) << c.tagged;
    EXPECT_EQ(static_cast<int>(lines.size()), c.written);
    EXPECT_EQ(r.cut, c.cut) << c.tagged << " " << c.untagged << " " << c.taggedTail;
    // Numbering starts at 0, so F1000 is the 1001st name and the last one written.
    EXPECT_EQ(lines.back(), "C:\\F1000");
  }
  TTagWriteResult r;
  // The second write fails with 5. Had the pass gone on, the third name would show up in lines,
  // because just that one call is refused.
  auto lines = WrittenFor({"C:\\1", "C:\\2", "C:\\3"}, r, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"C:\\1"});
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(r.error, 5);
}

std::string ReadHost(const std::string& path) {
  // Binary mode keeps CR, LF and 1Ah as they are on disk. A missing file reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ListFileOnDisk, CreateAndAppendOverTheOldMarker) {
  // Longer than the 128 bytes searched for a marker, so a 1Ah in front of it counts as ordinary
  // text and the new names go to the very end.
  const std::string longText(200, 'x');
  const struct {
    const char* label;
    std::string before;  // "" = no file
    bool append;
    std::string after;
  } cases[] = {
      {"new", "", false, "C:\\N1\r\nC:\\N2\r\n\x1A"},
      {"overwrite", "OLD\r\n\x1A", false, "C:\\N1\r\nC:\\N2\r\n\x1A"},
      {"append", "OLD\r\n\x1A", true, "OLD\r\nC:\\N1\r\nC:\\N2\r\n\x1A"},
      {"append, no marker", "OLD\r\n", true, "OLD\r\nC:\\N1\r\nC:\\N2\r\n\x1A"},
      {"append, bytes after the marker", "OLD\r\n\x1AJUNK", true, "OLD\r\nC:\\N1\r\nC:\\N2\r\n\x1A"},
      {"append, marker before the last 128 bytes", "\x1A" + longText, true,
       "\x1A" + longText + "C:\\N1\r\nC:\\N2\r\n\x1A"},
  };
  for (const auto& c : cases) {
    machine::TTestMachine m;
    if (!c.before.empty()) {
      ASSERT_TRUE(m.WriteFile('C', "out.lis", c.before));
    }
    EXPECT_EQ(TListFile::Probe("C:\\OUT.LIS"), c.before.empty() ? 2 : 0) << c.label;
    {
      TListFile f;
      // Create's second argument is true exactly in the rows where a file is already there.
      ASSERT_EQ(c.append ? f.OpenAppend("C:\\OUT.LIS") : f.Create("C:\\OUT.LIS", !c.before.empty()), 0) << c.label;
      EXPECT_EQ(f.WriteLine("C:\\N1"), 0);
      EXPECT_EQ(f.WriteLine("C:\\N2"), 0);
      EXPECT_EQ(f.Commit(), 0);
      EXPECT_EQ(f.Finish(), 0);
      EXPECT_FALSE(f.IsOpen());
      EXPECT_NE(f.WriteLine("late"), 0);  // closed: nothing more goes in
    }
    EXPECT_EQ(ReadHost(m.Drive('C') + "/out.lis"), c.after) << c.label;
    // A new list file may carry passwords: only its owner reads it.
    struct stat st {};
    ASSERT_EQ(stat((m.Drive('C') + "/out.lis").c_str(), &st), 0);
    if (c.before.empty()) {
      // 077 covers the permission bits of group and others, which must all be clear.
      EXPECT_EQ(st.st_mode & 077, 0u) << c.label;
    }
  }
}

// A disk that fills up after n more bytes, for every n: a pass whose
// writing fails is cut back, so the file holds its old text and the
// complete passes, each time with its end marker.
TEST(ListFileOnDisk, AFullDiskCutsTheFileBackToTheLastCompletePass) {
  const std::string before = "OLD\r\n\x1A";
  const std::string onePass = "OLD\r\nC:\\A\\ONE.TXT\r\n\x1A";
  const std::string twoPasses = "OLD\r\nC:\\A\\ONE.TXT\r\nC:\\B\\TWO.TXT\r\nC:\\B\\THREE.TXT\r\n\x1A";
  std::vector<std::string> seen;
  // The two lines of the second pass take 14 and 16 bytes, so the budgets run from 0 to 31, one
  // past the 30 by which the file grows.
  for (std::int64_t n = 0; n <= static_cast<std::int64_t>(twoPasses.size() - onePass.size()) + 1; ++n) {
    machine::TTestMachine m;
    ASSERT_TRUE(m.WriteFile('C', "out.lis", before));
    TListFile f;
    ASSERT_EQ(f.OpenAppend("C:\\OUT.LIS"), 0);
    ASSERT_EQ(f.WriteLine("C:\\A\\ONE.TXT"), 0);
    ASSERT_EQ(f.Commit(), 0);
    // Set after the first Commit, so the shortage can strike the second pass alone.
    machine::Dos_SetDiskFullAfter(n);
    std::uint16_t code = f.WriteLine("C:\\B\\TWO.TXT");
    // The first error is kept and later writes are skipped, because code decides below whether the
    // pass is cut back.
    if (code == 0) code = f.WriteLine("C:\\B\\THREE.TXT");
    if (code == 0) code = f.Commit();
    // Finish closes the file, so cutting back has to come first.
    if (code != 0) f.CutBack();
    f.Finish();
    // -1 lifts the limit. It is set through a free function, not on m or f, so it must not stay on
    // for the next round.
    machine::Dos_SetDiskFullAfter(-1);
    std::string after = ReadHost(m.Drive('C') + "/out.lis");
    EXPECT_TRUE(after == onePass || after == twoPasses) << "full after " << n << " bytes: " << after;
    // Success has to be reported exactly when both passes are on disk.
    EXPECT_EQ(code == 0, after == twoPasses) << n;
    seen.push_back(after);
  }
  // The last budgets were enough: both outcomes were seen.
  EXPECT_EQ(seen.front(), onePass);
  EXPECT_EQ(seen.back(), twoPasses);
}

TEST(ListFileOnDisk, AFullDiskInTheFirstPassKeepsTheOldText) {
  // The old file is 10 bytes long and the finished one 20: 5 of old text, 14 for the new line and
  // 1 for the marker. Budgets 0 to 9 are too small and 10 suffices, which gives the 10 failures
  // expected at the end.
  std::int64_t failures = 0;
  for (std::int64_t n = 0; n < 40; ++n) {
    machine::TTestMachine m;
    ASSERT_TRUE(m.WriteFile('C', "out.lis", "OLD\r\n\x1AJUNK"));
    TListFile f;
    ASSERT_EQ(f.OpenAppend("C:\\OUT.LIS"), 0);
    machine::Dos_SetDiskFullAfter(n);
    std::uint16_t code = f.WriteLine("C:\\A\\ONE.TXT");
    if (code == 0) code = f.Commit();
    if (code != 0) f.CutBack();
    f.Finish();
    machine::Dos_SetDiskFullAfter(-1);
    if (code == 0) {
      EXPECT_EQ(ReadHost(m.Drive('C') + "/out.lis"), "OLD\r\nC:\\A\\ONE.TXT\r\n\x1A") << n;
      break;
    }
    ++failures;
    // A failed pass still drops JUNK: what followed the old marker is not brought back.
    EXPECT_EQ(ReadHost(m.Drive('C') + "/out.lis"), "OLD\r\n\x1A") << n;
  }
  // The pass overwrites the old marker and what followed it without room;
  // beyond that each byte of room was tried.
  EXPECT_EQ(failures, 10);
}

TEST(ListFileOnDisk, ErrorsOfOpening) {
  machine::TTestMachine m;
  TListFile f;
  // Here the directory is missing, hence 3; a missing file in an existing directory gives 2.
  EXPECT_EQ(TListFile::Probe("C:\\NONE\\OUT.LIS"), 3);
  EXPECT_NE(f.Create("Q:\\OUT.LIS", false), 0);
  EXPECT_FALSE(f.IsOpen());
  // Appending does not create a missing file, and the failed attempt leaves the object closed.
  EXPECT_EQ(f.OpenAppend("C:\\MISSING.LIS"), 2);
  EXPECT_FALSE(f.IsOpen());
}

// ---- the command on the headless screen ----------------------------------------

// Ticks a step waits, so that a button's press or a closing pause has ended
// and the next dialog is up.
constexpr unsigned kSettle = 50;

// Holds the screen and the script for one run of the command. Its step methods queue input and
// return at once; the steps are played while MakeListFile shows its dialogs. A test therefore
// writes down the whole conversation first and calls the command afterwards.
struct TListScreen {
  // Declared before app, which is constructed from it; members are initialised in this order.
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  TListScreen() {
    // Simulated memory, input history and sort mode live outside this object and could carry over
    // from earlier tests. The expected order of the written lines rests on sorting by name.
    toolkit::SimulateAvailableMemory(std::nullopt);
    toolkit::ClearHistory();
    ui::InstallToolkitBehaviour();
    files::SortMode = files::smName;
    app.InitViews();
  }
  files::TFileSelectDialog* Dialog() const {
    // Gives null when there is no current view or when it is not a file dialog; the steps assert
    // on this before they use it.
    return dynamic_cast<files::TFileSelectDialog*>(app.desktop->Current());
  }
  // Types a name or pattern into the current file dialog's name line.
  TListScreen& Name(const std::string& text) {
    // The text is captured by value because the step runs after Name has returned. The dialog is
    // looked up inside the step, since it is not yet open when the script is written.
    driver.Call([this, text] {
      auto* d = Dialog();
      ASSERT_NE(d, nullptr) << text;
      d->nameLine->SetText(text);
      d->nameLine->Select();
    }, kSettle);
    driver.Key(toolkit::kbEnter, 1);
    return *this;
  }
  // Tags the named entries of the current dialog's list, focusing the last.
  TListScreen& Tag(std::vector<std::string> names) {
    driver.Call([this, names] {
      auto* d = Dialog();
      ASSERT_NE(d, nullptr);
      for (const auto& n : names) {
        int found = -1;
        for (int i = 0; i < d->list->List().Count(); ++i) {
          if (d->list->List().At(i)->name.view() == n) found = i;
        }
        ASSERT_GE(found, 0) << n;
        // Focus comes first because TagFocused acts on the focused entry.
        d->list->FocusItemNum(found);
        d->list->TagFocused(true);
      }
    }, kSettle);
    return *this;
  }
  TListScreen& Seen(std::vector<std::string>& into) {
    // The vector is captured by reference, so it has to live until the script has been played.
    driver.Call([this, &into] {
      // The row below the top edge of the current view goes in first and matching screen rows
      // follow, so the tests look for the message at seen[1].
      into.push_back(app.desktop->Current() ? std::string(driver.Row(app.desktop->Current()->origin.y + 1))
                                            : std::string());
      for (int y = 0; y < 25; ++y) {
        std::string row = driver.Row(y);
        if (row.find("File Error") != std::string::npos || row.find("append?") != std::string::npos) {
          into.push_back(row);
        }
      }
    }, kSettle);
    return *this;
  }
};

class ListFileCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The OS state is global, so it is reset before and after a test.
    mdos::Os() = mdos::TOsState{};
    for (const char* f : {"a/one.txt", "a/two.txt", "a/three.txt", "a/skip.txt"}) ASSERT_TRUE(m.WriteFile('C', f, "x"));
    for (const char* f : {"b/four.dat", "b/five.dat", "b/six.dat"}) ASSERT_TRUE(m.WriteFile('D', f, "x"));
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    // The first tag dialog starts with the bare pattern "*.*", so the current directory decides
    // that the files of C:\A are listed.
    ASSERT_EQ(machine::Dos_ChDir("C:\\A"), 0);
  }
  void TearDown() override { mdos::Os() = mdos::TOsState{}; }
  std::string ListText() const { return ReadHost(m.Drive('C') + "/out.lis"); }
  machine::TTestMachine m{true};
};

TEST_F(ListFileCommand, TwoPassesInTwoDirectoriesThenCancel) {
  TListScreen s;
  s.Name("C:\\OUT.LIS")
      .Tag({"ONE.TXT", "THREE.TXT", "TWO.TXT"})
      .Name("C:\\A\\TWO.TXT")  // ends the first pass on TWO.TXT
      .Name("D:\\B\\*.*")      // a new directory in the second pass
      .Tag({"SIX.DAT", "FOUR.DAT"})
      .Name("D:\\B\\FOUR.DAT");
  // Esc on the third tag dialog ends the command; the two passes before it stay in the file.
  s.driver.Key(toolkit::kbEsc, 1);
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone()) << s.driver.ScriptLeft();
  // List order (by name) within each pass, pass after pass.
  EXPECT_EQ(ListText(),
            "C:\\A\\ONE.TXT\r\nC:\\A\\THREE.TXT\r\nC:\\A\\TWO.TXT\r\nD:\\B\\FOUR.DAT\r\nD:\\B\\SIX.DAT\r\n\x1A");
  EXPECT_EQ(s.app.desktop->Current(), nullptr);
}

TEST_F(ListFileCommand, SecondPassStartsInTheLastChosenDirectory) {
  ASSERT_TRUE(m.WriteFile('C', "out.lis", "OLD\r\n\x1A"));
  TListScreen s;
  std::vector<std::string> seen;
  s.Name("C:\\OUT.LIS");
  s.Seen(seen);
  s.driver.Key(toolkit::kbEnter, kSettle);  // Yes: append
  s.Name("D:\\B\\*.*").Tag({"FIVE.DAT"}).Name("D:\\B\\FIVE.DAT");
  // Runs while the second tag dialog is up and before anything is typed into it, so it sees the
  // pattern the command itself chose.
  s.driver.Call([&] {
    ASSERT_NE(s.Dialog(), nullptr);
    seen.push_back(s.Dialog()->PatternPath());
  }, kSettle);
  s.Tag({"SIX.DAT"}).Name("D:\\B\\SIX.DAT");
  s.driver.Key(toolkit::kbEsc, 1);
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone());
  // Seen adds the dialog row and the question, and the step above adds the pattern, which makes at
  // least three.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_NE(seen[1].find("File exists, append? (No=Overwrite)"), std::string::npos) << seen[1];
  EXPECT_EQ(seen.back(), "D:\\B\\*.*");
  EXPECT_EQ(ListText(), "OLD\r\nD:\\B\\FIVE.DAT\r\nD:\\B\\SIX.DAT\r\n\x1A");
}

TEST_F(ListFileCommand, ExistingFileAnswers) {
  const struct {
    toolkit::TKeyCode answer;
    std::string after;
  } cases[] = {
      {'n', "C:\\A\\ONE.TXT\r\n\x1A"},                 // No: overwritten
      {'y', "OLD\r\nC:\\A\\ONE.TXT\r\n\x1A"},          // Yes: appended over the old marker
      {toolkit::kbEsc, "OLD\r\n\x1A"},                // Cancel: untouched, no tag dialog
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m.WriteFile('C', "out.lis", "OLD\r\n\x1A"));
    TListScreen s;
    s.Name("C:\\OUT.LIS");
    s.driver.Key(c.answer, kSettle);
    // After Esc no tag dialog opens, so keys queued for one would be left over and ScriptDone
    // would fail.
    if (c.answer != toolkit::kbEsc) {
      s.Tag({"ONE.TXT"}).Name("C:\\A\\ONE.TXT");
      s.driver.Key(toolkit::kbEsc, 1);
    }
    MakeListFile();
    EXPECT_TRUE(s.driver.ScriptDone()) << c.answer;
    EXPECT_EQ(ListText(), c.after) << c.answer;
  }
}

TEST_F(ListFileCommand, CancelledFirstPassLeavesOnlyTheMarker) {
  TListScreen s;
  s.Name("C:\\OUT.LIS");
  s.driver.Key(toolkit::kbEsc, 1);
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone());
  // A missing file would read as empty text, so the single marker also shows that the list file
  // was created.
  EXPECT_EQ(ListText(), "\x1A");
}

TEST_F(ListFileCommand, PassWithNothingTaggedWritesNothing) {
  TListScreen s;
  // ONE.TXT is chosen but not tagged, so the first pass writes no line; the command still goes on
  // to a second pass.
  s.Name("C:\\OUT.LIS").Name("C:\\A\\ONE.TXT").Tag({"TWO.TXT"}).Name("C:\\A\\TWO.TXT");
  s.driver.Key(toolkit::kbEsc, 1);
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone());
  EXPECT_EQ(ListText(), "C:\\A\\TWO.TXT\r\n\x1A");
}

TEST_F(ListFileCommand, ListFileThatCannotBeWrittenShowsTheErrorAndWritesNothing) {
  ASSERT_TRUE(m.WriteFile('C', "out.lis", "OLD\r\n\x1A"));
  const std::string host = m.Drive('C') + "/out.lis";
  // Write permission is taken away on the host file, which has to surface as the access denied
  // text of code 5.
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  TListScreen s;
  std::vector<std::string> seen;
  s.Name("C:\\OUT.LIS");
  s.driver.Key('n', kSettle);  // overwrite a read-only file
  s.Seen(seen);
  s.driver.Key(toolkit::kbEnter, kSettle);  // OK on the message
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_NE(seen[1].find("File Error: access denied"), std::string::npos) << seen[1];
  EXPECT_EQ(s.app.desktop->Current(), nullptr);  // no tag dialog followed
  EXPECT_EQ(ListText(), "OLD\r\n\x1A");
}

// With file security: overwriting a password-protected list file keeps its
// owner, rights and password.
class SecureListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns from the helper alone. ASSERT_NO_FATAL_FAILURE stops
    // SetUp as well, so that the test does not run on a half-prepared machine.
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(m, 1, 5, 0x0000, {{1, 5, "CLERK", "SALES"}}));
    ASSERT_TRUE(m.WriteFile('C', "a/one.txt", "x"));
    ASSERT_TRUE(m.WriteFile('C', "out.lis", "OLD\r\n\x1A"));
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/out.lis", kListSecurity), 0);
    ASSERT_NO_FATAL_FAILURE(mdos::testing::StartProgramOsLayer(m));
    // 255 is the user number that goes with no security, and with it the test would say nothing
    // about protected files.
    ASSERT_NE(mdos::Os().UserNo, 255);
    ASSERT_EQ(machine::Dos_SetCurrentDrive('C'), 0);
    ASSERT_EQ(machine::Dos_ChDir("C:\\A"), 0);
  }
  void TearDown() override { mdos::Os() = mdos::TOsState{}; }
  // The same record is put on the file in SetUp and compared with it after the overwrite.
  const machine::TFileSecurity kListSecurity{5, 1, 0x0CC0, machine::PasswordWord("KEY")};
  machine::TTestMachine m;
};

TEST_F(SecureListFile, OverwritingKeepsRightsAndPassword) {
  TListScreen s;
  bool prompted = false;
  s.Name("C:\\OUT.LIS");
  // Looks at the screen while the prompt should be up; prompted is read after the command has
  // ended.
  s.driver.Call([&] { prompted = s.driver.Contains("Password for OUT.LIS"); }, kSettle);
  // The password prompt comes before the overwrite question, so it is answered first. Lower case
  // is accepted for a password set in capitals.
  s.driver.Keys("key").Key(toolkit::kbEnter, 1);
  s.driver.Key('n', kSettle);  // overwrite
  s.Tag({"ONE.TXT"}).Name("C:\\A\\ONE.TXT");
  s.driver.Key(toolkit::kbEsc, kSettle);
  MakeListFile();
  EXPECT_TRUE(s.driver.ScriptDone()) << s.driver.ScriptLeft();
  EXPECT_TRUE(prompted);
  EXPECT_EQ(ReadHost(m.Drive('C') + "/out.lis"), "C:\\A\\ONE.TXT\r\n\x1A");
  // The text is new but the security must be the old one: an overwrite that gave the file fresh
  // rights, no password or another user would fail here.
  machine::TFileSecurity after;
  ASSERT_TRUE(machine::ReadFileSecurity(m.Drive('C') + "/out.lis", after));
  EXPECT_EQ(after.rights, kListSecurity.rights);
  EXPECT_EQ(after.password, kListSecurity.password);
  EXPECT_EQ(after.user, kListSecurity.user);
}

// ---- the command in the menu ------------------------------------------------

class TListHost : public testing::TFakeHost {
 public:
  std::vector<std::string> runs;
  // Records what Launch returns, which the test expects to include the state of the list commands,
  // as in "list file (list off)".
  void MakeListFile() override { runs.push_back(Launch("list file")); }
};

TEST(ListFileMenu, CtrlF3RunsTheCommandWithTheListCommandsOff) {
  TListHost host;
  testing::StandardCatalogue(host);
  testing::TMenuScreen s(host);
  // The empty step gives the menu a few more ticks after the key.
  s.driver.Key(toolkit::kbCtrlF3, 1).Call([] {}, 5);
  s.Run();
  EXPECT_EQ(host.runs, std::vector<std::string>{"list file (list off)"});
  // The list commands are off just while the command runs: afterwards busy has to be cleared and
  // cmExecute enabled again.
  EXPECT_FALSE(s.app->busy);
  EXPECT_TRUE(toolkit::TView::CommandEnabled(cmExecute));
}

}  // namespace
}  // namespace shell
