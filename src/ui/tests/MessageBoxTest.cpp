// The message box on screen: 40 x 11 centred on the desktop, its title per
// kind, its buttons per option bits at their places, and the commands.

#include <gtest/gtest.h>

#include "toolkit/tests/ScreenFixture.h"
#include "ui/MessageBox.h"
#include "ui/ToolkitBehaviour.h"

namespace ui {
namespace {

using namespace toolkit;

// On the 80 x 23 desktop below the menu bar the box spans screen columns
// 20-59 and rows 7-17; its buttons stand on screen row 15.
constexpr int kBoxX = 20;
// The box is 11 rows high, so its top on the 23-row desktop is (23 - 11) / 2 = 6, and the menu bar
// moves it down to screen row 7.
constexpr int kBoxY = 7;
// Row 8 of the box, counted from its top at screen row 7.
constexpr int kButtonRow = 15;

// One expected button. For Yes, No and Cancel the row is 7 + 2 + 6 + 2 + 10 = 27 columns wide, so
// it starts at 20 + (40 - 27) / 2 = 26, and the next two follow at 26 + 9 = 35 and 35 + 8 = 43.
struct TButtonPlace {
  const char* label;
  int x;  // screen column where the button starts
  TCommand command;
};

// The buttons are listed from left to right, in the order Yes, No, OK, Cancel. The table below
// covers all 15 non-empty combinations of the four button bits.
struct TButtonSet {
  std::uint16_t bits;
  std::vector<TButtonPlace> buttons;
};

// Widths are the text plus 4 (Yes 7, No 6, OK 6, Cancel 10), two columns
// apart, the row centred in the 40 columns.
const std::vector<TButtonSet> kButtonSets = {
    {mfOKButton, {{"OK", 37, cmOK}}},
    {mfYesButton, {{"Yes", 36, cmYes}}},
    {mfNoButton, {{"No", 37, cmNo}}},
    {mfCancelButton, {{"Cancel", 35, cmCancel}}},
    {mfOKCancel, {{"OK", 31, cmOK}, {"Cancel", 39, cmCancel}}},
    {mfYesButton | mfNoButton, {{"Yes", 32, cmYes}, {"No", 41, cmNo}}},
    {mfYesNoCancel, {{"Yes", 26, cmYes}, {"No", 35, cmNo}, {"Cancel", 43, cmCancel}}},
    {mfYesButton | mfCancelButton, {{"Yes", 30, cmYes}, {"Cancel", 39, cmCancel}}},
    {mfYesButton | mfOKButton, {{"Yes", 32, cmYes}, {"OK", 41, cmOK}}},
    {mfNoButton | mfOKButton, {{"No", 33, cmNo}, {"OK", 41, cmOK}}},
    {mfNoButton | mfCancelButton, {{"No", 31, cmNo}, {"Cancel", 39, cmCancel}}},
    {mfYesButton | mfNoButton | mfOKButton, {{"Yes", 28, cmYes}, {"No", 37, cmNo}, {"OK", 45, cmOK}}},
    {mfYesButton | mfOKButton | mfCancelButton, {{"Yes", 26, cmYes}, {"OK", 35, cmOK}, {"Cancel", 43, cmCancel}}},
    {mfNoButton | mfOKButton | mfCancelButton, {{"No", 27, cmNo}, {"OK", 35, cmOK}, {"Cancel", 43, cmCancel}}},
    {mfYesButton | mfNoButton | mfOKButton | mfCancelButton,
     {{"Yes", 22, cmYes}, {"No", 31, cmNo}, {"OK", 39, cmOK}, {"Cancel", 47, cmCancel}}},
};

// Kind and button bits share one option word, so the tests OR one of these with a button set.
const std::vector<std::pair<std::uint16_t, std::string>> kKinds = {
    {mfWarning, "Warning"}, {mfError, "Error"}, {mfInformation, "Information"},
    {mfConfirmation, "Confirm"}, {mfSorry, "Sorry"},
};

// The checks run from the driver's script while MessageBox is waiting for input, and the Esc
// queued behind them ends the box. The flag "looked" proves that the callback ran; without it a
// skipped callback would let the test pass with nothing checked.
TEST(MessageBox, EveryKindWithEveryButtonSetOnScreen) {
  for (const auto& [kind, title] : kKinds) {
    for (const TButtonSet& set : kButtonSets) {
      SCOPED_TRACE(title + " buttons " + std::to_string(set.bits));
      TScreenFixture f;
      bool looked = false;
      // C++17 does not let a lambda capture structured bindings implicitly, hence the named
      // copies.
      f.driver.Call([&, kind = kind, title = title] {
        looked = true;
        // Frame corners.
        EXPECT_EQ(f.driver.Char(kBoxX, kBoxY), 0xC9);
        EXPECT_EQ(f.driver.Char(kBoxX + 39, kBoxY + 10), 0xBC);
        EXPECT_EQ(f.driver.Char(kBoxX - 1, kBoxY), 0xB1) << "background left of the box";
        // Centred title.
        std::string t = " " + title + " ";
        // " Warning " has 9 characters, so it starts at 20 + (40 - 9) / 2 = 35.
        int tx = kBoxX + (40 - static_cast<int>(t.size())) / 2;
        EXPECT_EQ(f.driver.Text(tx, kBoxY, static_cast<int>(t.size())), t);
        // The message from (3, 2) of the box.
        EXPECT_EQ(f.driver.Text(kBoxX + 3, kBoxY + 2, 8), "Message ");
        for (const TButtonPlace& b : set.buttons) {
          std::string label = b.label;
          EXPECT_EQ(f.driver.Text(b.x + 1, kButtonRow, static_cast<int>(label.size())), label) << label;
          EXPECT_EQ(f.driver.Text(b.x - 1, kButtonRow, 1), " ") << "left of " << label;
          int w = static_cast<int>(label.size()) + 4;
          // The shadow takes the last column of the button's width: OK starts at 37, is 6 wide,
          // and has its shadow at 42.
          EXPECT_EQ(f.driver.Char(b.x + w - 1, kButtonRow), 0xDC) << "shadow right of " << label;
        }
        (void)kind;
      });
      f.driver.Key(kbEsc);
      // Esc must give cmCancel for the sets without a Cancel button too.
      EXPECT_EQ(MessageBox("Message text", kind | set.bits), cmCancel);
      EXPECT_TRUE(looked);
    }
  }
}

// Clicks the first letter of each label, so a button that is drawn in the right place but reports
// another command is caught.
TEST(MessageBox, EachButtonReturnsItsCommand) {
  for (const TButtonSet& set : kButtonSets) {
    for (const TButtonPlace& b : set.buttons) {
      SCOPED_TRACE(std::string(b.label) + " in set " + std::to_string(set.bits));
      TScreenFixture f;
      f.driver.Click(b.x + 1, kButtonRow);
      EXPECT_EQ(MessageBox("Pick", mfConfirmation | set.bits), b.command);
    }
  }
}

TEST(MessageBox, EnterTakesTheFirstButtonAndHotKeysWork) {
  struct TCase {
    std::uint16_t bits;
    TKeyCode key;
    TCommand want;
  };
  // A plain letter works as well as Alt with the letter, and Esc cancels whether or not the set
  // has a Cancel button.
  const TCase cases[] = {
      {mfYesNoCancel, kbEnter, cmYes}, {mfOKCancel, kbEnter, cmOK},   {mfYesNoCancel, 'n', cmNo},
      {mfYesNoCancel, kbAltY, cmYes},  {mfOKButton, 'k', cmOK},       {mfYesNoCancel, kbEsc, cmCancel},
      {mfOKButton, kbEsc, cmCancel},   {mfYesButton | mfNoButton, kbEsc, cmCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " key " + std::to_string(c.key));
    TScreenFixture f;
    // Keyboard presses go through the program's draining and pauses here, which must not change
    // the command returned.
    InstallToolkitBehaviour();
    f.driver.Key(c.key);
    EXPECT_EQ(MessageBox("Question", mfConfirmation | c.bits), c.want);
  }
}

TEST(MessageBox, FormatsItsParametersAndWrapsTheMessage) {
  TScreenFixture f;
  f.driver.Call([&] {
        // The formatted text has 20 characters; the 21st column read shows that nothing follows
        // it.
        EXPECT_EQ(f.driver.Text(kBoxX + 3, kBoxY + 2, 21), "File Error: bad path ");
        // " Error " has 7 characters, and (40 - 7) / 2 = 16.
        EXPECT_EQ(f.driver.Text(kBoxX, kBoxY, 40).find(" Error "), 16u);
      })
      .Key(kbEnter);
  // This overload takes the options first, then the format and its parameters.
  EXPECT_EQ(MessageBox(mfError | mfOKButton, "File Error%s", {": bad path"}), cmOK);

  TScreenFixture g;
  g.driver.Call([&] {
        // 35 columns wide: the text fits on one row exactly.
        EXPECT_EQ(g.driver.Text(kBoxX + 3, kBoxY + 2, 35), "File exists, append? (No=Overwrite)");
      })
      .Key(kbEsc);
  MessageBox("File exists, append? (No=Overwrite)", mfConfirmation | mfYesNoCancel);

  TScreenFixture h;
  h.driver.Call([&] {
        // Broken at the last blank that fits the 35 columns.
        EXPECT_EQ(h.driver.Text(kBoxX + 3, kBoxY + 2, 30), "A rather long message that    ");
        // The first row stops after "that" at 26 characters, because " certainly" would bring it
        // to 36, one more than fits.
        EXPECT_EQ(h.driver.Text(kBoxX + 3, kBoxY + 3, 25), "certainly needs two rows ");
      })
      .Key(kbEsc);
  MessageBox("A rather long message that certainly needs two rows", mfInformation | mfOKButton);
}

TEST(MessageBox, PureLayoutAgreesWithTheScreen) {
  // The layout helper is what the box uses; check it against the same table.
  for (const TButtonSet& set : kButtonSets) {
    auto buttons = MessageBoxButtons(set.bits);
    // Stops here on a count mismatch, since the loop below indexes both lists together.
    ASSERT_EQ(buttons.size(), set.buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // The helper's bounds are relative to the box, while the table holds screen columns.
      EXPECT_EQ(buttons[i].bounds.a.x + kBoxX, set.buttons[i].x);
      EXPECT_EQ(buttons[i].bounds.a.y, 8);
      EXPECT_EQ(buttons[i].command, set.buttons[i].command);
    }
  }
  // These bounds are relative to the desktop, so the top is 6 and not the screen's 7; the right
  // and bottom edges are exclusive.
  EXPECT_EQ(MessageBoxBounds({80, 23}), TRect(20, 6, 60, 17));
  // The odd remainder is dropped: (48 - 11) / 2 = 18.
  EXPECT_EQ(MessageBoxBounds({80, 48}), TRect(20, 18, 60, 29));
  // A kind without a title of its own yields an empty string.
  EXPECT_EQ(MessageBoxTitle(5), "");
}

// No fixture is built, so there is no application to show the box. The answer is cmCancel although
// only an OK button was asked for, so callers see a refusal and not a consent.
TEST(MessageBox, WithoutAnApplicationItCancels) {
  EXPECT_EQ(MessageBox("nobody sees this", mfError | mfOKButton), cmCancel);
}

}  // namespace
}  // namespace ui
