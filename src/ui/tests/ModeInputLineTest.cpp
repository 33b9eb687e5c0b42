// Input-line modes: normal, upper case, and password (eight asterisks
// whatever the length, 0-9 and A-Z only, a ninth character refused with BEL
// and a 60-tick pause).

#include <gtest/gtest.h>

#include "toolkit/Dialog.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ModeInputLine.h"
#include "ui/ToolkitBehaviour.h"

namespace ui {
namespace {

using namespace toolkit;

// The password cases include '/', ':', '@' and '[', the direct neighbours of the ranges "0"-"9"
// and "A"-"Z" in ASCII, to catch a bound that is off by one. The umlaut is converted in upper-case
// mode but refused in password mode.
TEST(ModeInputLine, FilterTable) {
  struct TCase {
    std::uint8_t mode;
    char in;
    char out;  // 0: ignored
  };
  const TCase cases[] = {
      {imNormal, 'a', 'a'},        {imNormal, '-', '-'},         {imNormal, '\x84', '\x84'},
      {imUpperCase, 'a', 'A'},     {imUpperCase, 'z', 'Z'},      {imUpperCase, '1', '1'},
      {imUpperCase, '-', '-'},     {imUpperCase, '\x84', '\x8E'},  // a umlaut to A umlaut
      {imPassword, 'a', 'A'},      {imPassword, 'Q', 'Q'},       {imPassword, '0', '0'},
      {imPassword, '9', '9'},      {imPassword, '-', 0},         {imPassword, ' ', 0},
      {imPassword, '\x84', 0},     {imPassword, '@', 0},         {imPassword, '[', 0},
      {imPassword, '/', 0},        {imPassword, ':', 0},
  };
  for (const TCase& c : cases) {
    // The cast through unsigned char prints '\x84' as 132 even where char is signed.
    EXPECT_EQ(ModeFilterChar(c.mode, c.in), c.out) << int(c.mode) << " " << int(static_cast<unsigned char>(c.in));
  }
}

// The dialog owns the line, so the pointer is valid as long as this struct lives. The line is
// selected at once so that scripted keys reach it.
struct TLineDialog {
  TDialog dialog{TRect(0, 0, 40, 8), "Password"};
  TModeInputLine* line;
  TLineDialog(std::uint8_t mode, int maxLen) {
    dialog.options |= ofCentered;
    line = dialog.Add(std::make_unique<TModeInputLine>(TRect(3, 2, 25, 3), maxLen, mode));
    line->Select();
  }
};

// The dialog is 40 x 8 centred: screen columns 20-59, rows 8-15; the line
// starts at column 23 of row 10, its text one column further in.
constexpr int kLineX = 24;
// The dialog's top is at screen row 8, and the line is on its row 2.
constexpr int kLineY = 10;

TEST(ModeInputLine, PasswordShowsEightAsterisksEmptyAfterOneAndAfterEight) {
  TScreenFixture f;
  TLineDialog d(imPassword, 20);
  std::vector<std::string> shown;
  std::vector<std::string> texts;
  auto look = [&] {
    // Reads 12 columns, so that a ninth asterisk would show up in the four expected blanks.
    shown.push_back(f.driver.Text(kLineX, kLineY, 12));
    texts.push_back(d.line->Text());
  };
  f.driver.Call(look)
      .Key('a').Call(look)
      .Keys("b1c2d3e").Call(look)
      .Key(kbEsc);
  // The script runs inside this call; the looks are compared only after Esc has ended the dialog.
  f.app.desktop->ExecView(d.dialog);
  ASSERT_EQ(shown.size(), 3u);
  for (const std::string& s : shown) EXPECT_EQ(s, "********    ");
  EXPECT_EQ(texts[0], "");
  EXPECT_EQ(texts[1], "A");
  EXPECT_EQ(texts[2], "AB1C2D3E");
  EXPECT_EQ(f.driver.Beeps(), 0);
}

TEST(ModeInputLine, NinthPasswordCharacterIsRefusedWithBelAndAPause) {
  TScreenFixture f;
  // The limit given is 20, so the refusal after 8 characters can only come from the mode.
  TLineDialog d(imPassword, 20);
  std::uint64_t beforeNinth = 0;
  std::uint64_t afterNinth = 0;
  f.driver.Keys("ABCDEFGH")
      .Call([&] { beforeNinth = f.driver.Now(); })
      .Key('I')
      .Call([&] {
        // Only the 'I' lies between the two clock readings, so their difference is the cost of the
        // refused key.
        afterNinth = f.driver.Now();
        EXPECT_EQ(f.driver.Text(kLineX, kLineY, 9), "******** ");
      })
      .Key('-')  // not a password character: ignored without BEL
      .Key(kbEsc);
  f.app.desktop->ExecView(d.dialog);
  EXPECT_EQ(d.line->Text(), "ABCDEFGH");
  // The '-' also arrives at a full line, yet the count stays at one: a character the filter drops
  // never gets as far as the full-line signal.
  EXPECT_EQ(f.driver.Beeps(), 1);
  EXPECT_GE(afterNinth - beforeNinth, kPasswordRefusePauseTicks);
}

// Reads the cursor column with 0, 2 and 6 characters typed; a cursor that followed the text would
// reveal the length behind the constant asterisks.
TEST(ModeInputLine, PasswordCursorDoesNotTellTheLength) {
  TScreenFixture f;
  TLineDialog d(imPassword, 20);
  std::vector<int> xs;
  f.driver.Call([&] { xs.push_back(f.driver.CursorX()); })
      .Keys("AB").Call([&] { xs.push_back(f.driver.CursorX()); })
      .Keys("CDEF").Call([&] { xs.push_back(f.driver.CursorX()); })
      .Key(kbEsc);
  f.app.desktop->ExecView(d.dialog);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0], xs[1]);
  EXPECT_EQ(xs[1], xs[2]);
}

TEST(ModeInputLine, UpperCaseModeAndNormalModeTyping) {
  struct TCase {
    std::uint8_t mode;
    const char* typed;
    const char* text;
    int maxLen;
  };
  // "secret12" fills the password limit exactly, "ab-cd ef" loses its '-' and its blank, and the
  // last case has a line limit of 3, below the mode's 8, which its text just reaches.
  const TCase cases[] = {
      {imNormal, "Hello World", "Hello World", 40},
      {imUpperCase, "dir *.bat", "DIR *.BAT", 40},
      {imUpperCase, "abcdefghij", "ABCDEF", 6},  // max length still holds
      {imPassword, "secret12", "SECRET12", 40},
      {imPassword, "ab-cd ef", "ABCDEF", 40},
      {imPassword, "abc", "ABC", 2 + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TScreenFixture f;
    TLineDialog d(c.mode, c.maxLen);
    std::string onScreen;
    // The screen is read before Enter ends the dialog; 11 columns are enough for "Hello World",
    // the longest text shown in clear.
    f.driver.Keys(c.typed).Call([&] { onScreen = f.driver.Text(kLineX, kLineY, 11); }).Key(kbEnter);
    f.app.desktop->ExecView(d.dialog);
    EXPECT_EQ(d.line->Text(), c.text);
    // A password shows eight asterisks even when the text is only "ABC", so the screen is compared
    // with the mask and not with the text.
    if (c.mode == imPassword) {
      EXPECT_EQ(onScreen.substr(0, 8), "********");
    } else {
      EXPECT_EQ(onScreen.substr(0, std::string(c.text).size()), c.text);
    }
  }
}

}  // namespace
}  // namespace ui
