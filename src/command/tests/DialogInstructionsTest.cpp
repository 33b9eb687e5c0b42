// The dialog-instruction interpreter against a scripted host: which
// questions it asks, in which form, what values, kept file names and echo
// line come out, cancelling, "-CD" and the limits of a section.

#include "command/DialogInstructions.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

using command::TCommandFileStart;
using command::TParameterContext;
using command::TParameterKind;

// One question as the host saw it.
struct TAsked {
  std::string what;  // "text:PROMPT", "yesno:QUESTION", "file:PATTERN|LABEL|TITLE|OPTIONS"
  // Copied when the question comes, because the interpreter goes on lengthening its line
  // afterwards.
  std::string echoLine;
  std::string currentDir;
};

// Plays the user and DOS for the interpreter. Parameter and file questions are recorded first and
// then answered from the front of one common queue, so a cancelled question shows up in the record
// too. Answers go back as they stand in the script: "TRUE" or "FALSE" for yes/no, and "\x1B" for a
// file dialog left without a name.
class TScriptHost : public command::TInstructionHost {
 public:
  std::deque<std::optional<std::string>> answers;  // nullopt: Cancel
  std::map<std::string, std::string> env;
  std::map<std::string, std::uint16_t> dirErrors;  // ChangeDir fails with this code
  std::string currentDir = "C:\\MENU";
  std::string workDirChoice = "E:\\CHOSEN";
  bool security = false;
  bool otherDirAnswer = true;
  std::vector<TAsked> asked;
  // Holds attempts, so a change that fails is listed as well.
  std::vector<std::string> dirChanges;
  std::vector<std::string> messages;
  int workDirDialogs = 0;

  std::string GetEnv(std::string_view name) override {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  }
  machine::PathStr CurrentDir() override { return currentDir; }
  // A failing change returns the code and leaves currentDir alone; 0 means success.
  std::uint16_t ChangeDir(std::string_view dir) override {
    dirChanges.emplace_back(dir);
    auto it = dirErrors.find(std::string(dir));
    if (it != dirErrors.end()) return it->second;
    currentDir = dir;
    return 0;
  }
  bool SecurityActive() override { return security; }
  // The prompt is recorded with the marks it still carries, such as "_" and "^", so the tests can
  // tell which marks the interpreter takes off and which it leaves to the dialog.
  bool AskParameter(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                    const TParameterContext& ctx) override {
    Record((kind == TParameterKind::Text ? "text:" : "yesno:") + std::string(prompt), ctx);
    return Answer(value);
  }
  // The record puts the label before the title, unlike the parameters, and gives the options as
  // four hex digits.
  bool AskFileName(std::string_view pattern, std::string_view title, std::string_view label,
                   std::uint16_t options, machine::Str255& value, const TParameterContext& ctx) override {
    char opts[8];
    std::snprintf(opts, sizeof opts, "%04X", options);
    Record("file:" + std::string(pattern) + "|" + std::string(label) + "|" + std::string(title) + "|" + opts, ctx);
    return Answer(value);
  }
  // Changes currentDir directly and not through ChangeDir, so dirChanges stays free of choices
  // made in the dialog. The interpreter can learn of the new directory only by asking CurrentDir
  // again.
  void WorkDirDialog() override {
    ++workDirDialogs;
    currentDir = workDirChoice;
  }
  bool AskOtherWorkDir(std::string_view message) override {
    messages.emplace_back(message);
    return otherDirAnswer;
  }

 private:
  void Record(std::string what, const TParameterContext& ctx) {
    asked.push_back({std::move(what), std::string(ctx.echoLine), std::string(ctx.currentDir)});
  }
  // False means Cancel and leaves the value as it was.
  bool Answer(machine::Str255& value) {
    // A script that runs dry cancels, so that a faulty loop cannot hang.
    if (answers.empty()) return false;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    if (!a) return false;
    value = *a;
    return true;
  }
};

