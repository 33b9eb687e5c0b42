// The batch language run on an in-memory machine: each case sets up batch
// files, runs one and compares what the console shows, the error level and
// the files left behind.
#include <gtest/gtest.h>

#include <map>

#include "FakeHost.h"
#include "mdos-tmp/CommandProcessor.h"

namespace tmp {
namespace {

using test::TFakeHost;

// CR LF shown as "|" so that expected outputs stay on one line.
std::string Flat(std::string s) {
  // A CR or LF on its own is copied unchanged, so a broken line ending still shows up in a
  // comparison. "a\r\nb" becomes "a|b", while "a\nb" keeps its LF.
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The length test comes before s[i + 1] is read, so a CR as the last character falls through
    // to the plain copy.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      r += '|';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Programs on C:\BIN: RC exits with its first argument; ARGS lists its
// arguments (a "*" marks one passed as a host path); UPCASE copies its input
// in upper case; STOPME stands for a program the user stops with Ctrl+C.
void AddPrograms(TFakeHost& h) {
  h.AddDir("C:\\BIN");
  // Without an argument the exit code is 0. std::stoi throws on text that is not a number, so
  // cases must give RC a decimal argument. The value is returned unmasked: RC 300 hands back 300,
  // and the cut to one byte has to happen outside this program.
  h.AddProgram("C:\\BIN\\RC.EXE", [](TFakeHost&, const TRunRequest& r, std::string&) {
    return r.args.empty() ? 0 : std::stoi(r.args[0].text);
  });
  // The output starts with "args:" and puts one blank before each argument, so "ARGS one" gives
  // "args: one". Quotes are gone by the time the arguments arrive, which makes a quoted pair of
  // words look like two arguments here.
  h.AddProgram("C:\\BIN\\ARGS.EXE", [](TFakeHost&, const TRunRequest& r, std::string& out) {
    out = "args:";
    for (const auto& a : r.args) out += " " + a.text + (a.dosPath ? "*" : "");
    out += "\r\n";
    return 0;
  });
  // The whole input is read before any output is returned. That lets a case read and append to the
  // same file: A.TXT holding "args: one" ends up with that line followed by "ARGS: ONE". With no
  // input path the program writes nothing.
  h.AddProgram("C:\\BIN\\UPCASE.EXE", [](TFakeHost& host, const TRunRequest& r, std::string& out) {
    std::string in;
    if (!r.stdinPath.empty()) host.ReadFile(r.stdinPath, in);
    out = UpperText(in);
    return 0;
  });
  // One pending break is left on the host while the program runs, and the processor is expected to
  // notice it after the program returns. What follows depends on the keys of the case: 'y' ends
  // the batch, 'n' lets it go on with the next line.
  h.AddProgram("C:\\BIN\\STOPME.EXE", [](TFakeHost& host, const TRunRequest&, std::string&) {
    host.breaks = 1;
    return 130;
  });
}

// The fields are filled by position, so a row that needs expectFiles or keys must also write out
// the fields before them, with -1 for an error level that is not to be checked.
struct TRunCase {
  const char* name;
  std::map<std::string, std::string> files;
  const char* batch;        // started as mdos BATCH PARAMS
  const char* params;
  const char* console;      // expected console output, CR LF as "|"
  // A negative default is needed because 0 is a level that cases do check.
  int errorLevel = -1;      // -1: not checked
  // Contents are compared after Flat. A file that must not exist is expected as the host's text
  // for it, the word missing in angle brackets.
  std::map<std::string, std::string> expectFiles = {};
  // Key codes are handed out in order, one for each key the run asks for. They are ints so that
  // control codes such as 3 for Ctrl+C can stand beside letters.
  std::vector<int> keys = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages; without it a failing case would be shown as raw bytes.
void PrintTo(const TRunCase& c, std::ostream* os) { *os << c.name; }

class BatchRun : public ::testing::TestWithParam<TRunCase> {};

// Builds a new machine and processor for each row, so files, keys, variables and the error level
// cannot leak from one case into the next. The host is declared before the processor because the
// processor works on that same object.
TEST_P(BatchRun, Runs) {
  const TRunCase& c = GetParam();
  TFakeHost host;
  AddPrograms(host);
  // The directory exists in all cases. Some rows redirect into it, change to it or test WORK\NUL
  // without placing a file there themselves.
  host.AddDir("C:\\WORK");
  for (const auto& [path, text] : c.files) host.AddFile(path, text);
  for (int k : c.keys) host.keys.push_back(k);
  TCommandProcessor tmp(host);
  // The helper programs are found through this path. It is also the first variable in the
  // environment, which is why the SET and PATH cases expect PATH=C:\BIN in their output.
  tmp.Env().Set("PATH", "C:\\BIN");
  tmp.RunBatch(c.batch, c.params);
  EXPECT_EQ(Flat(host.console), c.console);
  // The level is read after the batch has ended, so it is the one left by the last command that
  // set it: in the ERRORLEVEL case RC 3 is followed by ECHO and IF lines, and 3 must remain.
  if (c.errorLevel >= 0) {
    EXPECT_EQ(tmp.ErrorLevel(), c.errorLevel);
  }
  for (const auto& [path, text] : c.expectFiles) EXPECT_EQ(Flat(host.FileText(path)), text) << path;
}

// In the first row the words are LOOP, a, b, c. Each SHIFT moves them down by one, so after three
// rounds %1 is empty, the IF jumps to the end and %0 is c, giving "done c". ERRORLEVEL n holds
// when the level is at least n: with level 3 the tests for 3, 2 and 0 succeed and the one for 4
// fails. In the Ctrl+Z row the string literal is split after \x1A, because the E of ECHO would
// otherwise be read as a further hex digit.
const TRunCase kCases[] = {
    {"GotoLoopWithShift",
     {{"LOOP.BAT", "@ECHO OFF\r\n:again\r\nIF \"%1\"==\"\" GOTO end\r\nECHO item %1\r\nSHIFT\r\nGOTO AGAIN\r\n"
                   ":END\r\nECHO done %0\r\n"}},
     "LOOP", "a b c", "item a|item b|item c|done c|"},
    {"GotoSkipsForward",
     {{"G.BAT", "@ECHO OFF\r\nGOTO skip\r\nECHO not shown\r\n:skip\r\nECHO shown\r\n"}},
     "G", "", "shown|"},
    {"GotoMissingLabelEndsTheBatch",
     {{"G.BAT", "@ECHO OFF\r\nGOTO nowhere\r\nECHO not shown\r\n"}},
     "G", "", "Label not found|"},
    {"ErrorLevelMeansAtLeast",
     {{"E.BAT", "@ECHO OFF\r\nRC 3\r\nIF ERRORLEVEL 4 ECHO four\r\nIF ERRORLEVEL 3 ECHO three\r\n"
                "IF ERRORLEVEL 2 ECHO two\r\nIF NOT ERRORLEVEL 4 ECHO below four\r\n"
                "IF NOT ERRORLEVEL 3 ECHO below three\r\nIF ERRORLEVEL 0 ECHO zero\r\n"}},
     "E", "", "three|two|below four|zero|", 3},
    {"ErrorLevelZeroAfterSuccess",
     {{"E.BAT", "@ECHO OFF\r\nRC 7\r\nRC 0\r\nIF ERRORLEVEL 1 ECHO wrong\r\nIF NOT ERRORLEVEL 1 ECHO ok\r\n"}},
     "E", "", "ok|", 0},
    {"CallReturnsToTheCaller",
     {{"A.BAT", "@ECHO OFF\r\nECHO a1 %1\r\nCALL B.BAT x y\r\nECHO a2 %1\r\n"},
      {"B.BAT", "ECHO b %0 %1 %2\r\n"}},
     "A", "p", "a1 p|b B.BAT x y|a2 p|"},
    {"NestedCallsAndErrorLevelFromTheCallee",
     {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nIF ERRORLEVEL 5 ECHO a saw %1\r\n"},
      {"B.BAT", "CALL C\r\nECHO b\r\n"},
      {"C.BAT", "RC 5\r\nECHO c\r\n"}},
     "A", "five", "c|b|a saw five|", 5},
    {"BatchWithoutCallEndsTheCaller",
     {{"A.BAT", "@ECHO OFF\r\nECHO a1\r\nB one\r\nECHO a2\r\n"}, {"B.BAT", "ECHO b %1\r\n"}},
     "A", "", "a1|b one|"},
    {"BatchWithoutCallInsideACallReturnsToTheOuterCaller",
     {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nECHO a back\r\n"},
      {"B.BAT", "C\r\nECHO b after\r\n"},
      {"C.BAT", "ECHO c\r\n"}},
     "A", "", "c|a back|"},
    {"EchoOnShowsPromptAndLine",
     {{"S.BAT", "ECHO hi\r\n@ECHO quiet\r\nECHO OFF\r\nECHO hidden line\r\nECHO.\r\nECHO\r\n"}},
     "S", "", "|C>ECHO hi|hi|quiet||C>ECHO OFF|hidden line||ECHO is off|"},
    {"EchoStateCarriesIntoACall",
     {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nECHO\r\n"}, {"B.BAT", "ECHO\r\nECHO ON\r\n"}},
     "A", "", "ECHO is off||C>ECHO|ECHO is on|"},
    {"CommentsAndLabelsAreSilent",
     {{"R.BAT", "REM remark > NOFILE.TXT\r\n; a comment\r\n:label\r\n@ECHO OFF\r\nrem quiet\r\nECHO end\r\n"}},
     "R", "", "|C>REM remark > NOFILE.TXT|end|", -1, {{"NOFILE.TXT", "<missing>"}}},
    {"PercentExpansion",
     {{"P.BAT", "@ECHO OFF\r\nSET GREETING=Hello\r\nECHO %GREETING%, %1! [%2] 50%% %0\r\nSET GREETING=\r\n"
                "ECHO [%GREETING%]\r\n"}},
     "P", "World", "Hello, World! [] 50% P|[]|"},
    {"SetShowsSetsAndClears",
     {{"S.BAT", "@ECHO OFF\r\nSET A=1\r\nset b=two words\r\nSET\r\nSET A=\r\nSET\r\nSET NOEQUALS\r\n"}},
     "S", "", "PATH=C:\\BIN|A=1|B=two words|PATH=C:\\BIN|B=two words|Syntax error|"},
    {"PathShowsSetsAndClears",
     {{"P.BAT", "@ECHO OFF\r\nPATH\r\nPATH c:\\x;d:\\y\r\nPATH\r\nPATH ;\r\nPATH\r\n"}},
     "P", "", "PATH=C:\\BIN|PATH=C:\\X;D:\\Y|No Path|"},
    {"RedirectionCreatesAndAppends",
     {{"R.BAT", "@ECHO OFF\r\nECHO first > OUT.TXT\r\nECHO second>>OUT.TXT\r\nECHO gone > NUL\r\nTYPE OUT.TXT\r\n"}},
     "R", "", "first|second|", -1, {{"OUT.TXT", "first|second|"}}},
    {"RedirectedProgramOutputAndInput",
     {{"R.BAT", "@ECHO OFF\r\nARGS one > WORK\\A.TXT\r\nUPCASE < WORK\\A.TXT >> WORK\\A.TXT\r\n"},
      {"WORK\\KEEP.TXT", "k"}},
     "R", "", "", -1, {{"C:\\WORK\\A.TXT", "args: one|ARGS: ONE|"}}},
    {"PipeRunsThroughATemporaryFile",
     {{"P.BAT", "@ECHO OFF\r\nECHO piped text | UPCASE\r\nARGS x | UPCASE | UPCASE\r\n"}},
     "P", "", "PIPED TEXT|ARGS: X|", -1, {{"C:\\PIPE1.$$$", "<missing>"}, {"C:\\PIPE2.$$$", "<missing>"}}},
    {"IfStringsExistAndSyntax",
     {{"I.BAT", "@ECHO OFF\r\nIF %1==yes ECHO said yes\r\nIF NOT \"%1\"==\"no\" ECHO not no\r\n"
                "IF EXIST I.BAT ECHO exists\r\nIF EXIST *.BAT ECHO wild\r\nIF NOT EXIST MISSING.TXT ECHO missing\r\n"
                "IF EXIST WORK\\NUL ECHO dir\r\nIF EXIST WORK ECHO dir is no file\r\nIF %2==x ECHO never\r\n"
                "IF ERRORLEVEL x ECHO never\r\n"}},
     "I", "yes", "said yes|not no|exists|wild|missing|dir|Syntax error|Syntax error|"},
    {"CtrlZEndsTheText",
     {{"AUX1.BAT", "@ECHO OFF\r\nECHO before\r\n\x1A" "ECHO after\r\n"}},
     "AUX1", "", "before|"},
    {"ExitEndsEveryBatch",
     {{"A.BAT", "@ECHO OFF\r\nCALL B\r\nECHO a\r\n"}, {"B.BAT", "ECHO b\r\nEXIT\r\nECHO b2\r\n"}},
     "A", "", "b|"},
    {"CtrlCDuringAProgramAsksAndStops",
     {{"C.BAT", "@ECHO OFF\r\nECHO one\r\nSTOPME\r\nECHO two\r\n"}},
     "C", "", "one||Terminate batch job (Y/N)? Y|", -1, {}, {'y'}},
    {"CtrlCAnsweredNoGoesOn",
     {{"C.BAT", "@ECHO OFF\r\nECHO one\r\nSTOPME\r\nECHO two\r\n"}},
     "C", "", "one||Terminate batch job (Y/N)? N|two|", -1, {}, {'x', 'n'}},
    {"PauseWaitsForAKeyAndCtrlCThere",
     {{"P.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO one\r\nPAUSE\r\nECHO two\r\n"}},
     "P", "", "Press any key to continue . . .|one|Press any key to continue . . .||Terminate batch job (Y/N)? Y|",
     -1, {}, {' ', 3, 'y'}},
    {"CtrlCInsideAForAsksAndStops",
     {{"F.BAT", "@ECHO OFF\r\nFOR %%F IN (1 2 3) DO STOPME\r\nECHO not reached\r\n"}},
     "F", "", "^C||Terminate batch job (Y/N)? Y|", -1, {}, {'y'}},
    {"ForRunsACommandPerItem",
     {{"F.BAT", "@ECHO OFF\r\nFOR %%F IN (x y) DO ECHO item %%F\r\nFOR %%T IN (WORK\\*.TXT) DO TYPE %%T\r\n"},
      {"WORK\\A.TXT", "aa\r\n"}, {"WORK\\B.TXT", "bb\r\n"}},
     "F", "", "item x|item y|aa|bb|"},
    {"UnknownCommand",
     {{"U.BAT", "@ECHO OFF\r\nNOSUCH arg\r\nECHO still running\r\n"}},
     "U", "", "Bad command or file name|still running|"},
    {"DriveAndDirectoryChanges",
     {{"D.BAT", "@ECHO OFF\r\nCD WORK\r\nCD\r\nD:\r\nCD\r\nCD C:\r\nC:\r\nCD ..\r\nCD\r\nCD NOWHERE\r\nQ:\r\n"}},
     "D", "", "C:\\WORK|D:\\|C:\\WORK|C:\\|Invalid directory|Invalid drive specification|"},
};

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Cases, BatchRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TRunCase>& p) { return std::string(p.param.name); });

// ---- finding external commands ------------------------------------------------

TEST(ExternalCommands, BatchBeforeProgramCurrentDirectoryBeforePath) {
  TFakeHost host;
  AddPrograms(host);
  host.AddProgram("C:\\BIN\\TOOL.EXE", [](TFakeHost&, const TRunRequest&, std::string& out) {
    out = "bin exe\r\n";
    return 0;
  });
  // The leading @ keeps the prompt and the line itself off the console, so the output is just the
  // echoed text.
  host.AddFile("C:\\BIN\\TOOL.BAT", "@ECHO bin bat\r\n");
  host.AddDir("C:\\HERE");
  host.AddProgram("C:\\HERE\\TOOL.COM", [](TFakeHost&, const TRunRequest&, std::string& out) {
    out = "here com\r\n";
    return 0;
  });
  TCommandProcessor tmp(host);
  tmp.Env().Set("PATH", "C:\\BIN");
  // The rows share one processor and depend on their order. TOOL first finds nothing in the root
  // and goes to C:\BIN; after CD HERE the same word finds TOOL.COM in the current directory.
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"TOOL", "bin bat|"},        // .BAT first in its directory
      {"TOOL.EXE", "bin exe|"},    // an extension chooses
      {"CD HERE", ""},
      {"TOOL", "here com|"},       // the current directory first
      {"tool.bat", "bin bat|"},
      {"C:\\BIN\\TOOL.EXE", "bin exe|"},
      {"TOOL.TXT", "Bad command or file name|"},
  };
  for (const Case& c : cases) {
    // The host keeps adding to its console text, so it is emptied to compare the output of this
    // line alone.
    host.console.clear();
    tmp.RunLine(c.line);
    EXPECT_EQ(Flat(host.console), c.output) << c.line;
  }
}

TEST(ExternalCommands, LimitedProgramsStartOnlyFromTheNamedDirectories) {
  TFakeHost host;
  AddPrograms(host);
  host.AddProgram("C:\\OSUTILS\\TOOL.EXE", [](TFakeHost&, const TRunRequest&, std::string& out) {
    out = "tool\r\n";
    return 0;
  });
  host.AddFile("C:\\HERE\\GO.BAT", "@ECHO batch\r\n");
  TCommandProcessor tmp(host);
  tmp.Env().Set("PATH", "C:\\BIN;C:\\OSUTILS");
  // The directory is given in lower case and with a closing backslash, and must still match
  // C:\OSUTILS\TOOL.EXE, whether it was found through PATH or typed in full.
  tmp.LimitPrograms({"c:\\osutils\\"});
  struct Case {
    const char* line;
    const char* output;
    // The refusal sets level 5. The batch row after it expects 5 as well, because its ECHO leaves
    // the level as it was.
    int level;
  } cases[] = {
      {"TOOL", "tool|", 0},
      {"C:\\OSUTILS\\TOOL.EXE", "tool|", 0},
      {"RC 42", "Access denied - RC.EXE|", 5},  // C:\BIN is not named
      {"C:\\HERE\\GO", "batch|", 5},          // batch files run from anywhere
  };
  for (const Case& c : cases) {
    host.console.clear();
    tmp.RunLine(c.line);
    EXPECT_EQ(Flat(host.console), c.output) << c.line;
    EXPECT_EQ(tmp.ErrorLevel(), c.level) << c.line;
  }
  // The two runs are the two TOOL lines. The refused RC must be stopped before the host is asked
  // to run it, and GO.BAT starts no program.
  EXPECT_EQ(host.runs.size(), 2u);
}

TEST(ExternalCommands, ArgumentsThatNameDosFilesAreMarkedAndTheEnvironmentGoesAlong) {
  TFakeHost host;
  AddPrograms(host);
  host.AddFile("C:\\LETTER.TXT", "x");
  host.AddDir("C:\\DOCS");
  TCommandProcessor tmp(host);
  tmp.Env().Set("PATH", "C:\\BIN");
  tmp.Env().Set("USERNAME", "ANNA");
  // NEW.TXT does not exist and has no drive or directory, so it stays unmarked. D:NOTE and
  // DOCS\X.TXT are marked for their form although neither exists; LETTER.TXT and DOCS are marked
  // because they do.
  tmp.RunLine("ARGS LETTER.TXT NEW.TXT D:NOTE DOCS\\X.TXT DOCS /B -v \"two words\"");
  EXPECT_EQ(Flat(host.console), "args: LETTER.TXT* NEW.TXT D:NOTE* DOCS\\X.TXT* DOCS* /B -v two words|");
  // A fatal check, since the lines below index the first entry of runs and runEnvs.
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].program, "C:\\BIN\\ARGS.EXE");
  bool sawUser = false;
  for (const auto& [k, v] : host.runEnvs[0]) sawUser = sawUser || (k == "USERNAME" && v == "ANNA");
  EXPECT_TRUE(sawUser);
}

