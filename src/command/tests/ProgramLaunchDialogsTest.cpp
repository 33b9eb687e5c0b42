// The direct-command and program-launch dialogs on a headless screen and a
// test machine: layouts and texts, the answers of each button, the program
// question and the file button's question in the file selection dialog, and
// a whole launch typed through the real dialogs.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "command/DialogInstructions.h"
#include "command/ParameterDialogs.h"
#include "command/ProgramLaunch.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "machine/system/Security.h"
#include "mdos/tests/SecureMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;

// A dialog of w x h centred on the 80 x 23 desktop below the menu bar.
TPoint Origin(int w, int h) { return {(80 - w) / 2, 1 + (23 - h) / 2}; }

// Keys come later than the key discarding of a dialog's start.
constexpr unsigned kLater = 10;
// The longer wait is for keys meant for the next dialog. A pressed button first drains the keys
// and the new dialog discards what is waiting, so keys sent too early would be lost.
constexpr unsigned kGap = 60;

// Members are set up in the order they are declared, so the machine exists before the screen and
// is taken down after it, and d can refer to the driver of a finished screen. Moving d above
// screen would bind it too early.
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
    // Has to follow the WriteFile calls, which create C:\\WORK along with its files. The tests
    // rely on this directory for short file names and for the OLDCD line of the batch.
    machine::Dos_ChDir("C:\\WORK");
  }
};

// The prompt letter and the CD= line come from the directory passed in: they show D: although the
// machine itself is in C:\\WORK. Blanks at the ends remain on the screen while typing and are cut
// when the dialog is accepted.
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

  // A new machine and screen for the second half, so nothing of the cancelled dialog is left. Of
  // the 130 keys the input takes 127; the last three are refused and the line is still accepted.
  TMachineScreen u;
  u.d.Keys(std::string(130, 'x'), kLater).Key(kbEnter);
  ASSERT_TRUE(command::DirectCommandDialog("C:\\", "7", line));
  EXPECT_EQ(line.view(), std::string(127, 'x'));
}

// The caution depends on the extension in the program path, as the name passed in is "PRINT" in
// both cases. "C>PRINT" fills columns 2-8, the input starts at 4 + 5 = 9, and its text one column
// further at 10.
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
         // Without the caution the row must be 56 blanks, the full length of the text, so a
         // remainder of it would be noticed too.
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

