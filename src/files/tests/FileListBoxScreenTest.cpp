// The file list view on the headless screen: marks and names, the focus
// broadcast to the owner, incremental key search (with Shift for
// directories, backspace and "."), tagging and the double click.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/FileCommands.h"
#include "files/FileListBox.h"
#include "mdos/OsState.h"
#include "toolkit/Dialog.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Lists.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace files {
namespace {

using toolkit::TRect;

// A dialog that remembers the entries its list announced.
class TWatchDialog : public toolkit::TDialog {
 public:
  using TDialog::TDialog;
  // The name is stored before the base class sees the event, and as a string of its own, so the
  // record stays valid after the list has replaced its entries.
  void HandleEvent(toolkit::TEvent& e) override {
    if (e.what == toolkit::evBroadcast && e.message.command == cmEntryFocused) {
      announced.push_back(static_cast<TFileEntry*>(e.message.infoPtr)->name.str());
    }
    TDialog::HandleEvent(e);
  }
  std::vector<std::string> announced;
};

std::unique_ptr<TFileEntry> Entry(const char* name, bool dir, std::int32_t size = 0, std::int32_t time = 0) {
  auto e = std::make_unique<TFileEntry>();
  e->name = name;
  e->attr = dir ? kAttrDirectory : kAttrArchive;
  e->size = size;
  e->time = time;
  return e;
}

struct ListScreen {
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  TWatchDialog dialog{TRect(0, 0, 40, 14), "Files"};
  TFileListBox* list = nullptr;