// The rows run in order on one processor: RC 42 sets the level, and ECHO and DIR must leave it at
// 42. RC 300 gives 300 - 256 = 44, the low byte of the exit code.
TEST(ExternalCommands, ErrorLevelIsTheExitCodeAndBuiltInsKeepIt) {
  TFakeHost host;
  AddPrograms(host);
  TCommandProcessor tmp(host);
  tmp.Env().Set("PATH", "C:\\BIN");
  struct Case {
    const char* line;
    int level;
  } cases[] = {{"RC 42", 42}, {"ECHO x", 42}, {"DIR", 42}, {"RC 300", 300 & 0xFF}, {"RC 0", 0}};
  for (const Case& c : cases) {
    tmp.RunLine(c.line);
    EXPECT_EQ(tmp.ErrorLevel(), c.level) << c.line;
  }
}

// The deep line must fail with one message and not end the batch, so the line after it, with two
// nested IFs, still runs and prints "shallow".
TEST(ExternalCommands, DeeplyNestedCommandsAreRefusedNotOverflowed) {
  TFakeHost host;
  std::string line;
  // 200 times 8 characters makes 1600, short enough to pass the line limit uncut, so it is the
  // nesting that gets refused.
  for (int i = 0; i < 200; ++i) line += "IF 1==1 ";
  host.AddFile("C:\\DEEP.BAT", "@ECHO OFF\r\n" + line + "ECHO never\r\nIF 1==1 IF 2==2 ECHO shallow\r\n");
  TCommandProcessor tmp(host);
  tmp.RunBatch("DEEP", "");
  EXPECT_EQ(Flat(host.console), "Syntax error|shallow|");
}