// The command tells the caller what to do next: cmOK starts the program, command::cmProgramFile
// asks for a file name and comes back to this dialog, cmCancel gives up. With the File button the
// text typed so far must be returned, or it would be lost on the way through the file dialog.
TEST(ProgramParameterDialog, EndingCommands) {
  struct TCase {
    const char* what;
    std::function<void(THeadlessDriver&, TPoint)> script;
    TCommand result;
    const char* line;
  };
  // Every case starts from "/X " with a blank at its end. OK turns it with " A B  " into "/X  A
  // B": the two inner blanks stay and the outer ones go. Cancel drops the typed "zz", yet the
  // given line comes back without its closing blank.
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

// The line is 120 + 21 = 141 characters, more than the 127 an input takes. File names added to the
// line can make it that long, so pressing Enter without typing must not cut it to what the input
// could hold.
TEST(ProgramParameterDialog, ALineLongerThanCanBeTypedIsKept) {
  TMachineScreen t;
  std::string longLine(120, 'p');
  longLine.append(" C:\\WORK\\LONGNAME.TXT");
  machine::Str255 line = longLine;
  ASSERT_GT(line.size(), 127u);
  // A copy is needed for the comparison because the dialog writes its answer into the same
  // variable.
  std::string before = line.str();
  t.d.Key(kbEnter, kLater);
  EXPECT_EQ(command::ProgramParameterDialog("ED", "C:\\ED.EXE", "C:\\WORK", "3", line), cmOK);
  EXPECT_EQ(line.view(), before);
}

// The file selection dialog of a program launch stands at column 22 of the
// 80 x 23 desktop below the menu bar.
constexpr int kFileDialogX = 22;
constexpr int kFileDialogY = 1;
// Looks come after the 10-tick pause of the first scan's please-wait window.
constexpr unsigned kShown = 20;

// The pattern "*.C__" is shown as it stands but selects by program type: .COM, .CMD and .EXE files
// are listed and README.TXT is not. Names typed without a path belong to the pattern's directory,
// although the machine is in C:\\WORK. Cancel leaves the path untouched.
TEST(SelectProgramFile, TheProgramFilesAreListedAndOneIsTaken) {
  struct TCase {
    const char* what;
    std::function<void(THeadlessDriver&)> script;
    bool result;
    const char* path;
  };
  const TCase cases[] = {
      {"typed", [](THeadlessDriver& d) { d.Keys("print.cmd", kLater).Key(kbEnter); }, true, "C:\\OSUTILS\\PRINT.CMD"},
      // The list: MORE.COM, PRINT.CMD, TOOL.EXE; the third is taken.
      {"browsed", [](THeadlessDriver& d) { d.Key(kbTab, kLater).Key(kbDown, kLater).Key(kbDown, kLater).Key(kbEnter, kLater); }, true,
       "C:\\OSUTILS\\TOOL.EXE"},
      {"elsewhere", [](THeadlessDriver& d) { d.Keys("\\bin\\other.exe", kLater).Key(kbEnter); }, true,
       "C:\\BIN\\OTHER.EXE"},
      {"cancel", [](THeadlessDriver& d) { d.Keys("print.cmd", kLater).Key(kbEsc); }, false, "before"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMachineScreen t;
    bool listed = false;
    // Queued ahead of the case's own keys, so it sees the list before any typing changes the
    // dialog. The "^" of the title is part of the shown text, while the "~" pair in the label
    // marks the hot key and is not shown.
    t.d.Call([&] {
      listed = t.d.Row(kFileDialogY).find("^[F9] Execute Command") != std::string::npos &&
               t.d.Contains("Select Program file") && t.d.Contains("MORE.COM") && t.d.Contains("PRINT.CMD") &&
               t.d.Contains("TOOL.EXE") && !t.d.Contains("README.TXT") && t.d.Contains("C:\\OSUTILS\\*.C__");
    }, kShown);
    c.script(t.d);
    std::string path = "before";
    EXPECT_EQ(command::SelectProgramFile("C:\\OSUTILS\\*.C__", "^[F9] Execute Command", "Select ~P~rogram file",
                                         command::kProgramFileOptions, path),
              c.result);
    EXPECT_EQ(path, c.path);
    EXPECT_TRUE(listed);
  }
}

// Help shows the program-file help window and comes back to the list.
TEST(SelectProgramFile, HelpShowsTheProgramFileHelp) {
  TMachineScreen t;
  bool help = false;
  bool back = false;
  // Help is the third button of OK, Cancel, Help: rows 9-10 of the dialog.
  t.d.Click(kFileDialogX + 40, kFileDialogY + 9, kLater)
      .Call([&] {
        help = t.d.Contains("Select program file") && t.d.Contains("unique to ZELK2, it selects .CMD, .COM, and") &&
               t.d.Contains("ask you to enter a password.");
      })
      .Key(kbEnter)
      .Call([&] { back = !t.d.Contains("unique to ZELK2"); }, kGap)
      .Key(kbDown, kLater)  // the list has the focus again: MORE.COM, then PRINT.CMD
      .Key(kbEnter, kLater);
  std::string path;
  ASSERT_TRUE(command::SelectProgramFile("C:\\OSUTILS\\*.C__", "^[F9] Execute Command", "Select ~P~rogram file",
                                         command::kProgramFileOptions, path));
  EXPECT_TRUE(help);
  EXPECT_TRUE(back);
  EXPECT_EQ(path, "C:\\OSUTILS\\PRINT.CMD");
}

// The flow with the program's own dialogs; only the hand-over is caught.
class TScreenLaunch : public command::TLaunchServices {
 public:
  // Stays empty until HandOver is called, which lets a test tell a cancelled launch from one that
  // was handed over.
  std::optional<command::TLaunch> handedOver;
  // CMDPATH decides where the program question looks, which is why a bare "print.cmd" is found in
  // C:\\OSUTILS. Other names read as empty.
  std::string GetEnv(std::string_view name) override { return name == "CMDPATH" ? "C:\\OSUTILS" : ""; }
  machine::PathStr CurrentDir() override { return command::DosCurrentDir(); }
  // A fixed stamp, so that the SET DATIM line of the batch can be compared as text.
  std::string DateTimeStamp() override { return "Fr May  3. 96  2:05pm"; }
  void DiscardTypedKeys() override { command::DiscardTypedKeys(); }
  // This and the following overrides pass the question on to the real dialog. Where a console
  // number is shown, "7" is filled in here, since the interface does not carry it.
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
  // Keeps a copy and returns, so nothing is started and the flow runs on to its result.
  void HandOver(const command::TLaunch& launch) override { handedOver = launch; }
};

// The parameter dialog comes up three times, and its line grows with each file: "/X", then "/X
// A.TXT", then "/X A.TXT B.TXT", which the last Enter accepts. The file names are short because
// they lie in the current directory C:\\WORK; the program lies elsewhere and keeps its full path.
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
  // Compared as one piece, so the order counts too: the old directory and the date are set before
  // the program's own line, and the blank output line follows it.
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

  // Enter on an empty line ends the dialog with OK, but there is no command to run, so the flow
  // reports Cancelled and must not call HandOver.
  TMachineScreen u;
  u.d.Key(kbEnter, kGap);
  TScreenLaunch empty;
  EXPECT_EQ(command::DirectCommand(empty), command::TLaunchResult::Cancelled);
  EXPECT_FALSE(empty.handedOver);
}

// With file security: the protected program and a protected file chosen
// with the File button are asked for their passwords; the batch keeps them,
// the typed echo line shows ******** in their place.
TEST(RunProgram, PasswordsOfTheProgramAndOfAChosenFileTravelToTheBatch) {
  machine::TTestMachine m;
  ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(m, 1, 5, 0x0000, {{1, 5, "CLERK", "SALES"}}));
  // An ASSERT inside a lambda leaves the lambda and not the test, so the calls below are wrapped
  // in ASSERT_NO_FATAL_FAILURE to stop the test as well. The last number is the password word;
  // files given 0 are opened without a question.
  auto secure = [&](const std::string& rel, std::uint16_t password) {
    ASSERT_TRUE(m.WriteFile('C', rel, "x"));
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/" + rel, {2, 2, 0, password}), 0) << rel;
  };
  ASSERT_NO_FATAL_FAILURE(secure("OSUTILS/SAFE.EXE", machine::PasswordWord("KEY")));
  ASSERT_NO_FATAL_FAILURE(secure("OSUTILS/PLAIN.EXE", 0));
  ASSERT_NO_FATAL_FAILURE(secure("WORK/A.TXT", 0));
  ASSERT_NO_FATAL_FAILURE(secure("WORK/B.TXT", machine::PasswordWord("PW")));
  ASSERT_NO_FATAL_FAILURE(mdos::testing::StartProgramOsLayer(m));
  ASSERT_EQ(machine::Dos_ChDir("C:\\WORK"), 0);
  TScreenFixture screen;
  ui::InstallToolkitBehaviour();
  THeadlessDriver& d = screen.driver;
  std::vector<std::string> prompts;
  // Notes which password question is on the screen at each look. A.TXT is in the list although it
  // has no password: a question for it would add an entry and fail the comparison below.
  auto look = [&] {
    for (const char* p : {"Password for SAFE.EXE", "Password for B.TXT", "Password for A.TXT"}) {
      if (d.Contains(p)) prompts.push_back(p);
    }
  };
  // The looks follow each chosen file. After "a.txt" the script goes straight back to Alt-F, as no
  // question may come, while "safe.exe" and "b.txt" are each followed by their password. The
  // passwords are typed in small letters and reach the batch in capitals.
  d.Keys("safe.exe", kShown)
      .Key(kbEnter)
      .Call(look, kGap)
      .Keys("key", kLater)
      .Key(kbEnter)
      .Keys("/X", kGap)
      .Key(kbAltF)
      .Keys("a.txt", kShown)
      .Key(kbEnter)
      .Call(look, kGap)
      .Key(kbAltF)
      .Keys("b.txt", kShown)
      .Key(kbEnter)
      .Call(look, kGap)
      .Keys("pw", kLater)
      .Key(kbEnter)
      .Key(kbEnter, kGap);
  TScreenLaunch s;
  EXPECT_EQ(command::RunProgram(s), command::TLaunchResult::HandedOver);
  // The OS layer's state is global and outlives this test. It is reset after RunProgram, which
  // needs it, and before the next ASSERT, which could leave the test early and pass the state on
  // to others.
  mdos::Os() = mdos::TOsState{};
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(prompts, (std::vector<std::string>{"Password for SAFE.EXE", "Password for B.TXT"}));
  // There are eight stars for "KEY" and for "PW" alike, so the echo line does not give away a
  // password's length.
  EXPECT_EQ(s.handedOver->echoLine, "C>C:\\OSUTILS\\SAFE.EXE;******** /X A.TXT B.TXT;********");
  // The line breaks on both sides make sure that this is the whole command line of the batch and
  // that nothing is added to it.
  EXPECT_NE(s.handedOver->batch.find("\r\nC:\\OSUTILS\\SAFE.EXE;KEY /X A.TXT B.TXT;PW\r\n"), std::string::npos)
      << s.handedOver->batch;
}

}  // namespace