// The state just before the first question. The echo line must end in a blank, because a value is
// appended with a blank behind it and none in front.
TCommandFileStart StartOf(std::string_view name) {
  TCommandFileStart s;
  s.run.startDir = "C:\\MENU";
  s.run.commandFilePath = "C:\\ZELK\\" + std::string(name) + ".BAT";
  s.echoLine = "C>" + std::string(name) + " ";
  return s;
}

// The lines of a command file with a section: BEGINPARAMS, the given
// instruction lines, ENDPARAMS and a call.
std::vector<std::string> Section(std::vector<std::string> body) {
  // The two lines in front put the first instruction at index 2, which is the start index the
  // tests pass along with these lines. The call at the end keeps the instructions away from the
  // last line of the file, which the interpreter does not ask.
  std::vector<std::string> lines = {"@ECHO OFF", "REM BEGINPARAMS"};
  for (auto& l : body) lines.push_back(std::move(l));
  lines.push_back("REM ENDPARAMS");
  lines.push_back("APP %1 %2 %3");
  return lines;
}

std::vector<std::string> Values(const TCommandFileStart& s) {
  std::vector<std::string> v;
  for (const auto& p : s.run.parameterValues) v.push_back(p.str());
  return v;
}

std::vector<std::string> Questions(const TScriptHost& h) {
  std::vector<std::string> q;
  for (const auto& a : h.asked) q.push_back(a.what);
  return q;
}

// One section with its scripted answers and all that must come out of it. After a cancel, values
// and echo hold what was collected before it.
struct TCase {
  const char* title;
  std::vector<std::string> body;                 // instruction lines between the section's ends
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> questions;            // what was asked, in order
  std::vector<std::string> values;               // ParameterValues
  std::string echo;                              // EchoLine at the end
  bool result = true;
};

// The yes/no dialog returns one of these words in place of a text; the interpreter then picks the
// yes or no part of the instruction as the value.
const std::string kYes = "TRUE";
const std::string kNo = "FALSE";

