// The direct-command and program-launch dialogs on a headless screen and a
// test machine: layouts and texts, the answers of each button, the interim
// program question (directory of the pattern, program kinds only), the file
// button's question, and a whole launch typed through the real dialogs.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "command/DialogInstructions.h"
#include "command/ParameterDialogs.h"
#include "command/ProgramLaunch.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;

// A dialog of w x h centred on the 80 x 23 desktop below the menu bar.
TPoint Origin(int w, int h) { return {(80 - w) / 2, 1 + (23 - h) / 2}; }

// Keys come later than the key discarding of a dialog's start.
constexpr unsigned kLater = 10;
constexpr unsigned kGap = 60;

struct TMachineScreen {
  machine::TTestMachine machine;
  TScreenFixture screen;
  THeadlessDriver& d = screen.driver;
  TMachineScreen() {
    ui::InstallToolkitBehaviour();
    machine.WriteFile('C', "osutils/print.cmd", "x");
    machine.WriteFile('C', "osutils/tool.exe", "x");
    machine.WriteFile('C', "osutils/more.com", "x");
    machine.WriteFile('C', "osutils/readme.txt", "x");
    machine.WriteFile('C', "bin/other.exe", "x");
    machine.WriteFile('C', "work/a.txt", "x");
    machine.WriteFile('C', "work/b.txt", "x");
    machine.WriteFile('C', "work/list.lis", "x");
    machine::Dos_ChDir("C:\\WORK");
  }
};

TEST(DirectCommandDialog, LayoutAndTrimmedLine) {
  TMachineScreen t;
  const TPoint o = Origin(68, 16);
  machine::LineStr line;
  t.d.Call([&] {
       EXPECT_NE(t.d.Row(o.y).find("[F9] Direct Tmp Command"), std::string::npos);
       EXPECT_EQ(t.d.Text(o.x + 55, o.y + 1, 9), "Console=7");
       EXPECT_EQ(t.d.Text(o.x + 5, o.y + 2, 21), "Enter direct command:");
       EXPECT_EQ(t.d.Text(o.x + 2, o.y + 3, 2), "D>");
       EXPECT_NE(t.d.Text(o.x + 12, o.y + 5, 10).find("OK"), std::string::npos);
       EXPECT_NE(t.d.Text(o.x + 33, o.y + 5, 10).find("Cancel"), std::string::npos);
       EXPECT_EQ(t.d.Text(o.x + 2, o.y + 7, 56), "CAUTION: Do not enter a .BAT command here, else the MENU");
       EXPECT_EQ(t.d.Text(o.x + 2, o.y + 10, 59), "  You may invoke .CMD, .COM and .EXE programs here as well,");
       EXPECT_EQ(t.d.Text(o.x + 2, o.y + 13, 31), "  AVOID recursive CALL of .BAT!");
       EXPECT_EQ(t.d.Text(o.x + 2, o.y + 14, 13), "CD=D:\\PROJECT");
       EXPECT_EQ(t.d.CursorY(), o.y + 3);
       EXPECT_EQ(t.d.CursorX(), o.x + 5);
     }, kLater)
      .Keys("  dir /w  ")
      .Call([&] { EXPECT_EQ(t.d.Text(o.x + 5, o.y + 3, 12), "  dir /w    "); })
      .Key(kbEnter);
  ASSERT_TRUE(command::DirectCommandDialog("D:\\PROJECT", "7", line));
  EXPECT_EQ(line.view(), "dir /w");
}

TEST(DirectCommandDialog, CancelAndTheLongestLine) {
  TMachineScreen t;
  machine::LineStr line;
  t.d.Keys("copy", kLater).Key(kbEsc);
  EXPECT_FALSE(command::DirectCommandDialog("C:\\", "7", line));
  EXPECT_TRUE(line.empty());

  TMachineScreen u;
  u.d.Keys(std::string(130, 'x'), kLater).Key(kbEnter);
  ASSERT_TRUE(command::DirectCommandDialog("C:\\", "7", line));
  EXPECT_EQ(line.view(), std::string(127, 'x'));
}

