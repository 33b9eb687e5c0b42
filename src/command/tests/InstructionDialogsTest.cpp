// A section run through the program's own dialogs on a headless screen and
// a test machine: typed answers become values and the echo line, "-CD"
// changes the machine's directory, its error message offers the choice,
// and the command line grows from one dialog to the next.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/DialogInstructions.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;

// Answers are spaced so that the key discarding at each dialog's start and
// the key draining of a pressed button do not swallow them.
constexpr unsigned kGap = 60;

// The 60 x 12 parameter dialog centred on the 80 x 23 desktop.
constexpr int kX = 10;
constexpr int kY = 6;

struct TMachineScreen {
  machine::TTestMachine machine;
  toolkit::TScreenFixture screen;
  TMachineScreen() {
    ui::InstallToolkitBehaviour();
    machine.WriteFile('C', "work/a.txt", "x");
    machine.WriteFile('C', "menu/m.txt", "x");
    machine::Dos_ChDir("C:\\MENU");
  }
};

command::TCommandFileStart StartOf(std::string_view name) {
  command::TCommandFileStart s;
  s.run.startDir = "C:\\MENU";
  s.run.commandFilePath = "C:\\ZELK\\" + std::string(name) + ".BAT";
  s.echoLine = "C>" + std::string(name) + " ";
  return s;
}

TEST(InstructionDialogs, AnswersThroughTheDialogs) {
  TMachineScreen t;
  THeadlessDriver& d = t.screen.driver;
  const std::vector<std::string> lines = {"REM BEGINPARAMS", "REM -CD C:\\WORK", "REM ^Name",
                                          "REM /Make a backup?^/B\xF8", "REM #'*.TXT'Text file", "REM ENDPARAMS",
                                          "APP %1 %2 %3"};
  std::string nameRow, backupEcho, backupDir;
  d.Call([&] { nameRow = d.Text(kX + 3, kY + 2, 4); }, kGap)
      .Keys("bob")
      .Key(kbEnter)
      .Call([&] {
        backupEcho = d.Text(kX + 2, kY + 7, 12);
        backupDir = d.Text(kX + 2, kY + 10, 7);
      }, kGap)
      .Key(kbEnter)
      .Keys("a.txt", kGap)
      .Key(kbEnter);
  command::TCommandFileStart start = StartOf("WORD");
  ASSERT_TRUE(command::RunDosInstructions(lines, 1, start));
  EXPECT_EQ(nameRow, "Name");
  EXPECT_EQ(backupEcho, "C>WORD BOB _");
  EXPECT_EQ(backupDir, "C:\\WORK");
  std::vector<std::string> values;
  for (const auto& v : start.run.parameterValues) values.push_back(v.str());
  EXPECT_EQ(values, (std::vector<std::string>{"BOB", "/B", "A.TXT"}));
  EXPECT_EQ(start.echoLine.view(), "C>WORD BOB /B A.TXT ");
  EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
  EXPECT_TRUE(start.run.fileNames.empty());  // no security on this machine
}

TEST(InstructionDialogs, IllegalWorkDirOffersTheChoice) {
  const std::vector<std::string> lines = {"REM BEGINPARAMS", "REM -CD X:\\NONE", "REM Name", "REM ENDPARAMS",
                                          "APP %1"};
  // Cancel in the message cancels the start.
  {
    TMachineScreen t;
    THeadlessDriver& d = t.screen.driver;
    bool message = false;
    d.Call([&] {
      // The 40 x 11 box on screen rows 7-17 wraps the text in its 36 columns.
      message = d.Row(7).find("Error") != std::string::npos &&
                d.Text(23, 9, 36) == "Illegal work dir: \"X:\\NONE\" (disk   " &&
                d.Text(23, 10, 36) == "problem). Select with the menu?     ";
    }, kGap).Key(kbEsc);
    command::TCommandFileStart start = StartOf("WORD");
    EXPECT_FALSE(command::RunDosInstructions(lines, 1, start));
    EXPECT_TRUE(message);
    EXPECT_TRUE(start.run.parameterValues.empty());
    EXPECT_EQ(command::DosCurrentDir().view(), "C:\\MENU");
  }
  // Yes opens the work-directory dialog; the directory chosen there holds.
  {
    TMachineScreen t;
    THeadlessDriver& d = t.screen.driver;
    bool asked = false;
    std::string dirRow;
    d.Key(kbEnter, kGap)  // Yes
        .Call([&] { asked = d.Contains("Work directory CHDIR"); }, kGap)
        .Key(kbCtrlY)
        .Keys("C:\\WORK")
        .Key(kbEnter)           // the first OK shows the typed directory's tree
        .Key(kbAltK, kGap)      // the second changes to it
        .Call([&] { dirRow = d.Text(kX + 2, kY + 10, 7); }, kGap)
        .Keys("v")
        .Key(kbEnter);
    command::TCommandFileStart start = StartOf("WORD");
    ASSERT_TRUE(command::RunDosInstructions(lines, 1, start));
    EXPECT_TRUE(asked);
    EXPECT_EQ(dirRow, "C:\\WORK");
    EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
    ASSERT_EQ(start.run.parameterValues.size(), 1u);
    EXPECT_EQ(start.run.parameterValues[0].view(), "v");
  }
}

}  // namespace
