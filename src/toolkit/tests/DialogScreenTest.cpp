// Screen tests of a dialog with labels, an input line with history, buttons
// and a two-column list box, driven by keys and mouse.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

constexpr std::uint8_t kHistoryId = 100;

// 50 x 16, centred: on the 80 x 23 desktop (rows 1-23) it stands at
// screen columns 15-64, rows 4-19.
struct TSampleDialog {
  std::unique_ptr<TDialog> dialog = std::make_unique<TDialog>(TRect(0, 0, 50, 16), "Sample");
  TInputLine* input = nullptr;
  THistory* history = nullptr;
  TListBox* list = nullptr;
  TScrollBar* bar = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  TLabel* nameLabel = nullptr;
  TLabel* itemsLabel = nullptr;
  explicit TSampleDialog(int items = 14) {
    dialog->options |= ofCentered;
    input = dialog->Add(std::make_unique<TInputLine>(TRect(3, 3, 30, 4), 40));
    nameLabel = dialog->Add(std::make_unique<TLabel>(TRect(2, 2, 20, 3), "~N~ame", input));
    history = dialog->Add(std::make_unique<THistory>(TRect(30, 3, 33, 4), input, kHistoryId));
    bar = dialog->Add(std::make_unique<TScrollBar>(TRect(43, 6, 44, 11)));
    list = dialog->Add(std::make_unique<TListBox>(TRect(3, 6, 43, 11), 2, bar));
    itemsLabel = dialog->Add(std::make_unique<TLabel>(TRect(2, 5, 20, 6), "~I~tems", list));
    std::vector<std::string> names;
    for (int i = 0; i < items; ++i) names.push_back("item" + std::to_string(i));
    list->NewList(names);
    ok = dialog->Add(std::make_unique<TButton>(TRect(10, 12, 20, 14), "O~K~", cmOK, bfDefault));
    cancel = dialog->Add(std::make_unique<TButton>(TRect(24, 12, 34, 14), "Cancel", cmCancel, bfNormal));
    input->Select();
  }
};

TEST(DialogScreen, LayoutOnScreen) {
  TScreenFixture f;
  TSampleDialog s;
  bool looked = false;
  f.driver.Call([&] {
    looked = true;
    // Frame corners of the active dialog (double lines) and the title.
    EXPECT_EQ(f.driver.Char(15, 4), 0xC9);
    EXPECT_EQ(f.driver.Char(64, 4), 0xBB);
    EXPECT_EQ(f.driver.Char(15, 19), 0xC8);
    EXPECT_EQ(f.driver.Text(36, 4, 8), " Sample ");
    EXPECT_EQ(f.driver.Text(17, 6, 5), " Name");
    EXPECT_EQ(f.driver.Attr(18, 6), 0x7E) << "the label's hot key N, its link focused";
    // The history button beside the input line.
    EXPECT_EQ(f.driver.Text(45, 7, 3), "\xDE\x19\xDD");
    // Two columns of five rows: item0-4 left, item5-9 right, divider between.
    EXPECT_EQ(f.driver.Text(18, 10, 7), " item0 ");
    EXPECT_EQ(f.driver.Text(18, 14, 6), " item4");
    EXPECT_EQ(f.driver.Text(39, 10, 7), " item5 ");
    EXPECT_EQ(f.driver.Char(38, 10), 0xB3);
    // The scroll bar with its arrows.
    EXPECT_EQ(f.driver.Char(58, 10), 0x1E);
    EXPECT_EQ(f.driver.Char(58, 14), 0x1F);
    // Buttons: default OK with its shadow.
    EXPECT_EQ(f.driver.Text(25, 16, 9), "   OK    ");
    EXPECT_EQ(f.driver.Char(34, 16), 0xDC);
    EXPECT_EQ(f.driver.Char(26, 17), 0xDF);
    EXPECT_EQ(f.driver.Attr(25, 16), 0x2B) << "default button colour";
    // The cursor is in the input line.
    EXPECT_TRUE(f.driver.CursorVisible());
    EXPECT_EQ(f.driver.CursorY(), 7);
  });
  f.driver.Key(kbEsc);
  EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmCancel);
  EXPECT_TRUE(looked);
}

TEST(DialogScreen, KeysFillTheDialogAndEnterReturnsTheData) {
  TScreenFixture f;
  TSampleDialog s;
  f.driver.Keys("alpha")
      .Key(kbTab)     // to the list box
      .Key(kbRight)   // item5, second column
      .Key(kbDown)    // item6
      .Call([&] {
        EXPECT_EQ(s.list->focused, 6);
        // The focused item is drawn in the focused colour, in column 2.
        EXPECT_EQ(f.driver.Attr(40, 11), 0x2F);
        EXPECT_EQ(f.driver.Text(40, 11, 5), "item6");
        EXPECT_TRUE(f.driver.Contains(" alpha"));
      })
      .Key(kbEnter);
  TDataRecord data;
  auto dialog = std::move(s.dialog);
  EXPECT_EQ(f.app.ExecuteDialog(std::move(dialog), &data), cmOK);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].text, "alpha");
  EXPECT_EQ(data[1].number, 6);
  // The OK button recorded the input line in its history list.
  ASSERT_EQ(HistoryCount(kHistoryId), 1);
  EXPECT_EQ(HistoryStr(kHistoryId, 0), "alpha");
}

