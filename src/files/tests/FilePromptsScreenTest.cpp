// The password prompt, the removable-disk question and the help windows on
// the headless screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/FilePrompts.h"
#include "machine/TestMachine.h"
#include "mdos/OsState.h"
#include "toolkit/Controls.h"
#include "toolkit/Driver.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"
#include "ui/ModeInputLine.h"

namespace files {
namespace {

// Builds the prompts and help windows on an 80 by 25 screen held in memory and checks their
// places, texts and answers. A dialog that is only built is drawn with RenderView and read back
// with RowText. For one that runs, the keys and checks are queued on the driver first, because the
// call that shows it returns only after a queued key has closed it. The driver is declared before
// the application, which takes it when constructed.
struct PromptScreen {
  machine::TTestMachine m;
  toolkit::THeadlessDriver driver{80, 25};
  toolkit::TApplication app{driver};
  PromptScreen() {
    // The memory limit and the OS state belong to the whole process, so leftovers of an earlier
    // test are cleared before the views are made.
    toolkit::SimulateAvailableMemory(std::nullopt);
    mdos::Os() = mdos::TOsState{};
    app.InitViews();
  }
};

// There is no range check, so x + w has to stay inside the buffer. The result has exactly w
// characters, blanks included.
std::string RowText(const toolkit::TScreenBuffer& b, int y, int x, int w) {
  std::string s;
  for (int i = 0; i < w; ++i) s += static_cast<char>(b.At(x + i, y).ch);
  return s;
}

TEST(PasswordPrompt, UsesTheBareNameAndPutsTheFieldAfterTheSemicolon) {
  // The bare names are 10, 3 and 12 characters long, so the column of the field has to move with
  // them.
  for (const char* name : {"C:\\A\\LONG\\PATH\\SECRET.TXT", "X.C", "D:\\ABCDEFGH.IJK"}) {
    PromptScreen s;
    ui::TModeInputLine* line = nullptr;
    // line is set to the dialog's own input line, so it is used only while d is alive.
    auto d = MakePasswordDialog(name, "\x04Owner=OTTO", &line);
    std::string bare = BareFileName(name);
    int l = static_cast<int>(bare.size());
    EXPECT_EQ(d->title, "Password for " + bare) << name;
    ASSERT_NE(line, nullptr);
    // The name starts in column 2 and the semicolon follows it at l + 2, which puts the ten-column
    // field at l + 3. For SECRET.TXT, l is 10 and the field covers columns 13 to 22.
    EXPECT_EQ(line->GetBounds(), toolkit::TRect(l + 3, 3, l + 13, 4)) << name;
    toolkit::TScreenBuffer b = toolkit::RenderView(*d);
    EXPECT_EQ(RowText(b, 3, 2, l + 1), bare + ";") << name;
    // The title has the bare name; this row shows the name as it was passed in, path included.
    EXPECT_EQ(RowText(b, 16, 2, static_cast<int>(std::string(name).size())), name);
    EXPECT_EQ(RowText(b, 17, 2, 11), "\x04Owner=OTTO");
    const std::string row11 = "that the application program will not need it (\x18).";
    EXPECT_EQ(RowText(b, 11, 2, static_cast<int>(row11.size())), row11);
    EXPECT_EQ(RowText(b, 2, l + 3, 16), " Enter ;Password") << name;  // a label starts with a blank
  }
}

TEST(PasswordPrompt, Answers) {
  const struct {
    const char* keys;
    toolkit::TKeyCode end;
    bool answer;
    const char* password;
  } cases[] = {
      {"sesam", toolkit::kbEnter, true, "SESAM"},  // upper case in password mode
      {"", toolkit::kbEnter, false, ""},           // an empty confirmation is no password
      {"sesam", toolkit::kbEsc, false, ""},        // Cancel leaves it empty
  };
  for (const auto& c : cases) {
    PromptScreen s;
    // Starts filled, so that the two refused cases prove that the old password is cleared and not
    // just left alone.
    machine::Str255 pw = "OLD";
    s.driver.Call([&] {
               EXPECT_TRUE(s.driver.Contains("Password for DOC.TXT"));
               EXPECT_TRUE(s.driver.Contains("This file is password protected."));
             })
        .Keys(c.keys)
        .Call([&] {
          // Five letters are typed and eight asterisks looked for, so the field does not show the
          // length. With nothing typed there is no mask to look for.
          if (*c.keys) {
            EXPECT_TRUE(s.driver.Contains("********"));
          }
        })
        .Key(c.end);
    // Runs the prompt through the steps queued above. The answer is true for a confirmed,
    // non-empty password.
    EXPECT_EQ(AskFilePassword("C:\\DATA\\DOC.TXT", pw, mdos::TSecurityRecord{}), c.answer) << c.keys;
    EXPECT_EQ(pw, c.password) << c.keys;
  }
}

TEST(RemovableQuestion, NamesOneOrTwoDrives) {
  // A second drive of 0 means that there is none to name, and the "in drive" part is left out.
  EXPECT_EQ(RemovableQuestionText('A', 0), "Sure to select the removable disk A: on a remote terminal?");
  EXPECT_EQ(RemovableQuestionText('E', 'B'), "Sure to select the removable disk E: in drive B: on a remote terminal?");
  PromptScreen s;
  s.driver.Call([&] {
         EXPECT_TRUE(s.driver.Contains("Confirm"));
         EXPECT_TRUE(s.driver.Contains("Yes"));
         EXPECT_TRUE(s.driver.Contains("Cancel"));
       })
      .Key(toolkit::kbEsc);
  EXPECT_EQ(ConfirmRemovable('A'), toolkit::cmCancel);
}

// Every text row of a help window fits its one row (nothing wraps or is cut).
void ExpectRowsFit(toolkit::TDialog& d, const std::string& what) {
  int texts = 0;
  for (toolkit::TView* v : d.Children()) {
    // Gives null for other views, such as the button, which are passed over.
    auto* t = dynamic_cast<toolkit::TStaticText*>(v);
    if (t == nullptr) continue;
    ++texts;
    EXPECT_EQ(t->size.y, 1) << what;
    // Wrapped at the view's own width, the text must give a single line. A longer one would lose
    // its rest, as the view is one row high.
    EXPECT_EQ(toolkit::WrapText(t->text, t->size.x).size(), 1u) << what << ": " << t->text;
  }
  // Without a minimum, a window with no static texts would pass the loop unchecked.
  EXPECT_GT(texts, 10) << what;
}

TEST(HelpWindows, TitlesPlacesAndTexts) {
  PromptScreen s;
  // The rows own their dialogs through unique_ptr and cannot be copied, so the loop below takes
  // them by reference. Row and column count from the window's corner, frame included.
  const struct {
    std::unique_ptr<toolkit::TDialog> d;
    const char* title;
    toolkit::TRect bounds;
    int row;
    int col;
    const char* text;
  } cases[] = {
      {MakeFileHelp(0), "How to select a file", {0, 1, 50, 21}, 16, 2,
       "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 subdirs are found in the \x19 history."},
      {MakeFileHelp(1), "Marking Files for @ application", {1, 1, 51, 20}, 8, 18, "In the List window you can"},
      {MakeFileHelp(2), "Create @LISTFILE for @ application", {0, 4, 50, 18}, 12, 2, "overwrite."},
      {MakeFileHelp(3), "Select program file", {0, 4, 50, 18}, 7, 18, ".EXE files as a wildcard."},
      {MakeFileHelp(4), "Filename for parameter", {1, 1, 51, 19}, 12, 2, "specifies NO filename to the application "},
      {MakeAppendHelp(), "APPEND Considerations", {1, 1, 56, 19}, 6, 2,
       "files. They actually do not \"know\" the correct"},
      {MakeWorkDirHelp(), "Change work Directory", {0, 3, 57, 23}, 18, 8, "User/Group access restriction: \xC4\xB6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.d->title, c.title);
    EXPECT_EQ(c.d->GetBounds(), c.bounds) << c.title;
    ExpectRowsFit(*c.d, c.title);
    toolkit::TScreenBuffer b = toolkit::RenderView(*c.d);
    EXPECT_EQ(RowText(b, c.row, c.col, static_cast<int>(std::string(c.text).size())), c.text) << c.title;
  }
  // Rows 5 and 6 of the work-directory help, and the button's face.
  toolkit::TScreenBuffer b = toolkit::RenderView(*cases[6].d);
  EXPECT_EQ(RowText(b, 5, 2, 53), "subdir explicitly in front of the filename. Multiuser");
  EXPECT_EQ(RowText(b, 6, 2, 52), "DOS maintains workdirs for each disk, but one of the");
  // Looks for the button's text within 14 columns, so its exact column is left open.
  EXPECT_NE(RowText(toolkit::RenderView(*cases[5].d), 8, 1, 14).find("ok \xFB"), std::string::npos);
}

TEST(HelpWindows, ShowRunsAndClosesOnEnter) {
  PromptScreen s;
  // All the steps are queued before the first window opens. Each Enter closes one window and the
  // next check meets the following one, so these lines and the three Show calls must keep the same
  // order.
  s.driver.Call([&] { EXPECT_TRUE(s.driver.Contains("Filename for parameter")); }).Key(toolkit::kbEnter);
  s.driver.Call([&] { EXPECT_TRUE(s.driver.Contains("APPEND Considerations")); }).Key(toolkit::kbEnter);
  s.driver.Call([&] { EXPECT_TRUE(s.driver.Contains("Change work Directory")); }).Key(toolkit::kbEnter);
  ShowFileHelp(4);
  ShowAppendHelp();
  ShowWorkDirHelp();
  // Brings the screen up to date after the last window has closed, so that the check sees the
  // picture without it.
  s.app.FlushScreen();
  EXPECT_FALSE(s.driver.Contains("Change work Directory"));
}

}  // namespace
}  // namespace files