// In the first case "#" asks for a file, with the pattern in quotes and the label behind it, "$"
// marks a text that may stay empty, and "/" asks yes/no. There "^" ends the question and 0xF8
// parts the yes value from the no value, so Yes gives "/B". An empty value takes a position in the
// list but adds nothing to the echo line, while a skipped optional file takes no position at all.
// That matters because the position decides which of %1, %2 and so on a value fills.
const std::vector<TCase> kCases = {
    {"file, optional text and yes/no",
     {"REM #'*.TXT'Text file to edit", "REM $Optional switches", "REM /Make a backup copy?^/B\xF8/N"},
     {"LETTER.TXT", "/X", kYes},
     {"file:*.TXT|Text file to edit|Filename for WORD.BAT|0011", "text:Optional switches",
      "yesno:Make a backup copy?"},
     {"LETTER.TXT", "/X", "/B"},
     "C>WORD LETTER.TXT /X /B "},
    {"an empty optional text ends the questions",
     {"REM First", "REM $Second", "REM Third"},
     {"ONE", ""},
     {"text:First", "text:Second"},
     {"ONE", ""},
     "C>WORD ONE "},
    {"an empty yes/no value does not end them",
     {"REM /Backup?^/B\xF8", "REM Name"},
     {kNo, "BOB"},
     {"yesno:Backup?", "text:Name"},
     {"", "BOB"},
     "C>WORD BOB "},
    {"\"&\" is a yes/no question as \"/\"",
     {"REM &Fast?^-F\xF8-S"},
     {kYes},
     {"yesno:Fast?"},
     {"-F"},
     "C>WORD -F "},
    {"without the no mark Yes gives nothing",
     {"REM /Backup?^/B"},
     {kYes},
     {"yesno:Backup?"},
     {""},
     "C>WORD "},
    {"without the no mark No gives the whole text",
     {"REM /Backup?^/B"},
     {kNo},
     {"yesno:Backup?"},
     {"Backup?^/B"},
     "C>WORD Backup?^/B "},
    {"a skipped optional file takes no position",
     {"REM *Optional data file", "REM Name"},
     {"\x1B", "BOB"},
     {"file:*.*|Optional data file|Opt. Filename for WORD.BAT|0031", "text:Name"},
     {"BOB"},
     "C>WORD BOB "},
    {"a required text is asked again until it is given",
     {"REM Name"},
     {"", "", "ANNA"},
     {"text:Name", "text:Name", "text:Name"},
     {"ANNA"},
     "C>WORD ANNA "},
    {"a required file cannot be skipped by the empty marker",
     {"REM #Data"},
     {"\x1B", "D.TXT"},
     {"file:*.*|Data|Filename for WORD.BAT|0011", "file:*.*|Data|Filename for WORD.BAT|0011"},
     {"D.TXT"},
     "C>WORD D.TXT "},
    {"cancel in the second question cancels all",
     {"REM First", "REM /Sure?^Y\xF8N", "REM Third"},
     {"ONE", std::nullopt},
     {"text:First", "yesno:Sure?"},
     {"ONE"},
     "C>WORD ONE ",
     false},
    {"passwords are echoed as stars, upper-case marks stay for the dialog",
     {"REM _Password", "REM ^_Key", "REM ^Code", "REM $_Optional pin"},
     {"SECRET", "KEY1", "ABC", "1234"},
     {"text:_Password", "text:^_Key", "text:^Code", "text:_Optional pin"},
     {"SECRET", "KEY1", "ABC", "1234"},
     "C>WORD ******** ******** ABC ******** "},
    {"lower-case -cd is a text prompt",
     {"REM -cd C:\\X"},
     {"V"},
     {"text:-cd C:\\X"},
     {"V"},
     "C>WORD V "},
    {"lines that are no comments are skipped",
     {"SET A=1", "REM One", "ECHO hello", "REM Two"},
     {"1", "2"},
     {"text:One", "text:Two"},
     {"1", "2"},
     "C>WORD 1 2 "},
    {"file patterns and label marks",
     {"REM #'C:\\DOC\\*.DOC'\\?@Document", "REM #'*.LIS", "REM #'A'"},
     {"X", "Y", "Z"},
     {"file:C:\\DOC\\*.DOC|\\?@Document|Filename for WORD.BAT|0011", "file:*.LIS||Filename for WORD.BAT|0011",
      "file:A||Filename for WORD.BAT|0011"},
     {"X", "Y", "Z"},
     "C>WORD X Y Z "},
    {"a file password never reaches the command line",
     {"REM #Data", "REM #Short"},
     {"C:\\DATA\\A.TXT;PW", "AB;X"},
     {"file:*.*|Data|Filename for WORD.BAT|0011", "file:*.*|Short|Filename for WORD.BAT|0011"},
     {"C:\\DATA\\A.TXT", "AB;X"},
     "C>WORD C:\\DATA\\A.TXT;******** AB;******** "},
};

TEST(DialogInstructions, TableOfSections) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.title);
    TScriptHost host;
    // The queue must be filled before the run, since an empty one cancels the first question.
    for (const auto& a : c.answers) host.answers.push_back(a);
    TCommandFileStart start = StartOf("WORD");
    EXPECT_EQ(command::RunDialogInstructions(Section(c.body), 2, start, host), c.result);
    EXPECT_EQ(Questions(host), c.questions);
    // Checked after a cancel too: the values given before it stay in the start record, so a caller
    // has to go by the result and not by the list.
    EXPECT_EQ(Values(start), c.values);
    EXPECT_EQ(start.echoLine.view(), c.echo);
    // The counterpart to the cancel on an empty queue: an answer left over means that a question
    // was not asked.
    EXPECT_TRUE(host.answers.empty()) << "answers left over";
  }
}