TEST(ProgramParameterDialog, LayoutWithAndWithoutTheCmdCaution) {
  struct TCase {
    const char* path;
    bool caution;
  };
  const TCase cases[] = {{"C:\\OSUTILS\\PRINT.CMD", true}, {"C:\\OSUTILS\\PRINT.EXE", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    TMachineScreen t;
    const TPoint o = Origin(68, 17);
    machine::Str255 line = "/X";
    t.d.Call([&] {
         EXPECT_NE(t.d.Row(o.y).find("Parameter dialog for PRINT"), std::string::npos);
         EXPECT_EQ(t.d.Text(o.x + 55, o.y + 1, 9), "Console=3");
         EXPECT_EQ(t.d.Text(o.x + 10, o.y + 2, 21), "Enter parameter line:");
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 3, 7), "C>PRINT");
         EXPECT_EQ(t.d.Text(o.x + 10, o.y + 3, 2), "/X");  // the input from column 4 + length of the name
         EXPECT_NE(t.d.Text(o.x + 25, o.y + 5, 10).find("File"), std::string::npos);
         EXPECT_NE(t.d.Text(o.x + 43, o.y + 5, 10).find("Cancel"), std::string::npos);
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 7, 52), "Enter all necessary parameters for the command here.");
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 10, 43), "  Several programs give help with /H or /?.");
         EXPECT_EQ(t.d.Text(o.x + 22, o.y + 11, 26), "INVOKE PROGRAM IMMEDIATELY");
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 12, 56), "This dialogue is used, if no appropriate .BAT available.");
         std::string caution = c.caution ? "CAUTION: .CMD programs cannot handle \\path\\ in filename."
                                         : std::string(56, ' ');
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 14, 56), caution);
         EXPECT_EQ(t.d.Text(o.x + 2, o.y + 15, 10), "CD=C:\\WORK");
       }, kLater)
        .Key(kbEsc);
    EXPECT_EQ(command::ProgramParameterDialog("PRINT", c.path, "C:\\WORK", "3", line), cmCancel);
    EXPECT_EQ(line.view(), "/X");
  }
}

