// Direct command and program launch: where program files are looked for,
// the program name and caution rule, the parameter line and echo lines, and
// the whole flow (dialog answers in, auxiliary batch and echo line out)
// against scripted services.

#include "command/ProgramLaunch.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using command::TLaunchResult;

// Each row feeds one CMDPATH and one PATH value and checks the search pattern that comes out. A
// non-empty CMDPATH wins over PATH; with an empty one the PATH element that ends in OSUTILS
// supplies the directory, and without such an element the pattern carries no directory at all.
TEST(ProgramLaunch, ProgramDirectory) {
  struct TCase {
    const char* cmdPath;
    const char* path;
    // When this is true the pattern column is not compared, so the empty string in those rows
    // states no expectation.
    bool off;
    const char* pattern;
  };
  // The directory comes out in upper case and a trailing backslash is not doubled: "E:\TOOLS\" and
  // "e:\tools" both give "E:\TOOLS\*.C__". OFF counts in either case and with a trailing blank,
  // but only as the whole word, so "OFFICE" is still a directory.
  const TCase cases[] = {
      {"", "C:\\DOS;D:\\OSUTILS;C:\\BIN", false, "D:\\OSUTILS\\*.C__"},
      {"E:\\TOOLS", "C:\\DOS;D:\\OSUTILS", false, "E:\\TOOLS\\*.C__"},
      {"E:\\TOOLS\\", "", false, "E:\\TOOLS\\*.C__"},
      {"e:\\tools", "", false, "E:\\TOOLS\\*.C__"},
      {"", "", false, "*.C__"},
      {"", "C:\\DOS;C:\\BIN", false, "*.C__"},
      // The whole element of the utilities directory, not two characters of it.
      {"", "C:\\DR\\OSUTILS", false, "C:\\DR\\OSUTILS\\*.C__"},
      {"", "c:\\dos;d:\\osutils\\", false, "D:\\OSUTILS\\*.C__"},
      {"", "\\OSUTILS;C:\\DOS", false, "\\OSUTILS\\*.C__"},
      {"", "C:\\DOS;;D:\\OSUTILS", false, "D:\\OSUTILS\\*.C__"},
      {"OFF", "D:\\OSUTILS", true, ""},
      {"off", "", true, ""},
      {"OFF ", "", true, ""},
      {"OFFICE", "", false, "OFFICE\\*.C__"},
  };
  for (const TCase& c : cases) {
    command::TProgramDir d = command::ProgramDirectory(c.cmdPath, c.path);
    EXPECT_EQ(d.off, c.off) << c.cmdPath << " / " << c.path;
    if (!c.off) {
      EXPECT_EQ(command::ProgramPattern(d), c.pattern) << c.cmdPath << " / " << c.path;
    }
  }
}

// The name runs from behind the last backslash or drive colon up to the first dot and keeps its
// case. The caution is decided separately: ".CMD" directly behind the name is enough, whatever
// follows it, as "MY.CMD.EXE" shows.
TEST(ProgramLaunch, ProgramNameAndCaution) {
  struct TCase {
    const char* path;
    const char* name;
    bool caution;
  };
  const TCase cases[] = {
      {"D:\\OSUTILS\\PRINT.CMD", "PRINT", true},
      {"D:\\OSUTILS\\PRINT.EXE", "PRINT", false},
      {"C:\\A.B\\TOOL.COM", "TOOL", false},  // the last "\" counts, then the first "."
      {"C:\\X\\MY.CMD.EXE", "MY", true},
      {"C:\\X\\TOOL.CMD;PW", "TOOL", true},
      {"C:\\X\\TOOL;PW", "TOOL", false},  // the password is no part of the name
      {"C:\\X\\prog.cmd", "prog", true},
      {"TOOL.EXE", "TOOL", false},
      {"D:RUN.COM", "RUN", false},
      {".CMD", "", false},  // only after the first character
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(command::ProgramName(c.path), c.name) << c.path;
    EXPECT_EQ(command::NeedsCmdCaution(c.path), c.caution) << c.path;
  }
}

