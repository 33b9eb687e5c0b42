// The example of the folder's README, kept compiling and passing.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Program.h"
#include "toolkit/tests/ScreenFixture.h"

using namespace toolkit;

// Drives a modal dialog on an 80x25 headless screen with a key script that is set up before
// ExecView, so typing, the screen check and Enter take place while the dialog runs.
TEST(Example, NameDialog) {
  THeadlessDriver drv(80, 25);
  TScreenFixture::Reset(drv);
  TApplication app(drv);
  app.InitViews();
  TDialog d(TRect(0, 0, 40, 9), "Name");
  d.options |= ofCentered;
  // The dialog owns the input line; in stays usable because d outlives it.
  auto* in = d.Add(std::make_unique<TInputLine>(TRect(3, 2, 30, 3), 20));
  d.Add(std::make_unique<TLabel>(TRect(2, 1, 20, 2), "~N~ame", in));
  d.Add(std::make_unique<TButton>(TRect(5, 5, 15, 7), "O~K~", cmOK, bfDefault));
  in->Select();
  drv.Keys("abc")
      .Call([&] { EXPECT_TRUE(drv.Contains("abc")); })
      .Key(kbEnter, 5);
  EXPECT_EQ(app.desktop->ExecView(d), cmOK);
  EXPECT_EQ(in->Text(), "abc");
}