// N starts undefined, so the first round sets V, the next Vx, then Vxx. The growing suffix gives
// each round a new name; a fixed name would only replace its value and never fill the room.
TEST(ExternalCommands, EnvironmentStaysBounded) {
  TFakeHost host;
  // Each round adds a variable of 2000 characters: the environment runs out
  // of room and SET says so. The loop never ends by itself: Ctrl+C after
  // 200 lines, answered Y.
  host.AddFile("C:\\GROW.BAT", "@ECHO OFF\r\n:LOOP\r\nSET V%N%=%BIG%\r\nSET N=%N%x\r\nGOTO LOOP\r\n");
  host.breakAfterLines = 200;
  host.keys = {'y'};
  TCommandProcessor tmp(host);
  // Set directly on the environment rather than through a SET line, so it is in place before the
  // batch starts.
  tmp.Env().Set("BIG", std::string(2000, 'b'));
  tmp.RunBatch("GROW", "");
  // The message is searched for instead of comparing the whole console, because how often it
  // appears depends on the size limit.
  EXPECT_NE(host.console.find("Out of environment space"), std::string::npos);
  EXPECT_NE(host.console.find("Terminate batch job (Y/N)? Y"), std::string::npos);
  // The room is counted beyond the 2000-character variable it started with.
  EXPECT_LE(tmp.Env().Size(), TEnvironment::kMaxSize + 2010);
  EXPECT_GE(tmp.Env().Size(), TEnvironment::kMaxSize - 100);  // it filled the room
  // Clearing still works when the room is full.
  tmp.RunLine("SET BIG=");
  EXPECT_FALSE(tmp.Env().Has("BIG"));
}