// AppendFileName puts a single blank between the two parts only when both are there, so neither an
// empty line nor an empty file name leaves a stray blank behind.
TEST(ProgramLaunch, ParameterLineAndEchoLines) {
  EXPECT_EQ(command::AppendFileName("/X", "A.TXT"), "/X A.TXT");
  EXPECT_EQ(command::AppendFileName("", "A.TXT"), "A.TXT");
  EXPECT_EQ(command::AppendFileName("/X", ""), "/X");
  EXPECT_EQ(command::AppendFileName("", "@LIST.LIS"), "@LIST.LIS");

  // The prompt takes only the drive letter of the current directory, so "D:\WORK" gives "D>".
  EXPECT_EQ(command::DirectEchoLine("D:\\WORK", "COPY A B"), "D>COPY A B");

  struct TCase {
    const char* path;
    const char* params;
    const char* echo;
  };
  // A password starts at ";" and ends at the next backslash, blank or end of text. It is replaced
  // by eight asterisks whatever its length, so even the bare ";" in "/Y ;" gets them. Everything
  // else stays as typed, including the double blank between the two "A.TXT;PW" words.
  const TCase cases[] = {
      {"D:\\OSUTILS\\PRINT.CMD", "", "C>D:\\OSUTILS\\PRINT.CMD"},
      {"D:\\OSUTILS\\PRINT.CMD", "/X A.TXT", "C>D:\\OSUTILS\\PRINT.CMD /X A.TXT"},
      {"D:\\SAFE\\RUN.EXE;KEY", "/Q", "C>D:\\SAFE\\RUN.EXE;******** /Q"},
      {"D:\\SAFE;DPW\\RUN.EXE", "", "C>D:\\SAFE;********\\RUN.EXE"},
      {"D:\\SAFE;DPW\\RUN.EXE;KEY", "", "C>D:\\SAFE;********\\RUN.EXE;********"},
      // No password of a parameter is typed onto the screen either, chosen
      // or typed, word by word.
      {"C:\\ED.EXE", "/X A.TXT;PW B.TXT", "C>C:\\ED.EXE /X A.TXT;******** B.TXT"},
      {"C:\\ED.EXE", "A.TXT;PW  A.TXT;PW", "C>C:\\ED.EXE A.TXT;********  A.TXT;********"},
      {"C:\\ED.EXE;E", "D;X\\F.TXT;Y /A;B", "C>C:\\ED.EXE;******** D;********\\F.TXT;******** /A;********"},
      {"C:\\ED.EXE", "/Y ;", "C>C:\\ED.EXE /Y ;********"},
  };
  // The current directory is C:\MENU in every row, which is why each expected line starts with
  // "C>" even when the program lies on D:.
  for (const TCase& c : cases) {
    EXPECT_EQ(command::ProgramEchoLine("C:\\MENU", c.path, c.params), c.echo) << c.params;
  }
}

// Scripted dialogs: each answer is taken in turn; a missing one cancels.
class TFakeLaunch : public command::TLaunchServices {
 public:
  // A variable that is not entered here reads as an empty string, so CMDPATH and PATH count as
  // unset unless a test sets them.
  std::map<std::string, std::string> env;
  // Each read takes the front entry, but the last entry stays and answers all further reads. The
  // queue must therefore hold at least one entry.
  std::deque<std::string> currentDirs = {"C:\\MENU"};
  // No value means the user cancels the dialog, which differs from an empty string, where the user
  // confirms an empty line.
  std::optional<std::string> directAnswer;
  std::optional<std::string> programAnswer;
  struct TParameterAnswer {
    toolkit::TCommand command;
    std::string typed;  // replaces the line on OK and File
  };
  std::deque<TParameterAnswer> parameterAnswers;
  // An entry without a value cancels the file question, just as an empty queue does.
  std::deque<std::optional<std::string>> fileAnswers;

  // Counts the calls that discard typed keys, so a test can tell how often the flow did so before
  // asking.
  int discards = 0;
  std::vector<std::string> programPatterns;
  std::vector<std::string> parameterDialogLines;  // the line each parameter dialog was opened with
  std::vector<std::string> fileTitles;
  std::vector<std::string> fileDirs;
  // Stays empty until HandOver is called, so testing it for a value tells whether anything was
  // launched.
  std::optional<command::TLaunch> handedOver;