TEST(ProgramParameterDialog, EndingCommands) {
  struct TCase {
    const char* what;
    std::function<void(THeadlessDriver&, TPoint)> script;
    TCommand result;
    const char* line;
  };
  const TCase cases[] = {
      // Typing goes on after the line; blanks at the ends go.
      {"OK", [](THeadlessDriver& d, TPoint) { d.Keys(" A B  ", kLater).Key(kbEnter); }, cmOK, "/X  A B"},
      {"File button", [](THeadlessDriver& d, TPoint) { d.Keys("-q", kLater).Key(kbAltF); }, command::cmProgramFile,
       "/X -q"},
      {"File clicked", [](THeadlessDriver& d, TPoint o) { d.Click(o.x + 28, o.y + 5, kLater); },
       command::cmProgramFile, "/X"},
      {"Cancel", [](THeadlessDriver& d, TPoint) { d.Keys("zz", kLater).Key(kbEsc); }, cmCancel, "/X"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMachineScreen t;
    c.script(t.d, Origin(68, 17));
    machine::Str255 line = "/X ";
    EXPECT_EQ(command::ProgramParameterDialog("ED", "C:\\ED.EXE", "C:\\WORK", "3", line), c.result);
    EXPECT_EQ(line.view(), c.line);
  }
}

TEST(ProgramParameterDialog, ALineLongerThanCanBeTypedIsKept) {
  TMachineScreen t;
  std::string longLine(120, 'p');
  longLine.append(" C:\\WORK\\LONGNAME.TXT");
  machine::Str255 line = longLine;
  ASSERT_GT(line.size(), 127u);
  std::string before = line.str();
  t.d.Key(kbEnter, kLater);
  EXPECT_EQ(command::ProgramParameterDialog("ED", "C:\\ED.EXE", "C:\\WORK", "3", line), cmOK);
  EXPECT_EQ(line.view(), before);
}

TEST(AskProgramFileInterim, NamesAreTakenInThePatternsDirectory) {
  struct TCase {
    const char* typed;
    bool result;
    const char* path;
    const char* message;  // start of the message shown before Esc, when the name is refused
  };
  const TCase cases[] = {
      {"print.cmd", true, "C:\\OSUTILS\\PRINT.CMD", nullptr},
      {"MORE.COM", true, "C:\\OSUTILS\\MORE.COM", nullptr},
      {"print.cmd;pw", true, "C:\\OSUTILS\\PRINT.CMD;PW", nullptr},  // the file password stays
      {"C:\\BIN\\OTHER.EXE", true, "C:\\BIN\\OTHER.EXE", nullptr},
      {"\\BIN\\OTHER.EXE", true, "C:\\BIN\\OTHER.EXE", nullptr},
      {"readme.txt", false, "", "Please choose a .CMD, .COM"},
      {"gone.exe", false, "", "Program file not found."},
      {"*.exe", false, "", "Please type one file name"},
      {"", false, "", "Please type a program name."},
      {"Q:\\X.EXE", false, "", "Invalid drive or directory."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TMachineScreen t;
    const TPoint o = Origin(60, 12);
    bool listed = false;
    bool refused = false;
    t.d.Call([&] {
         listed = t.d.Text(o.x + 3, o.y + 5, 24) == "Programs in C:\\OSUTILS\\:" &&
                  t.d.Text(o.x + 3, o.y + 6, 27) == "MORE.COM PRINT.CMD TOOL.EXE";
       }, kLater)
        .Keys(c.typed)
        .Key(kbEnter);
    if (c.message != nullptr) {
      t.d.Call([&] { refused = t.d.Contains(c.message); }, 40).Key(kbEnter, 5).Key(kbEsc, 40);
    }
    std::string path = "before";
    EXPECT_EQ(command::AskProgramFileInterim("C:\\OSUTILS\\*.C__", "^[F9] Execute Command",
                                             "Select ~P~rogram file", path),
              c.result);
    EXPECT_EQ(path, c.result ? c.path : "before");
    EXPECT_TRUE(listed);
    if (c.message != nullptr) {
      EXPECT_TRUE(refused);
    }
  }
}

TEST(AskProgramFileInterim, WithoutADirectoryTheCurrentOneIsUsed) {
  TMachineScreen t;
  machine::Dos_ChDir("C:\\OSUTILS");
  const TPoint o = Origin(60, 12);
  bool listed = false;
  t.d.Call([&] { listed = t.d.Text(o.x + 3, o.y + 5, 30) == "Programs in current directory:"; }, kLater)
      .Keys("tool.exe")
      .Key(kbEnter);
  std::string path;
  ASSERT_TRUE(command::AskProgramFileInterim("*.C__", "^[F9] Execute Command", "Select ~P~rogram file", path));
  EXPECT_EQ(path, "C:\\OSUTILS\\TOOL.EXE");
  EXPECT_TRUE(listed);
}

TEST(ProgramFileParameter, NamesRelativeToTheCurrentDirectory) {
  struct TCase {
    const char* what;
    std::function<void(THeadlessDriver&, TPoint)> script;
    bool result;
    const char* name;
  };
  const TCase cases[] = {
      {"relative", [](THeadlessDriver& d, TPoint) { d.Keys("a.txt", kLater).Key(kbEnter); }, true, "A.TXT"},
      {"other directory", [](THeadlessDriver& d, TPoint) { d.Keys("\\bin\\other.exe", kLater).Key(kbEnter); }, true,
       "C:\\BIN\\OTHER.EXE"},
      {"password", [](THeadlessDriver& d, TPoint) { d.Keys("b.txt;pw", kLater).Key(kbEnter); }, true, "B.TXT;PW"},
      // The list-file button (second of the column) puts "@" in front.
      {"list file", [](THeadlessDriver& d, TPoint o) { d.Keys("list.lis", kLater).Click(o.x + 50, o.y + 4); }, true,
       "@LIST.LIS"},
      {"cancel", [](THeadlessDriver& d, TPoint) { d.Keys("a.txt", kLater).Key(kbEsc); }, false, "before"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMachineScreen t;
    const TPoint o = Origin(60, 12);
    bool titled = false;
    t.d.Call([&] { titled = t.d.Row(o.y).find("Filename for ED") != std::string::npos && t.d.Contains("N ED"); });
    c.script(t.d, o);
    std::string name = "before";
    EXPECT_EQ(command::ProgramFileParameter("*.*", "Filename for ED", "ED", command::kParameterFileOptions,
                                            "C:\\WORK", name),
              c.result);
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(titled);
  }
}

// The flow with the program's own dialogs; only the hand-over is caught.
class TScreenLaunch : public command::TLaunchServices {
 public:
  std::optional<command::TLaunch> handedOver;
  std::string GetEnv(std::string_view name) override { return name == "CMDPATH" ? "C:\\OSUTILS" : ""; }
  machine::PathStr CurrentDir() override { return command::DosCurrentDir(); }
  std::string DateTimeStamp() override { return "Fr May  3. 96  2:05pm"; }
  void DiscardTypedKeys() override { command::DiscardTypedKeys(); }
  bool DirectCommandDialog(std::string_view currentDir, machine::LineStr& commandLine) override {
    return command::DirectCommandDialog(currentDir, "7", commandLine);
  }
  bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                         std::uint16_t options, std::string& path) override {
    return command::SelectProgramFile(pattern, title, label, options, path);
  }
  TCommand ProgramParameterDialog(std::string_view programName, std::string_view programPath,
                                  std::string_view currentDir, machine::Str255& line) override {
    return command::ProgramParameterDialog(programName, programPath, currentDir, "7", line);
  }
  bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                            std::uint16_t options, std::string_view currentDir, std::string& fileName) override {
    return command::ProgramFileParameter(pattern, title, labelText, options, currentDir, fileName);
  }
  void HandOver(const command::TLaunch& launch) override { handedOver = launch; }
};

TEST(RunProgram, TwoFileChoicesThroughTheDialogs) {
  TMachineScreen t;
  t.d.Keys("print.cmd", kGap)
      .Key(kbEnter)
      .Keys("/X", kGap)
      .Key(kbAltF)
      .Keys("a.txt", kGap)
      .Key(kbEnter)
      .Key(kbAltF, kGap)
      .Keys("b.txt", kGap)
      .Key(kbEnter)
      .Key(kbEnter, kGap);
  TScreenLaunch s;
  EXPECT_EQ(command::RunProgram(s), command::TLaunchResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(s.handedOver->echoLine, "C>C:\\OSUTILS\\PRINT.CMD /X A.TXT B.TXT");
  EXPECT_NE(s.handedOver->batch.find("SET OLDCD=C:\\WORK\r\nSET DATIM=Fr May  3. 96  2:05pm\r\n"
                                     "C:\\OSUTILS\\PRINT.CMD /X A.TXT B.TXT\r\nECHO.\r\n"),
            std::string::npos)
      << s.handedOver->batch;
}

TEST(DirectCommand, ThroughTheDialog) {
  TMachineScreen t;
  t.d.Keys("dir *.txt", kGap).Key(kbEnter);
  TScreenLaunch s;
  EXPECT_EQ(command::DirectCommand(s), command::TLaunchResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(s.handedOver->echoLine, "C>dir *.txt");

  TMachineScreen u;
  u.d.Key(kbEnter, kGap);
  TScreenLaunch empty;
  EXPECT_EQ(command::DirectCommand(empty), command::TLaunchResult::Cancelled);
  EXPECT_FALSE(empty.handedOver);
}

}  // namespace