  explicit ListScreen(bool tagging = true, std::uint8_t mode = smName) {
    toolkit::SimulateAvailableMemory(std::nullopt);
    mdos::Os() = mdos::TOsState{};
    // The sort mode is a global and is set before the list is filled, so that the entries are
    // arranged by it. The destructor restores name order for the tests that follow.
    SortMode = mode;
    app.InitViews();
    auto* bar = dialog.Add(std::make_unique<toolkit::TScrollBar>(TRect(3, 11, 34, 12)));
    list = dialog.Add(std::make_unique<TFileListBox>(TRect(3, 3, 34, 11), bar, tagging));
    auto c = std::make_unique<TFileEntryCollection>();
    // The entries go in unsorted on purpose. In name order the list reads 1.BAT, A.TXT, ABC.DOC,
    // B.TXT, ADIR, BDIR and "..", numbered 0 to 6; the item numbers in the tests rely on this.
    c->Insert(Entry("A.TXT", false, 1500, 30));
    c->Insert(Entry("ABC.DOC", false, 10, 20));
    c->Insert(Entry("B.TXT", false, 2048, 10));
    c->Insert(Entry("1.BAT", false, 1));
    c->Insert(Entry("ADIR", true));
    c->Insert(Entry("BDIR", true));
    c->Insert(Entry("..", true));
    list->NewList(std::move(c));
    list->Select();
  }
  ~ListScreen() { SortMode = smName; }
  std::string Focused() const { return list->FocusedEntry() ? list->FocusedEntry()->name.str() : "-"; }
  toolkit::TCommand Run() { return app.desktop->ExecView(dialog); }
};

TEST(FileListBox, ShowsMarksNamesAndAnnouncesTheFirstEntry) {
  ListScreen s;
  // Filling and selecting the list must together announce the first entry exactly once, before the
  // dialog has even run.
  EXPECT_EQ(s.dialog.announced, (std::vector<std::string>{"1.BAT"}));
  EXPECT_EQ(s.list->EntryText(4), " ADIR\\");
  EXPECT_EQ(s.list->EntryText(6), " ..\\");
  s.driver.Call([&] {
    EXPECT_TRUE(s.driver.Contains("ABC.DOC"));
    EXPECT_TRUE(s.driver.Contains("BDIR\\"));
  }).Key(toolkit::kbDown).Key(toolkit::kbEsc);
  EXPECT_EQ(s.Run(), toolkit::cmCancel);
  EXPECT_EQ(s.dialog.announced, (std::vector<std::string>{"1.BAT", "A.TXT"}));
}

// searchPos counts the characters matched so far. "a" then "b" reaches ABC.DOC at 2, and backspace
// shortens the probe to "A" and returns to A.TXT at 1. A character without a match changes neither
// focus nor count. The Shift state of the first character chooses files or directories for the
// rest of the probe, which is why the later "B" without Shift still searches the directories for
// "AB".
TEST(FileListBox, KeySearchSteps) {
  ListScreen s;
  struct TStep {
    toolkit::TKeyCode key;
    std::uint8_t shift;
    const char* focus;
    int pos;
  };
  const TStep steps[] = {
      {'a', 0, "A.TXT", 1},        {'b', 0, "ABC.DOC", 2},  {'x', 0, "ABC.DOC", 2},  // no "ABX": stays
      {0x0008, 0, "A.TXT", 1},     {'.', 0, "A.TXT", 2},    {'t', 0, "A.TXT", 3},    // "A." continues after the dot
      {0x0E08, 0, "A.TXT", 3},     // the keyboard's backspace is no search key
      {toolkit::kbDown, 0, "ABC.DOC", 0},  // another move resets the search
      {'b', 0, "B.TXT", 1},        {'1', 0, "B.TXT", 1},    // "B1": nothing
      {0x0008, 0, "1.BAT", 0},     // back to an empty probe: the first entry
      {'A', 0x01, "ADIR", 1},  // Shift: among the directories
      {'B', 0, "ADIR", 1},         // "AB" among directories: no such one
  };
  for (const TStep& st : steps) {
    // The checks are only queued here and run inside s.Run() after the loop has ended, so each one
    // carries its own copy of its step.
    s.driver.Key(st.key, 0, st.shift).Call([&s, st] {
      EXPECT_EQ(s.Focused(), st.focus) << "after key " << std::hex << st.key;
      EXPECT_EQ(s.list->searchPos, st.pos) << "after key " << std::hex << st.key;
    });
  }
  s.driver.Key(toolkit::kbEsc);
  s.Run();
}

TEST(FileListBox, DigitZeroAndUnmatchedDigitsPassOn) {
  EXPECT_FALSE(IsSearchKey('0'));
  EXPECT_FALSE(IsSearchKey('+'));
  EXPECT_FALSE(IsSearchKey(0x0E08));
  EXPECT_FALSE(IsSearchKey(toolkit::kbDown));
  EXPECT_TRUE(IsSearchKey('1'));
  EXPECT_TRUE(IsSearchKey('.'));
  EXPECT_TRUE(IsSearchKey(0x0008));
  EXPECT_TRUE(IsSearchKey('\x84'));
  ListScreen s;
  toolkit::TEvent e;
  e.what = toolkit::evKeyDown;
  // An unmatched digit stays in the event so that another view can still use it.
  e.keyDown.keyCode = '9';  // no entry starts with 9: not consumed
  s.list->HandleEvent(e);
  EXPECT_EQ(e.what, toolkit::evKeyDown);
  // The event is still a key press after the first call, so only its code has to be changed.
  e.keyDown.keyCode = 'q';  // a letter is consumed even without a match
  s.list->HandleEvent(e);
  EXPECT_EQ(e.what, toolkit::evNothing);
}

TEST(FileListBox, KeySearchOutOfNameOrderWarnsAndStillSearches) {
  // The order follows from the times given in the constructor: 0, 10, 20 and 30.
  ListScreen s(true, smDate);  // by date: 1.BAT, B.TXT, ABC.DOC, A.TXT
  // The key opens the warning before the focus moves. Enter closes it, and the same key then takes
  // effect without being typed again.
  s.driver.Key('b')
      .Call([&] { EXPECT_TRUE(s.driver.Contains("Key search not available")) << s.driver.Dump(); })
      .Key(toolkit::kbEnter)
      .Call([&] { EXPECT_EQ(s.Focused(), "B.TXT"); })
      .Key(toolkit::kbEsc);
  s.Run();
  EXPECT_EQ(s.Focused(), "B.TXT");
}

TEST(FileListBox, TaggingCountsFilesOnce) {
  ListScreen s;
  // Tagging acts on the focused entry, so the item is focused anew for each command, wherever the
  // previous one left the focus.
  auto send = [&](toolkit::TCommand c, int item) {
    s.list->FocusItemNum(item);
    toolkit::TEvent e;
    e.what = toolkit::evCommand;
    e.message.command = c;
    s.list->HandleEvent(e);
  };
  struct TStep {
    toolkit::TCommand cmd;
    int item;
    int count;
    std::uint32_t bytes;
    std::uint32_t kbytes;
  };
  // The table gives the totals after each step. 1500 bytes count as 2 kB, and with the 2048 bytes
  // of B.TXT the sums are 3548 bytes and 4 kB. Repeating a command must not count a file twice or
  // subtract it twice.
  const TStep steps[] = {
      {cmTagEntry, 1, 1, 1500, 2},      // A.TXT
      {cmTagEntry, 1, 1, 1500, 2},      // again: no change
      {cmTagEntry, 3, 2, 3548, 4},      // B.TXT, 2048 = 2 kB
      {cmTagEntry, 4, 2, 3548, 4},      // a directory is never tagged
      {cmUntagEntry, 2, 2, 3548, 4},    // ABC.DOC was not tagged
      {cmUntagEntry, 1, 1, 2048, 2},
      {cmUntagEntry, 1, 1, 2048, 2},
  };
  for (const TStep& st : steps) {
    send(st.cmd, st.item);
    EXPECT_EQ(TagCount, st.count) << st.cmd << " on " << st.item;
    EXPECT_EQ(TagBytes, st.bytes) << st.cmd << " on " << st.item;
    EXPECT_EQ(TagKBytes, st.kbytes) << st.cmd << " on " << st.item;
  }
  EXPECT_TRUE(s.list->IsSelected(3));
  EXPECT_FALSE(s.list->IsSelected(1));
  EXPECT_FALSE(s.list->IsSelected(4));
}

TEST(FileListBox, TagCommandsDoNothingWithoutTagging) {
  ListScreen s(false);
  toolkit::TEvent e;
  e.what = toolkit::evCommand;
  e.message.command = cmTagEntry;
  s.list->HandleEvent(e);
  EXPECT_EQ(TagCount, 0);
  // The command is not consumed either, so it remains available to other handlers.
  EXPECT_EQ(e.what, toolkit::evCommand);
}

TEST(FileListBox, DoubleClickEndsWithOk) {
  ListScreen s;
  // Without an owner the dialog counts as the origin: the list starts at 3,3, so this gives 5,4.
  // The desktop's own offset is added next, because that is where ExecView will place the dialog.
  // Row 1 of the list is A.TXT.
  toolkit::TPoint p = s.list->MakeGlobal({2, 1});  // the dialog is not on the desktop yet
  p = p + s.app.desktop->MakeGlobal({0, 0});
  s.driver.DoubleClick(p.x, p.y);
  EXPECT_EQ(s.Run(), toolkit::cmOK);
  EXPECT_EQ(s.Focused(), "A.TXT");
}

}  // namespace
}  // namespace files

