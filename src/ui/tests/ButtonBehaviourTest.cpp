// The program's button behaviour: a press from the keyboard drains the keys
// that keep arriving (a held key), the default button shows its pressed look
// first, so holding Enter closes one dialog and not the next.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace ui {
namespace {

using namespace toolkit;

// 40 x 8 centred: screen columns 20-59, rows 8-15; OK at (5, 4) of the
// dialog is screen (25, 12), Cancel at (20, 4) is (40, 12).
struct TOkDialog {
  TDialog dialog{TRect(0, 0, 40, 8), "Question"};
  TButton* ok;
  TButton* cancel;
  TOkDialog() {
    dialog.options |= ofCentered;
    ok = dialog.Add(std::make_unique<TButton>(TRect(5, 4, 15, 6), "O~K~", cmOK, bfDefault));
    cancel = dialog.Add(std::make_unique<TButton>(TRect(20, 4, 30, 6), "~C~ancel", cmCancel, bfNormal));
    ok->Select();
  }
};

// Holds a key: one press and then auto-repeat every 2 ticks for a while.
void HoldKey(THeadlessDriver& d, TKeyCode key, int repeats) {
  d.Key(key);
  for (int i = 0; i < repeats; ++i) d.Key(key, 2);
}

TEST(ButtonBehaviour, HoldingEnterOnTheDefaultButtonClosesThatDialogOnly) {
  TScreenFixture f;
  InstallToolkitBehaviour();
  HoldKey(f.driver, kbEnter, 25);
  f.driver.Key(kbEsc, 100);  // the user's answer to the second dialog
  TOkDialog first;
  EXPECT_EQ(f.app.desktop->ExecView(first.dialog), cmOK);
  TOkDialog second;
  EXPECT_EQ(f.app.desktop->ExecView(second.dialog), cmCancel) << "the held Enter reached the next dialog";
  EXPECT_TRUE(f.driver.ScriptDone());
}

TEST(ButtonBehaviour, WithoutTheProgramsTuningTheHeldEnterRunsAhead) {
  // The same script with the toolkit's plain behaviour: the second dialog
  // gets a repeated Enter. This is what the tuning prevents.
  TScreenFixture f;
  HoldKey(f.driver, kbEnter, 25);
  f.driver.Key(kbEsc, 100);
  TOkDialog first;
  EXPECT_EQ(f.app.desktop->ExecView(first.dialog), cmOK);
  TOkDialog second;
  EXPECT_EQ(f.app.desktop->ExecView(second.dialog), cmOK);
}

TEST(ButtonBehaviour, DefaultButtonShowsItsPressedLookForTenTicksBeforeActing) {
  TScreenFixture f;
  InstallToolkitBehaviour();
  TOkDialog d;
  std::vector<std::string> looks;
  auto look = [&] { looks.push_back(f.driver.Text(25, 12, 10) + "|" + f.driver.Text(25, 13, 10)); };
  f.driver.Call(look).Key(kbEnter).Call(look, 5);
  std::uint64_t start = f.driver.Now();
  EXPECT_EQ(f.app.desktop->ExecView(d.dialog), cmOK);
  ASSERT_EQ(looks.size(), 2u);
  // Up: text, shadow at the right and below.
  EXPECT_EQ(looks[0], "   OK    \xDC| \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
  // Pressed: moved right by one, no shadow.
  EXPECT_EQ(looks[1], "    OK    |          ");
  // The time the press took: 10 ticks of look, 5 of the final pause.
  EXPECT_GE(f.driver.Now() - start, 15u);
}

TEST(ButtonBehaviour, HotKeyPressDrainsTheHeldKey) {
  TScreenFixture f;
  InstallToolkitBehaviour();
  // Alt+C held: the first press cancels; its repeats must not press the
  // Cancel button of the next dialog.
  HoldKey(f.driver, kbAltC, 10);
  f.driver.Key(kbEnter, 50);
  TOkDialog first;
  EXPECT_EQ(f.app.desktop->ExecView(first.dialog), cmCancel);
  TOkDialog second;
  EXPECT_EQ(f.app.desktop->ExecView(second.dialog), cmOK);
}

TEST(ButtonBehaviour, MouseHoldOnAButtonPausesEachTurn) {
  TScreenFixture f;
  InstallToolkitBehaviour();
  TOkDialog d;
  // Press on Cancel, hold (the loop turns while waiting), release on it.
  f.driver.MouseDown(41, 12).Call([&] { EXPECT_EQ(f.driver.Text(40, 12, 10), "  Cancel  "); }, 4).MouseUp(41, 12, 20);
  EXPECT_EQ(f.app.desktop->ExecView(d.dialog), cmCancel);
  EXPECT_GE(f.driver.Now(), 24u);
}

}  // namespace
}  // namespace ui
