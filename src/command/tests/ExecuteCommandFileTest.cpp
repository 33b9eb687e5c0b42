/*
 * Runs the start of a chosen command file against canned files and dialog answers, up to the
 * handover or a cancel. The file is read and scanned for the start line of a section: with a
 * section, RunInstructions collects the values; without one, a use of %1 opens the one-line
 * parameter dialog; otherwise the file goes straight to HandOver. What is handed over is a start
 * record, from which CommandFileBatch makes the text of the auxiliary batch file. The %1 rule and
 * the section scan are also tested on their own.
 */
#include "command/ExecuteCommandFile.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using command::TCommandFileStart;
using command::TExecuteResult;

// Keeps a trace of what was called, so a test can see which way a start took. Files are found by
// their full path in exactly the spelling of the key.
class FakeServices : public command::TExecuteServices {
 public:
  std::map<std::string, std::vector<std::string>> files;
  std::string currentDir = "C:\\MENU";
  std::optional<std::string> parameterLine;  // nullopt: Cancel
  bool instructionsAnswer = true;
  std::vector<std::string> dirChanges;
  int parameterDialogs = 0;
  // Empty until RunInstructions is called, so it also tells that no section was run.
  std::optional<std::size_t> instructionsFrom;
  std::optional<TCommandFileStart> handedOver;

  std::string GetEnv(std::string_view) override { return {}; }
  machine::PathStr CurrentDir() override { return currentDir; }
  bool ChangeDir(std::string_view dir) override {
    dirChanges.emplace_back(dir);
    currentDir = dir;
    return true;
  }
  bool ReadLines(std::string_view path, std::vector<std::string>& lines) override {
    auto it = files.find(std::string(path));
    if (it == files.end()) return false;
    lines = it->second;
    return true;
  }
  // Does not interpret the lines: it notes the start index and adds one fixed value on success. A
  // "-CD" in a test file therefore changes no directory here.
  bool RunInstructions(const std::vector<std::string>&, std::size_t first, TCommandFileStart& start) override {
    instructionsFrom = first;
    if (instructionsAnswer) start.run.parameterValues.push_back("ANSWER");
    return instructionsAnswer;
  }
  bool ParameterLineDialog(machine::LineStr& line, std::string_view, std::string_view) override {
    ++parameterDialogs;
    if (!parameterLine) return false;
    line = *parameterLine;
    return true;
  }
  void HandOver(const TCommandFileStart& start) override { handedOver = start; }
};

command::TCommandFileChoice Choice(std::string_view name) {
  command::TCommandFileChoice c;
  c.selectedName = name;
  c.commandDir = "C:\\ZELK";
  return c;
}

// The time is passed in as text, so the expected batch file can be compared character by
// character.
constexpr std::string_view kStamp = "Fr May  3. 96  2:05pm";