TEST(DialogInstructions, EachDialogSeesTheEchoLineSoFar) {
  TScriptHost host;
  host.answers = {"A.TXT", "/Q", kYes};
  TCommandFileStart start = StartOf("EDIT");
  // Three instructions without a cancel give three questions. A value joins the echo line, with
  // its blank, before the next question is put, so the third dialog already shows both the file
  // and the switch.
  ASSERT_TRUE(command::RunDialogInstructions(Section({"REM #File", "REM Switch", "REM /Ok?^YES\xF8NO"}), 2,
                                             start, host));
  // An ASSERT, because the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(host.asked.size(), 3u);
  EXPECT_EQ(host.asked[0].echoLine, "C>EDIT ");
  EXPECT_EQ(host.asked[1].echoLine, "C>EDIT A.TXT ");
  EXPECT_EQ(host.asked[2].echoLine, "C>EDIT A.TXT /Q ");
  EXPECT_EQ(host.asked[2].currentDir, "C:\\MENU");
}

TEST(DialogInstructions, OnlyElevenValuesAreAsked) {
  std::vector<std::string> body;
  for (int i = 1; i <= 12; ++i) body.push_back("REM Value " + std::to_string(i));
  TScriptHost host;
  for (int i = 1; i <= 12; ++i) host.answers.push_back("V" + std::to_string(i));
  TCommandFileStart start = StartOf("MANY");
  // The twelfth instruction is passed over without an error: the run still succeeds.
  ASSERT_TRUE(command::RunDialogInstructions(Section(body), 2, start, host));
  EXPECT_EQ(host.asked.size(), 11u);
  EXPECT_EQ(start.run.parameterValues.size(), 11u);
  EXPECT_EQ(start.run.parameterValues.back().view(), "V11");
  // "V12" is still waiting, so the limit holds back the question itself and does not just drop its
  // value.
  ASSERT_EQ(host.answers.size(), 1u);

  // A skipped optional file does not count towards the eleven.
  TScriptHost skip;
  // Here twelve questions are put, but the skipped file adds no value, so all eleven texts behind
  // it still find room. A limit that counted questions would leave "V11" in the queue.
  std::vector<std::string> withSkip = {"REM *Maybe"};
  for (int i = 1; i <= 11; ++i) withSkip.push_back("REM Value " + std::to_string(i));
  skip.answers.push_back("\x1B");
  for (int i = 1; i <= 11; ++i) skip.answers.push_back("V" + std::to_string(i));
  TCommandFileStart s2 = StartOf("MANY");
  ASSERT_TRUE(command::RunDialogInstructions(Section(withSkip), 2, s2, skip));
  EXPECT_EQ(s2.run.parameterValues.size(), 11u);
  EXPECT_TRUE(skip.answers.empty());
}

TEST(DialogInstructions, TheLastLineOfTheFileIsNeverAsked) {
  TScriptHost host;
  host.answers = {"A", "B"};
  TCommandFileStart start = StartOf("OPEN");
  // Built without Section because ENDPARAMS must be missing: the section then runs to the end of
  // the file. Index 2 is the last line and ends the questions, so "B" is not used, and the run
  // still counts as successful.
  std::vector<std::string> lines = {"REM BEGINPARAMS", "REM First", "REM Last"};
  ASSERT_TRUE(command::RunDialogInstructions(lines, 1, start, host));
  EXPECT_EQ(Questions(host), (std::vector<std::string>{"text:First"}));
  EXPECT_EQ(Values(start), (std::vector<std::string>{"A"}));
}

TEST(DialogInstructions, EnvironmentReferencesAndLongValues) {
  TScriptHost host;
  host.env["WHAT"] = "Letter";
  // Both answers are within what the dialog may return but too much for the echo line together.
  // "C>WORD " takes 7 of its 127 characters, so 120 of the first value fit and nothing of the
  // second.
  host.answers = {std::string(200, 'x'), std::string(100, 'y')};
  TCommandFileStart start = StartOf("WORD");
  ASSERT_TRUE(command::RunDialogInstructions(Section({"REM %WHAT% to write", "REM More"}), 2, start, host));
  // The reference is replaced before the question is put, so the dialog gets the finished prompt.
  EXPECT_EQ(host.asked[0].what, "text:Letter to write");
  // Values and the echo line hold at most 127 characters.
  EXPECT_EQ(start.run.parameterValues[0].view(), std::string(127, 'x'));
  EXPECT_EQ(start.echoLine.size(), 127u);
  EXPECT_EQ(start.echoLine.view(), "C>WORD " + std::string(120, 'x'));
}

