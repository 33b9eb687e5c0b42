// Text rules of the batch language, case by case.
#include <gtest/gtest.h>

#include "mdos-tmp/BatchText.h"

namespace tmp {
namespace {

// A digit after % is a complete parameter by itself, while a name needs a closing %. So in
// %1%TEMP% the first two characters give ONE and the rest is read as the variable TEMP.
TEST(BatchText, ExpandsParametersVariablesAndPercentSigns) {
  TEnvironment env;
  env.Set("TEMP", "C:\\TMP");
  env.Set("Name", "Anna");
  // The first word is the batch name, so %0 is args[0] as long as nothing has been shifted.
  std::vector<std::string> args = {"RUN", "ONE", "TWO", "THREE"};
  struct Case {
    const char* line;
    // Parameter n reads args[n + shift]. With shift 1, %0 is ONE and %2 is THREE, and %3 would be
    // the fifth word of four, so it expands to nothing.
    std::size_t shift;
    const char* expected;
  } cases[] = {
      {"ECHO %0 %1 %2", 0, "ECHO RUN ONE TWO"},
      {"ECHO %0 %1 %2", 1, "ECHO ONE TWO THREE"},
      {"ECHO [%4] [%9]", 0, "ECHO [] []"},           // missing parameters are empty
      {"ECHO [%3]", 1, "ECHO []"},                   // shifted past the end
      {"SET X=%TEMP%\\A", 0, "SET X=C:\\TMP\\A"},
      {"ECHO %name%", 0, "ECHO Anna"},               // names are case-insensitive
      {"ECHO [%UNDEFINED%]", 0, "ECHO []"},
      {"ECHO 100%% done", 0, "ECHO 100% done"},
      {"ECHO 100% done", 0, "ECHO 100 done"},       // a % without a closing one is dropped
      {"ECHO %", 0, "ECHO "},
      {"FOR %%F IN (*.TXT) DO TYPE %%F", 0, "FOR %F IN (*.TXT) DO TYPE %F"},
      {"ECHO %1%TEMP%", 0, "ECHO ONEC:\\TMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandBatchLine(c.line, args, c.shift, env), c.expected) << c.line;
}

// Three times 3000 characters would make 9000. Both ways of growing a line, by variables and by
// parameters, must stop exactly at the limit instead of failing or dropping the line.
TEST(BatchText, ExpansionIsCutAtTheLineLimit) {
  TEnvironment env;
  env.Set("A", std::string(3000, 'a'));
  std::vector<std::string> args = {"X", std::string(3000, 'p')};
  EXPECT_EQ(ExpandBatchLine("%A%%A%%A%", args, 0, env).size(), kMaxExpandedLine);
  EXPECT_EQ(ExpandBatchLine("%1%1%1", args, 0, env), std::string(kMaxExpandedLine, 'p'));
  // One value of 3000 characters passes whole, so the limit may not be lowered below that.
  EXPECT_EQ(ExpandBatchLine("%A%", args, 0, env).size(), 3000u);
}

// Blank, tab, comma, semicolon and equals sign separate batch parameters, and a run of them counts
// as one. Quotes protect the blanks between them and stay part of the word, so %1 can be the
// quoted text.
TEST(BatchText, SplitsBatchParametersAtDosDelimiters) {
  struct Case {
    const char* tail;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b ", {"a", "b"}},
      {"a,b;c=d\te", {"a", "b", "c", "d", "e"}},
      {"\"two words\" x", {"\"two words\"", "x"}},
      {"LETTER.TXT /B", {"LETTER.TXT", "/B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitBatchArgs(c.tail), c.words) << c.tail;
  // Program arguments follow other rules: the comma stays inside the word and the quotes are
  // removed.
  EXPECT_EQ(SplitProgramArgs(" a,b \"c d\"  e"), (std::vector<std::string>{"a,b", "c d", "e"}));
}

// The blanks before a redirection or pipe sign are dropped, and text behind the file name is
// joined on again: "ECHO hi > OUT.TXT  tail " leaves "ECHO hi  tail ". Blanks at the end of a line
// without such a sign stay, because ECHO would show them.
TEST(BatchText, TakesRedirectionsAndPipesOutOfTheLine) {
  struct Case {
    const char* line;
    bool ok;
    std::vector<std::string> texts;
    // These lists run parallel to texts, with one entry for each command of the pipe. An empty
    // name means that the command has no redirection on that side.
    std::vector<std::string> ins, outs;
    std::vector<bool> appends;
  } cases[] = {
      {"ECHO hi > OUT.TXT", true, {"ECHO hi"}, {""}, {"OUT.TXT"}, {false}},
      {"ECHO hi > OUT.TXT  tail ", true, {"ECHO hi  tail "}, {""}, {"OUT.TXT"}, {false}},
      {"ECHO keeps blanks  ", true, {"ECHO keeps blanks  "}, {""}, {""}, {false}},
      {"ECHO hi>>OUT.TXT", true, {"ECHO hi"}, {""}, {"OUT.TXT"}, {true}},
      {"SORT < IN.TXT > OUT.TXT", true, {"SORT"}, {"IN.TXT"}, {"OUT.TXT"}, {false}},
      {"DIR | SORT | MORE", true, {"DIR", " SORT", " MORE"}, {"", "", ""}, {"", "", ""}, {false, false, false}},
      {"ECHO \"a > b\"", true, {"ECHO \"a > b\""}, {""}, {""}, {false}},
      {"ECHO x >", false, {}, {}, {}, {}},
      {"DIR |", false, {}, {}, {}, {}},
      {"| MORE", false, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TSimpleCommand> cmds;
    ASSERT_EQ(ParseCommandLine(c.line, cmds), c.ok) << c.line;
    // After a failed parse the row has no expectations for the commands, so nothing in cmds is
    // looked at.
    if (!c.ok) continue;
    // A fatal check, because the loop uses the index of cmds on the expected lists as well.
    ASSERT_EQ(cmds.size(), c.texts.size()) << c.line;
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      EXPECT_EQ(cmds[i].text, c.texts[i]) << c.line;
      EXPECT_EQ(cmds[i].redirect.in, c.ins[i]) << c.line;
      EXPECT_EQ(cmds[i].redirect.out, c.outs[i]) << c.line;
      EXPECT_EQ(cmds[i].redirect.append, c.appends[i]) << c.line;
    }
  }
}

// The word comes back in upper case, while the tail keeps its letters and the separator that ended
// the word. Built-in names may be followed directly by a dot, backslash or slash, so "cd.." is CD
// with the tail "..".
TEST(BatchText, FindsTheCommandWord) {
  struct Case {
    const char* line;
    const char* word;
    const char* tail;
    bool internal;
    // A drive change is reported apart from the built-in commands: "  d:" sets this flag and
    // leaves internal false.
    bool drive;
  } cases[] = {
      {"echo hello", "ECHO", " hello", true, false},
      {"ECHO.", "ECHO", ".", true, false},
      {"cd..", "CD", "..", true, false},
      {"CD\\WORK", "CD", "\\WORK", true, false},
      {"DIR/W", "DIR", "/W", true, false},
      {"  d:", "D:", "", false, true},
      {"ECHOX hi", "ECHOX", " hi", false, false},        // not ECHO: the name goes on
      {"nano c:\\docs\\a.txt", "NANO", " c:\\docs\\a.txt", false, false},
      {"C:\\ZELK\\EDIT.BAT x", "C:\\ZELK\\EDIT.BAT", " x", false, false},
      {"FORMAT/Q", "FORMAT", "/Q", false, false},
      // A program's password stays with its name; a lone ";" separates.
      {"C:\\OS\\SAFE.EXE;key /x a;b", "C:\\OS\\SAFE.EXE;KEY", " /x a;b", false, false},
      {"safe;pw/Q", "SAFE;PW", "/Q", false, false},
      {"tool; x", "TOOL", "; x", false, false},
      {"tool;", "TOOL", ";", false, false},
      {"", "", "", false, false},
  };
  for (const Case& c : cases) {
    TCommandWord w = SplitCommandWord(c.line);
    EXPECT_EQ(w.word, c.word) << c.line;
    EXPECT_EQ(w.tail, c.tail) << c.line;
    EXPECT_EQ(w.internal, c.internal) << c.line;
    EXPECT_EQ(w.driveChange, c.drive) << c.line;
  }
}

// GOTO finds a label by comparing these shortened names. LongLabelName and longlabelnameX both
// give LONGLABE, so one reaches the other. An empty result means that the line is no label, which
// also holds for a lone colon.
TEST(BatchText, LabelsCompareOnTheirFirstEightLetters) {
  struct Case {
    const char* line;
    const char* label;
  } cases[] = {
      {":loop", "LOOP"},  {"  :END rest", "END"},  {":LongLabelName", "LONGLABE"},
      {"ECHO :x", ""},    {":", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelOf(c.line), c.label) << c.line;
  // The leading blank is what splitting off the word GOTO leaves in the tail. The colon before the
  // name is optional.
  EXPECT_EQ(GotoTarget(" :loop"), "LOOP");
  EXPECT_EQ(GotoTarget(" longlabelnameX"), "LONGLABE");
}

TEST(BatchText, PromptCodes) {
  // An empty template stands for the default prompt, the drive letter and ">", whatever the
  // current directory is.
  EXPECT_EQ(FormatPrompt("", 'C', "C:\\WORK", "", ""), "C>");
  EXPECT_EQ(FormatPrompt("$P$G", 'D', "D:\\", "", ""), "D:\\>");
  // Codes work in lower case too. $n gives the drive letter, $_ a line end, $$ a dollar sign, and
  // $q, $l and $b give =, < and |; other characters are copied.
  EXPECT_EQ(FormatPrompt("[$n]$_$$ $q$l$b", 'C', "", "", ""), "[C]\r\n$ =<|");
  EXPECT_EQ(FormatPrompt("$T", 'C', "", "d", "12:00"), "12:00");
}

// Name and extension are matched separately. For FILE.TXT with A?C.* the ? takes the second
// letter, I, and the * takes TXT, giving AIC.TXT. A template without a dot yields no extension, so
// LETTER.DOC with * becomes LETTER.
TEST(BatchText, NameTemplatesAndPathArguments) {
  struct Case {
    const char* src;
    const char* pattern;
    const char* out;
  } cases[] = {
      {"FILE.TXT", "*.BAK", "FILE.BAK"},  {"FILE.TXT", "A?C.*", "AIC.TXT"},
      {"README", "*.OLD", "README.OLD"},  {"A.TXT", "NEW.TXT", "NEW.TXT"},
      {"LETTER.DOC", "*", "LETTER"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyNameTemplate(c.src, c.pattern), c.out) << c.src << " " << c.pattern;
  // The device is recognised behind a drive or directory, with an extension or with a colon, but
  // not when NUL is a directory in the middle of a path.
  for (const char* n : {"NUL", "nul", "NUL:", "NUL.TXT", "C:\\TEMP\\NUL", "C:NUL"}) EXPECT_TRUE(IsNulDevice(n)) << n;
  for (const char* n : {"NULLS.TXT", "ANUL", "C:\\NUL\\X", ""}) EXPECT_FALSE(IsNulDevice(n)) << n;
  // A drive or a backslash is enough to make an argument a path; a leading slash is taken as a
  // switch.
  EXPECT_TRUE(ArgLooksLikePath("C:LETTER.TXT"));
  EXPECT_TRUE(ArgLooksLikePath("DOCS\\A.TXT"));
  EXPECT_FALSE(ArgLooksLikePath("/B"));
  EXPECT_FALSE(ArgLooksLikePath("A.TXT"));  // only when it exists (checked by the caller)
}

TEST(BatchText, EnvironmentKeepsOrderAndUpperCaseNames) {
  TEnvironment env;
  env.Set("path", "C:\\");
  env.Set("TEMP", "C:\\TMP");
  // Setting a name again replaces the value in its old place, so PATH stays ahead of TEMP.
  env.Set("Path", "D:\\");
  ASSERT_EQ(env.Vars().size(), 2u);
  EXPECT_EQ(env.Vars()[0].first, "PATH");
  EXPECT_EQ(env.Vars()[0].second, "D:\\");
  // An empty value removes the variable instead of storing it.
  env.Set("PATH", "");
  EXPECT_FALSE(env.Has("PATH"));
  EXPECT_EQ(env.Vars().size(), 1u);
}

}  // namespace
}  // namespace tmp