TEST(DialogScreen, MouseFocusesListItemsAndPressesButtons) {
  TScreenFixture f;
  TSampleDialog s;
  f.driver.Click(45, 12)  // item7 (second column, row 3)
      .Call([&] {
        EXPECT_EQ(s.list->focused, 7);
        EXPECT_TRUE(s.list->GetState(sfFocused));
      })
      .Click(20, 13)  // item3 in the first column
      .Call([&] { EXPECT_EQ(s.list->focused, 3); })
      .Click(27, 16);  // the OK button, columns 25-33
  TCommand c = f.app.desktop->ExecView(*s.dialog);
  EXPECT_EQ(c, cmOK);
  EXPECT_EQ(s.list->focused, 3);
}

TEST(DialogScreen, MouseOnCancelAndOutsideTheButton) {
  TScreenFixture f;
  TSampleDialog s;
  // Press on Cancel, move off it and release: nothing; then a real click.
  f.driver.MouseDown(41, 16).MouseMove(41, 18, 1).MouseUp(41, 18, 1)
      .Call([&] { EXPECT_TRUE(s.dialog->GetState(sfModal)); })
      .Click(41, 16, 1);
  EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmCancel);
}

TEST(DialogScreen, DoubleClickSelectsListItem) {
  TScreenFixture f;
  TSampleDialog s;
  long selected = -1;
  struct TCatcher : TView {
    long* out;
    explicit TCatcher(long* o) : TView(TRect(0, 0, 0, 0)), out(o) { eventMask = evBroadcast; }
    void HandleEvent(TEvent& e) override {
      if (e.what == evBroadcast && e.message.command == cmListItemSelected) *out = e.message.infoLong;
    }
  };
  s.dialog->Add(std::make_unique<TCatcher>(&selected));
  f.driver.DoubleClick(20, 12).Key(kbEsc, 2);
  f.app.desktop->ExecView(*s.dialog);
  EXPECT_EQ(selected, 2);
}

TEST(DialogScreen, LabelsFocusTheirLinks) {
  TScreenFixture f;
  TSampleDialog s;
  f.driver.Click(19, 9)  // the "Items" label
      .Call([&] { EXPECT_TRUE(s.list->GetState(sfFocused)); })
      .Key(kbAltN)
      .Call([&] { EXPECT_TRUE(s.input->GetState(sfFocused)); })
      .Key(kbTab)
      .Key(kbTab)  // the OK button, which ignores letters
      .Call([&] {
        EXPECT_TRUE(s.ok->GetState(sfFocused));
        EXPECT_FALSE(s.itemsLabel->light);
      })
      .Key('i')  // so the plain letter reaches the labels
      .Call([&] {
        EXPECT_TRUE(s.list->GetState(sfFocused));
        EXPECT_TRUE(s.itemsLabel->light);
        EXPECT_EQ(f.driver.Attr(19, 9), 0x7F) << "a label is bright while its link has the focus";
      })
      .Key(kbEsc);
  f.app.desktop->ExecView(*s.dialog);
}

TEST(DialogScreen, HistoryIsSharedByIdAndDropsOlderDuplicates) {
  TScreenFixture f;
  // Three dialogs with the same history id record three values, one twice.
  for (const char* v : {"one", "two", "one"}) {
    TSampleDialog s;
    f.driver.Keys(v).Key(kbEnter);
    EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmOK);
  }
  ASSERT_EQ(HistoryCount(kHistoryId), 2);
  EXPECT_EQ(HistoryStr(kHistoryId, 0), "one");
  EXPECT_EQ(HistoryStr(kHistoryId, 1), "two");

  // A new dialog: Down opens the list (newest first), Down + Enter picks
  // "two" into the line.
  TSampleDialog s;
  f.driver.Key(kbDown)
      .Call([&] {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(f.driver.Find(" one", x, y));
        EXPECT_EQ(y, 8) << "the list opens under the input line";
        EXPECT_TRUE(f.driver.Contains(" two"));
      })
      .Key(kbDown)
      .Key(kbEnter)
      .Call([&] { EXPECT_EQ(s.input->Text(), "two"); })
      .Key(kbEsc);
  f.app.desktop->ExecView(*s.dialog);
  EXPECT_EQ(s.input->Text(), "two");
}

TEST(DialogScreen, HistoryButtonOpensByMouseAndEscKeepsTheLine) {
  TScreenFixture f;
  HistoryAdd(kHistoryId, "kept");
  TSampleDialog s;
  f.driver.Keys("typed")
      .Click(46, 7)
      .Call([&] { EXPECT_TRUE(f.driver.Contains(" kept")); })
      .Key(kbEsc)
      .Call([&] { EXPECT_EQ(s.input->Text(), "typed"); })
      .Key(kbEsc);
  f.app.desktop->ExecView(*s.dialog);
  // Leaving the input line recorded what was typed.
  EXPECT_EQ(HistoryStr(kHistoryId, 0), "typed");
}