TEST(DialogInstructions, FileNamesAreKeptOnlyWithSecurity) {
  // Five files are given and one is skipped. With security on, the list of kept names holds four,
  // so "E.TXT" is missing from it, and the skipped file uses up no place.
  const std::vector<std::string> body = {"REM #One", "REM #Two", "REM *Skip", "REM #Three", "REM #Four",
                                         "REM #Five"};
  const std::vector<std::optional<std::string>> answers = {"C:\\A.TXT;PW", "B.TXT", "\x1B", "C.TXT", "D.TXT",
                                                           "E.TXT"};
  for (bool security : {false, true}) {
    SCOPED_TRACE(security ? "security" : "no security");
    TScriptHost host;
    host.security = security;
    for (const auto& a : answers) host.answers.push_back(a);
    TCommandFileStart start = StartOf("FILES");
    ASSERT_TRUE(command::RunDialogInstructions(Section(body), 2, start, host));
    // The same with and without security: the password is cut from the value for the command line,
    // and the limit of four does not touch the values.
    EXPECT_EQ(Values(start), (std::vector<std::string>{"C:\\A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}));
    std::vector<std::string> kept;
    for (const auto& f : start.run.fileNames) kept.push_back(f.str());
    if (security) {
      // The kept name, unlike the value, still carries its password.
      EXPECT_EQ(kept, (std::vector<std::string>{"C:\\A.TXT;PW", "B.TXT", "C.TXT", "D.TXT"}));
    } else {
      EXPECT_TRUE(kept.empty());
    }
  }
}

TEST(DialogInstructions, ChangeOfWorkDirectory) {
  // "-CD DIR" changes there; the following dialogs show the new directory.
  {
    TScriptHost host;
    host.answers = {"A"};
    TCommandFileStart start = StartOf("WORK");
    ASSERT_TRUE(command::RunDialogInstructions(Section({"REM -CD D:\\WORK", "REM Name"}), 2, start, host));
    // The directory is passed on as written behind "-CD" and its blank.
    EXPECT_EQ(host.dirChanges, (std::vector<std::string>{"D:\\WORK"}));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].currentDir, "D:\\WORK");
    // A change that succeeds opens no dialog and shows no message.
    EXPECT_EQ(host.workDirDialogs, 0);
    EXPECT_TRUE(host.messages.empty());
  }
  // "-CD" alone asks with the work-directory dialog.
  {
    TScriptHost host;
    host.answers = {"A"};
    TCommandFileStart start = StartOf("WORK");
    ASSERT_TRUE(command::RunDialogInstructions(Section({"REM -CD", "REM Name"}), 2, start, host));
    EXPECT_EQ(host.workDirDialogs, 1);
    // The name is asked after the dialog, so its context must carry the directory chosen there and
    // not the one the run started with.
    EXPECT_EQ(host.asked[0].currentDir, "E:\\CHOSEN");
  }
  // A directory that cannot be entered: the message, then the dialog on Yes.
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "Cancel");
    TScriptHost host;
    // ChangeDir returns 15 for this directory, which DosErrorText turns into the "(disk problem).
    // " inside the message below.
    host.dirErrors["X:\\NONE"] = 15;
    host.otherDirAnswer = yes;
    host.answers = {"A"};
    TCommandFileStart start = StartOf("WORK");
    // Refusing the other directory cancels the whole run: the result is false and the name is not
    // asked. On Yes the work-directory dialog opens once and the questions go on in the chosen
    // directory.
    EXPECT_EQ(command::RunDialogInstructions(Section({"REM -CD X:\\NONE", "REM Name"}), 2, start, host), yes);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"Illegal work dir: \"X:\\NONE\" (disk problem). Select with the menu?"}));
    EXPECT_EQ(host.workDirDialogs, yes ? 1 : 0);
    EXPECT_EQ(host.asked.size(), yes ? 1u : 0u);
    if (yes) {
      EXPECT_EQ(host.asked[0].currentDir, "E:\\CHOSEN");
    }
  }
}

