// Screen tests of dialogs and their controls through the headless driver.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Lists.h"
#include "toolkit/Menus.h"
#include "toolkit/Program.h"

namespace toolkit {
namespace {

struct TFixture {
  THeadlessDriver driver{80, 25};
  TApplication app{driver};
  TFixture() { app.InitViews(); }
};

// A dialog with a labelled input line with history, a two-column list box
// with a scroll bar, and OK / Cancel buttons.
struct TSampleDialog {
  std::unique_ptr<TDialog> dialog = std::make_unique<TDialog>(TRect(0, 0, 50, 16), "Sample");
  TInputLine* input = nullptr;
  TListBox* list = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  TSampleDialog() {
    dialog->options |= ofCentered;
    input = dialog->Add(std::make_unique<TInputLine>(TRect(3, 3, 30, 4), 40));
    dialog->Add(std::make_unique<TLabel>(TRect(2, 2, 20, 3), "~N~ame", input));
    dialog->Add(std::make_unique<THistory>(TRect(30, 3, 33, 4), input, 100));
    auto* bar = dialog->Add(std::make_unique<TScrollBar>(TRect(43, 6, 44, 11)));
    list = dialog->Add(std::make_unique<TListBox>(TRect(3, 6, 43, 11), 2, bar));
    dialog->Add(std::make_unique<TLabel>(TRect(2, 5, 20, 6), "~I~tems", list));
    std::vector<std::string> items;
    for (int i = 0; i < 14; ++i) items.push_back("item" + std::to_string(i));
    list->NewList(items);
    ok = dialog->Add(std::make_unique<TButton>(TRect(10, 12, 20, 14), "O~K~", cmOK, bfDefault));
    cancel = dialog->Add(std::make_unique<TButton>(TRect(24, 12, 34, 14), "Cancel", cmCancel, bfNormal));
    input->Select();
  }
};

TEST(DialogScreen, TypingIntoInputLineAndEndingWithEnter) {
  TFixture f;
  TSampleDialog s;
  f.driver.Keys("hello").Key(kbEnter);
  TDialog* d = s.dialog.get();
  TCommand c = f.app.desktop->ExecView(*d);
  EXPECT_EQ(c, cmOK);
  EXPECT_EQ(s.input->Text(), "hello");
}

TEST(DialogScreen, EscCancels) {
  TFixture f;
  TSampleDialog s;
  f.driver.Keys("abc").Key(kbEsc);
  EXPECT_EQ(f.app.desktop->ExecView(*s.dialog), cmCancel);
}

TEST(DialogScreen, ScreenShowsTitleLabelsAndButtons) {
  TFixture f;
  TSampleDialog s;
  bool seen = false;
  f.driver.Call([&] {
    seen = true;
    EXPECT_TRUE(f.driver.Contains(" Sample "));
    EXPECT_TRUE(f.driver.Contains(" Name"));
    EXPECT_TRUE(f.driver.Contains("item0"));
    EXPECT_TRUE(f.driver.Contains("item5"));  // second column
    EXPECT_TRUE(f.driver.Contains("OK"));
  });
  f.driver.Key(kbEsc);
  f.app.desktop->ExecView(*s.dialog);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace toolkit
