// The please-wait window: the logo layout and the text layout, centred on
// the desktop or in a dialog, the pause after closing, and the focus that
// stays where it was.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/PleaseWait.h"

namespace ui {
namespace {

using namespace toolkit;

// The desktop is rows 1-23 of the screen, below the menu bar.
constexpr int kDeskTop = 1;
constexpr int kDeskRows = 23;

TEST(PleaseWait, LogoLayoutOnTheDesktop) {
  TScreenFixture f;
  TPleaseWaitWindow* w = ShowPleaseWait("ZELK");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size.x, 30);
  EXPECT_EQ(w->size.y, 9);
  EXPECT_EQ(w->origin.x, (80 - 30) / 2);
  EXPECT_EQ(w->origin.y, (kDeskRows - 9) / 2);
  int x0 = w->origin.x, y0 = w->origin.y + kDeskTop;
  const auto& logo = LogoRows();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(logo[static_cast<std::size_t>(i)].size(), 24u);
    EXPECT_EQ(f.driver.Text(x0 + 3, y0 + 1 + i, 24), logo[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(f.driver.Text(x0 + 3, y0 + 7, 24), "scanning for *.BAT files");
  for (const auto& row : logo)
    for (char c : row) EXPECT_TRUE(c == ' ' || c == '\xDB' || c == '\xDC' || c == '\xDF');
  std::uint64_t before = f.driver.Now();
  ClosePleaseWait(w);
  EXPECT_EQ(f.driver.Now() - before, 10u);
  f.app.FlushScreen();
  EXPECT_FALSE(f.driver.Contains("scanning for"));
}

TEST(PleaseWait, TextLayoutWidths) {
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {
      {"... writing to listfile", 46},  // shorter than the banner: banner width
      {std::string(42, 'y'), 46},       // as long as the banner
      {std::string(50, 'x'), 54},       // longer: the text's width
  };
  TScreenFixture f;
  EXPECT_EQ(PleaseWaitBanner().size(), 42u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TPleaseWaitWindow* t = ShowPleaseWait(c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size.x, c.width);
    EXPECT_EQ(t->size.y, 5);
    EXPECT_EQ(t->origin.x, (80 - c.width) / 2);
    int x = t->origin.x, y = t->origin.y + kDeskTop;
    int w2 = c.width - 4;
    EXPECT_EQ(f.driver.Text(x + 2, y + 1, 42), PleaseWaitBanner());
    EXPECT_EQ(f.driver.Text(x + 2, y + 2, w2), std::string(static_cast<std::size_t>(w2), '\xB1'));
    EXPECT_EQ(f.driver.Text(x + 2, y + 3, static_cast<int>(c.text.size())), c.text);
    ClosePleaseWait(t);
  }
}

// Inside a running dialog the window is centred in the dialog, the focused
// input keeps its focus and its selected text, and removing it costs no
// pause.
TEST(PleaseWait, InsideADialogKeepsTheFocus) {
  TScreenFixture f;
  TDialog d(TRect(10, 2, 62, 23), "Files");
  auto* input = d.Add(std::make_unique<TInputLine>(TRect(3, 3, 37, 4), 79));
  d.Add(std::make_unique<TButton>(TRect(38, 3, 49, 5), "O~K~", cmOK, bfDefault));
  f.app.desktop->InsertView(d);
  input->SetText("C:\\DATA\\*.TXT");
  input->Select();
  input->SelectAll(true);
  ASSERT_TRUE(input->GetState(sfFocused));

  TPleaseWaitWindow* w = InsertPleaseWait(d, "... scanning dir for files ...");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->owner, &d);
  EXPECT_EQ(w->origin.x, (52 - 46) / 2);
  EXPECT_EQ(w->origin.y, (21 - 5) / 2);
  EXPECT_TRUE(f.driver.Contains("... scanning dir for files ..."));
  EXPECT_TRUE(input->GetState(sfFocused)) << "the notice took the focus";
  std::uint64_t before = f.driver.Now();
  RemovePleaseWait(d, w);
  EXPECT_EQ(f.driver.Now(), before);
  EXPECT_EQ(d.Current(), input);
  EXPECT_EQ(input->SelStart(), 0);
  EXPECT_EQ(input->SelEnd(), static_cast<int>(input->Text().size())) << "typing must replace the text";
  f.app.desktop->Remove(&d);
  f.app.FlushScreen();
  EXPECT_FALSE(f.driver.Contains("scanning dir"));
}

}  // namespace
}  // namespace ui