  std::string GetEnv(std::string_view name) override {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  }
  machine::PathStr CurrentDir() override {
    std::string d = currentDirs.front();
    if (currentDirs.size() > 1) currentDirs.pop_front();
    return d;
  }
  // The stamp is fixed so that the whole batch text, including its DATIM line, can be compared
  // byte for byte.
  std::string DateTimeStamp() override { return "Fr May  3. 96  2:05pm"; }
  void DiscardTypedKeys() override { ++discards; }
  bool DirectCommandDialog(std::string_view, machine::LineStr& commandLine) override {
    // The flow has to pass in an empty line; leftover text would show up in the dialog as if the
    // user had typed it.
    EXPECT_TRUE(commandLine.empty());
    if (!directAnswer) return false;
    commandLine = *directAnswer;
    return true;
  }
  bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                         std::uint16_t options, std::string& path) override {
    // The pattern is recorded before the answer is looked at, so a cancelled question still leaves
    // a trace. An empty programPatterns thus proves that the question was never asked.
    programPatterns.emplace_back(pattern);
    EXPECT_EQ(title, "^[F9] Execute Command");
    EXPECT_EQ(label, "Select ~P~rogram file");
    EXPECT_EQ(options, 0x0011);
    if (!programAnswer) return false;
    path = *programAnswer;
    return true;
  }
  toolkit::TCommand ProgramParameterDialog(std::string_view, std::string_view, std::string_view,
                                           machine::Str255& line) override {
    // This records the line as the flow passed it in, before the scripted answer replaces it, and
    // so shows what earlier rounds have appended.
    parameterDialogLines.push_back(line.str());
    if (parameterAnswers.empty()) return toolkit::cmCancel;
    TParameterAnswer a = parameterAnswers.front();
    parameterAnswers.pop_front();
    // The scripted text replaces the line instead of being added to it, so a later answer has to
    // repeat what the line already holds. Cancel leaves the line as it was.
    if (a.command != toolkit::cmCancel) line = a.typed;
    return a.command;
  }
  bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                            std::uint16_t options, std::string_view currentDir, std::string& fileName) override {
    EXPECT_EQ(pattern, "*.*");
    EXPECT_EQ(options, 0x0089);
    fileTitles.push_back(std::string(title) + "|" + std::string(labelText));
    fileDirs.emplace_back(currentDir);
    // A cancelling entry is not removed from the queue, so any further file question in the same
    // test would be cancelled too.
    if (fileAnswers.empty() || !fileAnswers.front()) return false;
    fileName = *fileAnswers.front();
    fileAnswers.pop_front();
    return true;
  }
  // Keeps a copy for the checks and starts nothing, so control returns to the test with the result
  // code.
  void HandOver(const command::TLaunch& launch) override { handedOver = launch; }
};

// The opening lines of the batch for a start in C:\MENU with the fixed stamp. A test that starts
// elsewhere cannot use it, because OLDDSK and OLDCD follow the start directory.
constexpr std::string_view kHeader =
    "REM Auxiliary .BAT file created by ZELK2\r\n"
    "SET OLDDSK=C:\r\n"
    "SET OLDCD=C:\\MENU\r\n"
    "SET DATIM=Fr May  3. 96  2:05pm\r\n";

// Follows one typed line through the whole flow: it lands unchanged in the batch behind the
// header, and with the drive prompt in front of it in the echo line.
TEST(DirectCommand, StartsTheTypedLineInTheCurrentDirectory) {
  TFakeLaunch s;
  s.directAnswer = "COPY A.TXT B.TXT";
  EXPECT_EQ(command::DirectCommand(s), TLaunchResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_FALSE(s.handedOver->program);
  EXPECT_EQ(s.handedOver->batch, std::string(kHeader) + "COPY A.TXT B.TXT\r\nECHO.\r\nPAUSE\r\n\x1A");
  EXPECT_EQ(s.handedOver->echoLine, "C>COPY A.TXT B.TXT");
  EXPECT_EQ(s.discards, 1);
}

TEST(DirectCommand, NothingIsStartedWithoutACommand) {
  // The three ways to give no command: cancel, an empty line and a line of blanks only.
  const std::optional<std::string> answers[] = {std::nullopt, "", "    "};
  for (const auto& a : answers) {
    TFakeLaunch s;
    s.directAnswer = a;
    EXPECT_EQ(command::DirectCommand(s), TLaunchResult::Cancelled) << a.value_or("(cancel)");
    EXPECT_FALSE(s.handedOver);
  }
}

TEST(RunProgram, SwitchedOffAsksNothing) {
  TFakeLaunch s;
  s.env["CMDPATH"] = "off";
  // A program is ready to be chosen, so if the switch were ignored the question would be asked and
  // would leave an entry in programPatterns.
  s.programAnswer = "C:\\X.EXE";
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::SwitchedOff);
  EXPECT_TRUE(s.programPatterns.empty());
  EXPECT_FALSE(s.handedOver);
}

// No program answer is scripted, so each call ends as cancelled right after its pattern is
// recorded. PATH stays set for the second call, which shows CMDPATH taking precedence over it.
TEST(RunProgram, PatternFollowsCmdpathAndPath) {
  TFakeLaunch s;
  s.env["PATH"] = "C:\\DOS;D:\\OSUTILS;C:\\BIN";
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::Cancelled);
  s.env["CMDPATH"] = "E:\\TOOLS";
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::Cancelled);
  EXPECT_EQ(s.programPatterns, (std::vector<std::string>{"D:\\OSUTILS\\*.C__", "E:\\TOOLS\\*.C__"}));
  EXPECT_TRUE(s.parameterDialogLines.empty());
}