TEST(DialogScreen, TabCyclesThroughSelectableControlsInInsertionOrder) {
  TScreenFixture f;
  TSampleDialog s;
  std::vector<TView*> seen;
  for (int i = 0; i < 5; ++i) {
    f.driver.Key(kbTab).Call([&] { seen.push_back(s.dialog->Current()); });
  }
  f.driver.Key(kbShiftTab).Call([&] { seen.push_back(s.dialog->Current()); }).Key(kbEsc);
  f.app.desktop->ExecView(*s.dialog);
  std::vector<TView*> want = {s.list, s.ok, s.cancel, s.input, s.list, s.input};
  EXPECT_EQ(seen, want);
}

TEST(DialogScreen, EnterPressesTheFocusedButtonInsteadOfTheDefault) {
  TScreenFixture f;
  TSampleDialog s;
  f.driver.Key(kbTab).Key(kbTab).Key(kbTab)  // Cancel
      .Call([&] {
        EXPECT_FALSE(s.ok->IsDefault());
        EXPECT_TRUE(s.cancel->IsDefault());
      })
      .Key(kbEnter);
  EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmCancel);
}

TEST(DialogScreen, EndedInputEndsTheModalLoop) {
  TScreenFixture f;
  TSampleDialog s;
  f.driver.Keys("x");
  EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmInputEnded);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(DialogScreen, TabSkipsHiddenAndDisabledControlsAndLabelsRespectThem) {
  TScreenFixture f;
  TDialog d(TRect(0, 0, 40, 12), "Skip");
  auto* a = d.Add(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 10));
  auto* b = d.Add(std::make_unique<TInputLine>(TRect(2, 4, 20, 5), 10));
  auto* c = d.Add(std::make_unique<TInputLine>(TRect(2, 6, 20, 7), 10));
  auto* e = d.Add(std::make_unique<TInputLine>(TRect(2, 8, 20, 9), 10));
  d.Add(std::make_unique<TLabel>(TRect(22, 4, 30, 5), "~B~ee", b));
  b->Hide();
  c->SetState(sfDisabled, true);
  a->Select();
  std::vector<TView*> seen;
  auto look = [&] { seen.push_back(d.Current()); };
  f.driver.Key(kbTab).Call(look).Key(kbTab).Call(look).Key(kbAltB).Call(look).Key(kbEsc);
  f.app.desktop->ExecView(d);
  EXPECT_EQ(seen, (std::vector<TView*>{e, a, a})) << "hidden and disabled lines are skipped";
}

TEST(DialogScreen, ShortOrEmptyDataRecordsLeaveTheRestAlone) {
  TScreenFixture f;
  TDialog d(TRect(0, 0, 40, 12), "Data");
  auto* a = d.Add(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 10));
  auto* b = d.Add(std::make_unique<TInputLine>(TRect(2, 4, 20, 5), 10));
  b->SetText("keep");
  d.SetDataRecord({{"only a", 0}});
  EXPECT_EQ(a->Text(), "only a");
  EXPECT_EQ(b->Text(), "keep");
  d.SetDataRecord({});
  EXPECT_EQ(a->Text(), "only a");
  TDataRecord r = d.GetDataRecord();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].text, "keep");
  // A line with no room takes nothing.
  TInputLine none(TRect(0, 0, 10, 1), 0);
  none.SetText("abc");
  EXPECT_EQ(none.Text(), "");
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(DialogScreen, PlainHotLettersGoToTheInputLineAltLettersToTheButton) {
  struct TCase {
    std::vector<TKeyCode> keys;
    TCommand end;
    const char* text;
  };
  const std::vector<TCase> cases = {
      {{'k', 'c', kbEsc}, cmCancel, "kc"},     // letters are typed, not hot keys
      {{'x', kbAltK}, cmOK, "x"},              // Alt+letter presses from anywhere
      {{kbTab, 'c'}, cmCancel, ""},            // from a button, the plain letter works
      {{kbTab, 'k'}, cmOK, ""},
  };
  for (const TCase& c : cases) {
    TScreenFixture f;
    TDialog d(TRect(0, 0, 40, 10), "Hot");
    auto* line = d.Add(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 10));
    d.Add(std::make_unique<TButton>(TRect(2, 5, 12, 7), "O~K~", cmOK, bfDefault));
    d.Add(std::make_unique<TButton>(TRect(14, 5, 26, 7), "~C~ancel", cmCancel, bfNormal));
    line->Select();
    for (TKeyCode k : c.keys) f.driver.Key(k);
    EXPECT_EQ(f.app.desktop->ExecView(d), c.end) << "first key " << c.keys[0];
    EXPECT_EQ(line->Text(), c.text);
  }
}

}  // namespace
}  // namespace toolkit