TEST(ExecuteCommandFile, FileWithoutSectionOrPercentOneIsStartedAsItIs) {
  FakeServices s;
  s.files["C:\\ZELK\\WORD.BAT"] = {"@ECHO OFF", "REM Text editor", "WP", "ECHO done"};
  EXPECT_EQ(command::ExecuteCommandFile(Choice("WORD"), s), TExecuteResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(s.parameterDialogs, 0);
  EXPECT_FALSE(s.instructionsFrom);
  EXPECT_EQ(s.handedOver->echoLine.view(), "C>WORD ");
  // OLDDSK and OLDCD are the drive and the full path of the directory at the start, C:\MENU. Lines
  // end in CR LF, and the file closes with 0x1A, the DOS end-of-file mark, with no line end behind
  // it.
  EXPECT_EQ(command::CommandFileBatch(s.handedOver->run, kStamp),
            "REM Auxiliary .BAT file created by ZELK2\r\n"
            "SET OLDDSK=C:\r\n"
            "SET OLDCD=C:\\MENU\r\n"
            "SET DATIM=Fr May  3. 96  2:05pm\r\n"
            "CALL C:\\ZELK\\WORD.BAT\r\n"
            "ECHO.\r\n"
            "PAUSE\r\n"
            "\x1A");
}

TEST(ExecuteCommandFile, NothingSelectedOrExcludedStartsNothing) {
  FakeServices s;
  // The file exists under that name, so a start made by mistake would find something to read.
  s.files["C:\\ZELK\\*NONE SELECTED*.BAT"] = {"REM x"};
  EXPECT_EQ(command::ExecuteCommandFile(command::TCommandFileChoice{}, s), TExecuteResult::NothingSelected);
  auto excluded = Choice("WORD");
  // The name alone would be enough for a start; the flag overrules it.
  excluded.excluded = true;
  EXPECT_EQ(command::ExecuteCommandFile(excluded, s), TExecuteResult::NothingSelected);
  EXPECT_FALSE(s.handedOver);
}

TEST(ExecuteCommandFile, UnreadableFileIsStillCalledWithPause) {
  FakeServices s;
  // A file that cannot be read counts as one without a section and without %1: no dialog opens,
  // and the call is still handed over with the path built from directory, name and ".BAT".
  EXPECT_EQ(command::ExecuteCommandFile(Choice("GONE"), s), TExecuteResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(s.handedOver->run.commandFilePath.view(), "C:\\ZELK\\GONE.BAT");
  EXPECT_TRUE(s.handedOver->run.parameterValues.empty());
  EXPECT_FALSE(s.handedOver->run.hasInstructions);
  EXPECT_FALSE(s.handedOver->run.fallback);
}

TEST(ExecuteCommandFile, PercentOneRule) {
  struct Case {
    std::string_view line;
    bool uses;
  };
  // Lines that only show or hold text do not count, whatever their case or leading blanks. "%10"
  // counts because DOS has parameters of one digit and reads it as %1 followed by "0".
  const Case cases[] = {
      {"WP %1", true},
      {"@ECHO %1", true},      // @ECHO is not ECHO
      {"ECHO %1", false},
      {"echo Editing %1", false},
      {"  REM uses %1", false},
      {"rem %1", false},
      {";%1", false},
      {"REMARK %1", true},     // REM must be followed by a blank
      {"COPY %2 %3", false},
      {"IF \"%1\"==\"\" GOTO X", true},
      {"%10", true},
  };
  for (const Case& c : cases) EXPECT_EQ(command::LineUsesPercentOne(c.line), c.uses) << c.line;
}

TEST(ExecuteCommandFile, SectionScan) {
  auto env = [](std::string_view) { return std::string(); };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool hasSection, usesPercentOne;
    std::size_t first;
  };
  // The last number is the index of the line behind the start line: BEGINPARAMS at index 1 gives
  // 2. A section found later cancels a %1 seen before it. A start line at the very end has no
  // instructions behind it and does not count as a section, so there the %1 stays valid.
  const Case cases[] = {
      {"plain", {"@ECHO OFF", "WP"}, false, false, 0},
      {"percent one", {"@ECHO OFF", "WP %1"}, false, true, 0},
      {"section", {"REM Editor", "REM BEGINPARAMS", "REM $Name", "REM ENDPARAMS", "WP %1"}, true, false, 2},
      {"section in lower case", {"; beginparams", "; $Name", "; endparams"}, true, false, 1},
      {"percent one before the section", {"WP %1", "REM BEGINPARAMS", "REM $x", "REM ENDPARAMS"}, true, false, 2},
      {"start line is the last line", {"WP %1", "REM BEGINPARAMS"}, false, true, 0},
      {"BEGINPARAMS not as a comment", {"ECHO BEGINPARAMS", "WP %1"}, false, true, 0},
      {"BEGINPARAMS with more text", {"REM BEGINPARAMS now", "REM $x", "WP %1"}, false, true, 0},
  };
  for (const Case& c : cases) {
    auto scan = command::ScanToStartLine(c.lines, env);
    EXPECT_EQ(scan.hasSection, c.hasSection) << c.what;
    EXPECT_EQ(scan.usesPercentOne, c.usesPercentOne) << c.what;
    // Without a section the index has no meaning, and the 0 in the table is a filler.
    if (c.hasSection) {
      EXPECT_EQ(scan.firstInstruction, c.first) << c.what;
    }
  }
}

TEST(ExecuteCommandFile, FallbackParameterLine) {
  FakeServices s;
  s.files["C:\\ZELK\\VIEW.BAT"] = {"@ECHO OFF", "LIST %1"};
  s.parameterLine = "  README.TXT /P  ";
  EXPECT_EQ(command::ExecuteCommandFile(Choice("VIEW"), s), TExecuteResult::HandedOver);
  ASSERT_TRUE(s.handedOver);
  EXPECT_EQ(s.parameterDialogs, 1);
  const auto& run = s.handedOver->run;
  ASSERT_EQ(run.parameterValues.size(), 1u);
  // The line loses its outer blanks and becomes a single value: it is not split at the blank
  // before "/P".
  EXPECT_EQ(run.parameterValues[0].view(), "README.TXT /P");
  EXPECT_TRUE(run.hasInstructions);
  EXPECT_TRUE(run.fallback);
  EXPECT_EQ(s.handedOver->echoLine.view(), "C>VIEW README.TXT /P ");

  // An empty line adds nothing: no parameter, but still the pause lines.
  FakeServices e;
  // The dialog was still shown and confirmed, so fallback is set although no value came of it;
  // hasInstructions stays false.
  e.files = s.files;
  e.parameterLine = "   ";
  command::ExecuteCommandFile(Choice("VIEW"), e);
  ASSERT_TRUE(e.handedOver);
  EXPECT_TRUE(e.handedOver->run.parameterValues.empty());
  EXPECT_FALSE(e.handedOver->run.hasInstructions);
  EXPECT_TRUE(e.handedOver->run.fallback);
  EXPECT_EQ(e.handedOver->echoLine.view(), "C>VIEW ");
}

TEST(ExecuteCommandFile, CancelRestoresTheStartDirectory) {
  FakeServices s;
  s.files["C:\\ZELK\\VIEW.BAT"] = {"LIST %1"};
  s.files["C:\\ZELK\\ASK.BAT"] = {"REM BEGINPARAMS", "REM -CD C:\\X", "REM ENDPARAMS", "WP %1"};
  s.parameterLine.reset();
  EXPECT_EQ(command::ExecuteCommandFile(Choice("VIEW"), s), TExecuteResult::Cancelled);
  // The start directory is set again even if nothing had changed it. FakeServices runs no "-CD",
  // so this one entry can only be the restoring call.
  EXPECT_EQ(s.dirChanges, (std::vector<std::string>{"C:\\MENU"}));

  // Both cancels share one object, so the record must be emptied to show the second restoring call
  // alone.
  s.dirChanges.clear();
  s.instructionsAnswer = false;
  EXPECT_EQ(command::ExecuteCommandFile(Choice("ASK"), s), TExecuteResult::Cancelled);
  EXPECT_EQ(s.dirChanges, (std::vector<std::string>{"C:\\MENU"}));
  EXPECT_FALSE(s.handedOver);
}

TEST(ExecuteCommandFile, SectionNeverGetsTheFallback) {
  FakeServices s;
  // The %1 stands behind the section, which is there to supply it, so the parameter dialog must
  // stay closed.
  s.files["C:\\ZELK\\ASK.BAT"] = {"@ECHO OFF", "REM BEGINPARAMS", "REM $Name", "REM ENDPARAMS", "WP %1"};
  EXPECT_EQ(command::ExecuteCommandFile(Choice("ASK"), s), TExecuteResult::HandedOver);
  EXPECT_EQ(s.parameterDialogs, 0);
  EXPECT_EQ(s.instructionsFrom, 2u);
  ASSERT_TRUE(s.handedOver);
  EXPECT_TRUE(s.handedOver->run.hasInstructions);
  EXPECT_FALSE(s.handedOver->run.fallback);
  // The one value is the "ANSWER" added by RunInstructions.
  EXPECT_EQ(s.handedOver->run.parameterValues.size(), 1u);
}

}  // namespace