TEST(RunProgram, FileChoicesAppendToTheTypedLine) {
  TFakeLaunch s;
  s.programAnswer = "D:\\OSUTILS\\PRINT.CMD";
  // The first round types "/X" and asks for a file; A.TXT is appended, so the second dialog opens
  // with "/X A.TXT". That round adds B.TXT in the same way, and OK in the third accepts the full
  // line.
  s.parameterAnswers = {{command::cmProgramFile, "/X"}, {command::cmProgramFile, "/X A.TXT"}, {toolkit::cmOK, "/X A.TXT B.TXT"}};
  s.fileAnswers = {"A.TXT", "B.TXT"};
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::HandedOver);
  // Each dialog opens with the line so far.
  EXPECT_EQ(s.parameterDialogLines, (std::vector<std::string>{"", "/X A.TXT", "/X A.TXT B.TXT"}));
  EXPECT_EQ(s.fileTitles, (std::vector<std::string>{"Filename for PRINT|PRINT", "Filename for PRINT|PRINT"}));
  EXPECT_EQ(s.discards, 3);  // before every parameter dialog
  ASSERT_TRUE(s.handedOver);
  EXPECT_TRUE(s.handedOver->program);
  EXPECT_EQ(s.handedOver->batch,
            std::string(kHeader) + "D:\\OSUTILS\\PRINT.CMD /X A.TXT B.TXT\r\nECHO.\r\nPAUSE\r\n\x1A");
  EXPECT_EQ(s.handedOver->echoLine, "C>D:\\OSUTILS\\PRINT.CMD /X A.TXT B.TXT");
}

TEST(RunProgram, WithoutParametersThePathStandsAlone) {
  TFakeLaunch s;
  s.programAnswer = "D:\\SAFE\\RUN.EXE;KEY";
  s.parameterAnswers = {{toolkit::cmOK, ""}};
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  // The batch needs the password to open the file; the screen shows none.
  EXPECT_EQ(s.handedOver->batch, std::string(kHeader) + "D:\\SAFE\\RUN.EXE;KEY\r\nECHO.\r\nPAUSE\r\n\x1A");
  EXPECT_EQ(s.handedOver->echoLine, "C>D:\\SAFE\\RUN.EXE;********");
}

TEST(RunProgram, TheLastParameterDialogsDirectoryIsTheStartDirectory) {
  TFakeLaunch s;
  // The third and later reads of the current directory give E:\DATA, as if the user had changed
  // directory meanwhile. The file question still gets C:\MENU, while the batch and the echo line
  // use E:.
  s.currentDirs = {"C:\\MENU", "C:\\MENU", "E:\\DATA"};
  s.programAnswer = "C:\\ED.EXE";
  s.parameterAnswers = {{command::cmProgramFile, ""}, {toolkit::cmOK, "X.TXT;PW"}};
  s.fileAnswers = {"X.TXT;PW"};
  EXPECT_EQ(command::RunProgram(s), TLaunchResult::HandedOver);
  EXPECT_EQ(s.fileDirs, (std::vector<std::string>{"C:\\MENU"}));
  ASSERT_TRUE(s.handedOver);
  // Only the beginning is compared, since kHeader names C: and does not fit here.
  EXPECT_TRUE(s.handedOver->batch.starts_with("REM Auxiliary .BAT file created by ZELK2\r\nSET OLDDSK=E:\r\n"
                                              "SET OLDCD=E:\\DATA\r\n"))
      << s.handedOver->batch;
  EXPECT_EQ(s.handedOver->echoLine, "E>C:\\ED.EXE X.TXT;********");
}

// Each row cancels at a different point of the flow; the result must be Cancelled and HandOver
// must not have been called, even when a file was already appended to the line.
TEST(RunProgram, CancelAnywhereStartsNothing) {
  struct TCase {
    const char* what;
    std::optional<std::string> program;
    std::deque<TFakeLaunch::TParameterAnswer> parameters;
    std::deque<std::optional<std::string>> files;
  };
  const TCase cases[] = {
      {"program question", std::nullopt, {}, {}},
      {"parameter dialog", "C:\\ED.EXE", {{toolkit::cmCancel, ""}}, {}},
      {"after a file", "C:\\ED.EXE", {{command::cmProgramFile, "/X"}, {toolkit::cmCancel, ""}}, {"A.TXT"}},
      // Cancel in the file question ends the whole launch.
      {"file question", "C:\\ED.EXE", {{command::cmProgramFile, "/X"}, {toolkit::cmOK, "/X"}}, {std::nullopt}},
  };
  for (const TCase& c : cases) {
    // Every row gets a fresh fake, because the answers are used up as they are taken. In the last
    // row an OK is still waiting, so a flow that went back to the parameter dialog would launch
    // and fail the check.
    TFakeLaunch s;
    s.programAnswer = c.program;
    s.parameterAnswers = c.parameters;
    s.fileAnswers = c.files;
    EXPECT_EQ(command::RunProgram(s), TLaunchResult::Cancelled) << c.what;
    EXPECT_FALSE(s.handedOver) << c.what;
  }
}

}  // namespace