TEST(DialogInstructions, ChangeWorkDirInstructionRecognisesOnlyItsForms) {
  struct TForm {
    const char* text;
    bool handled;
    int changes;
  };
  // The instruction must stand at the very start, in capitals, with a blank or the end of the text
  // behind it. Plain "-CD" is handled without a call of ChangeDir, because it opens the
  // work-directory dialog. A text that is not handled is left to be taken as an ordinary prompt,
  // as the table does with "-cd C:\X".
  const TForm forms[] = {
      {"-CD", true, 0},       {"-CD C:\\X", true, 1}, {"-cd C:\\X", false, 0}, {"-CDX", false, 0},
      {" -CD C:\\X", false, 0}, {"-C", false, 0},     {"", false, 0},
  };
  for (const TForm& f : forms) {
    SCOPED_TRACE(f.text);
    TScriptHost host;
    machine::PathStr cur = "C:\\MENU";
    bool cancel = false;
    EXPECT_EQ(command::ChangeWorkDirInstruction(f.text, cur, cancel, host), f.handled);
    EXPECT_EQ(static_cast<int>(host.dirChanges.size()), f.changes);
    // Cancel stays false here since the script lets the changes succeed; it takes a failed change
    // and a refused dialog to set it.
    EXPECT_FALSE(cancel);
  }
}

TEST(DialogInstructions, DosErrorTexts) {
  // Codes outside the named groups show their number, and 22, 60, 72 and 153 check that the groups
  // do not spread to their neighbours. The texts end in a full stop and a blank because the
  // message about the work directory goes on right behind them.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {3, "(path not found). "},       {5, "(access denied). "},          {15, "(disk problem). "},
      {86, "(password problem). "},    {21, "(disk hardware error). "},   {23, "(disk hardware error). "},
      {25, "(disk hardware error). "}, {26, "(disk hardware error). "},   {27, "(disk hardware error). "},
      {30, "(disk hardware error). "}, {34, "(disk hardware error). "},   {100, "(disk hardware error). "},
      {152, "(disk hardware error). "}, {154, "(disk hardware error). "}, {156, "(disk hardware error). "},
      {50, "(network problem). "},     {59, "(network problem). "},       {64, "(network problem). "},
      {71, "(network problem). "},     {2, "(Err#=2). "},                 {22, "(Err#=22). "},
      {60, "(Err#=60). "},             {72, "(Err#=72). "},               {153, "(Err#=153). "},
      {0, "(Err#=0). "},               {65535, "(Err#=65535). "},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(command::DosErrorText(code), text) << code;
}