TEST(ExternalCommands, CallTooDeepIsRefused) {
  TFakeHost host;
  // The batch has no condition that would end it, so the nesting limit is what stops the
  // recursion; that RunBatch returns at all is part of the check.
  host.AddFile("C:\\SELF.BAT", "@CALL SELF\r\n");
  TCommandProcessor tmp(host);
  tmp.RunBatch("SELF", "");
  EXPECT_NE(host.console.find("Batch files nested too deeply"), std::string::npos);
}

// ---- the prompt ---------------------------------------------------------------

TEST(Interactive, ReadsLinesUntilExitAndRestoresEchoAfterABatch) {
  TFakeHost host;
  host.AddFile("C:\\Q.BAT", "@ECHO OFF\r\nECHO in batch\r\n");
  TCommandProcessor tmp(host);
  // Typed lines are taken from the front. The number after EXIT becomes the result of Interactive.
  host.lines = {"Q", "ECHO", "EXIT 3", "ECHO never"};
  EXPECT_EQ(tmp.Interactive(), 3);
  EXPECT_EQ(Flat(host.console), "C>Q|in batch||C>ECHO|ECHO is on||C>EXIT 3|");
  // The line after EXIT is still waiting, which shows that the loop stopped reading at once.
  EXPECT_EQ(host.lines.size(), 1u);
}

// When no line is left, the prompt has already been written once more, so the expected text closes
// with D:\> and a line end, and the result is 0. The first prompt is the default C>; PROMPT takes
// effect from the next one.
TEST(Interactive, EndOfInputEndsThePromptLoop) {
  TFakeHost host;
  TCommandProcessor tmp(host);
  host.lines = {"PROMPT $P$G", "D:"};
  EXPECT_EQ(tmp.Interactive(), 0);
  EXPECT_EQ(Flat(host.console), "C>PROMPT $P$G||C:\\>D:||D:\\>|");
}

}  // namespace
}  // namespace tmp