#include "machine/TestMachine.h"

namespace files {
namespace {

TEST(ScanDirectoryMessages, InaccessibleDirectoryAndFullList) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "data/a.txt", "a"));
  const struct {
    const char* pattern;
    bool lowMemory;
    const char* message;
  } cases[] = {
      {"C:\\NODIR\\*.*", false, "Directory is not accessible"},
      {"C:\\DATA\\*.*", true, "Too many files."},
  };
  for (const auto& c : cases) {
    ListScreen s;
    bool shown = false;
    // The answer is queued first because the message is shown from within ScanDirectory, which
    // would otherwise wait for a key.
    s.driver.Call([&] { shown = s.driver.Contains(c.message); }).Key(toolkit::kbEnter);
    // Memory is cut only after the ListScreen is built, since its constructor lifts the limit, and
    // it is released again right after the scan.
    if (c.lowMemory) toolkit::SimulateAvailableMemory(toolkit::kLowMemoryReserve);
    ScanDirectory(*s.list, c.pattern);
    toolkit::SimulateAvailableMemory(std::nullopt);
    EXPECT_TRUE(shown) << c.pattern;
    // The seven entries of the ListScreen must be gone as well. Being an assertion that stops the
    // test, this also keeps At(0) from being called on an empty list.
    ASSERT_EQ(s.list->List().Count(), 1) << c.pattern;  // the way back
    EXPECT_TRUE(s.list->List().At(0)->IsParent());
    EXPECT_EQ(s.dialog.announced.back(), "..");
  }
}

}  // namespace
}  // namespace files