TEST(DialogInstructions, SplittingRules) {
  struct TYesNo {
    const char* text;
    const char* question;
    const char* yes;
    const char* no;
  };
  // The question runs to the first "^", or over the whole text without one. The no value is all
  // that follows the first 0xF8, so a second one stays in it; without that mark it is the whole
  // text. The yes value needs both marks in this order: in "Q\xF8no^x" they are swapped, so Yes is
  // empty and No is "no^x". One literal is split so that "b" and "c" are not read as digits of the
  // hex escape.
  const TYesNo yesNo[] = {
      {"Backup?^/B\xF8/N", "Backup?", "/B", "/N"},
      {"Backup?^/B\xF8", "Backup?", "/B", ""},
      {"Backup?^\xF8/N", "Backup?", "", "/N"},
      {"Backup?^/B", "Backup?", "", "Backup?^/B"},
      {"Q^a\xF8" "b\xF8" "c", "Q", "a", "b\xF8" "c"},
      {"Plain question", "Plain question", "", "Plain question"},
      {"Q\xF8no^x", "Q\xF8no", "", "no^x"},
  };
  for (const TYesNo& c : yesNo) {
    std::string q, y, n;
    command::SplitYesNo(c.text, q, y, n);
    EXPECT_EQ(q, c.question) << c.text;
    EXPECT_EQ(y, c.yes) << c.text;
    EXPECT_EQ(n, c.no) << c.text;
  }

  struct TFile {
    std::string text;
    std::string pattern;
    std::string label;
  };
  // A pattern counts only if the text starts with a quote; otherwise it is "*.*" and the whole
  // text is the label. Without a closing quote the pattern takes all the rest. Empty quotes give
  // an empty pattern, not "*.*". The cut to 79 characters affects the pattern alone: the label
  // still starts behind the closing quote.
  const TFile files[] = {
      {"'*.TXT'Text file", "*.TXT", "Text file"},
      {"Text file", "*.*", "Text file"},
      {"'*.TXT", "*.TXT", ""},
      {"''Label", "", "Label"},
      {"'" + std::string(100, 'P') + "'L", std::string(79, 'P'), "L"},
  };
  for (const TFile& c : files) {
    std::string p, l;
    command::SplitFileInstruction(c.text, p, l);
    EXPECT_EQ(p, c.pattern) << c.text;
    EXPECT_EQ(l, c.label) << c.text;
  }

  // The number of stars is fixed at eight, so the echo line does not show how long a password is:
  // "PW" and an empty one look alike. The ";" itself stays visible.
  const std::pair<const char*, const char*> masks[] = {
      {"C:\\A.TXT", "C:\\A.TXT"},
      {"C:\\A.TXT;PW", "C:\\A.TXT;********"},
      {"C:\\DIR;DP\\A.TXT;FP", "C:\\DIR;********\\A.TXT;FP"},
      {"A;", "A;********"},
  };
  for (const auto& [in, out] : masks) EXPECT_EQ(command::MaskPassword(in), out) << in;

  // The cut is made at the first semicolon, so "C:\A;B;C" becomes "C:\A". A name without one
  // passes unchanged.
  const std::pair<const char*, const char*> cuts[] = {
      {"ABC;X", "ABC"}, {"AB;X", "AB;X"}, {";X", ";X"}, {"C:\\A;B;C", "C:\\A"}, {"PLAIN", "PLAIN"},
  };
  for (const auto& [in, out] : cuts) EXPECT_EQ(command::CommandLineFileValue(in), out) << in;
}

// The running program's directory changes on a real machine.
TEST(DialogInstructions, DosChangeDirOnTheMachine) {
  machine::TTestMachine m(true);
  // The files are there for their directories: C:\WORK and D:\DATA must exist before the changes
  // below. The steps depend on their order, since each check starts from the directory the last
  // successful change left behind.
  ASSERT_TRUE(m.WriteFile('C', "work/file.txt", "x"));
  ASSERT_TRUE(m.WriteFile('D', "data/file.txt", "x"));
  ASSERT_EQ(command::DosChangeDir("C:\\WORK"), 0);
  EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
  // An unknown drive gives the code 15 and a missing directory gives 3. Neither failure moves the
  // program from where it is.
  EXPECT_EQ(command::DosChangeDir("X:\\NONE"), 15);
  EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
  // A missing directory on another drive leaves the drive as it was.
  EXPECT_EQ(command::DosChangeDir("D:\\MISSING"), 3);
  EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
  ASSERT_EQ(command::DosChangeDir("D:\\DATA"), 0);
  EXPECT_EQ(command::DosCurrentDir().view(), "D:\\DATA");
  // DOS keeps a current directory for each drive, so a bare "C:" switches back to the one set
  // there earlier, C:\WORK, and not to the root.
  ASSERT_EQ(command::DosChangeDir("C:"), 0);
  EXPECT_EQ(command::DosCurrentDir().view(), "C:\\WORK");
}

}  // namespace
