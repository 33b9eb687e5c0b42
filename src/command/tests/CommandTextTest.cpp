/*
 * Checks the text helpers behind command files: trimming, left padding, recognising comment lines,
 * expanding "%NAME%" references and splitting a file into lines. Most tests run a table of inputs
 * through one function, with a map standing in for the environment. The last test writes files on
 * a TTestMachine and reads them back through DOS paths, with a callback that takes the lines one
 * at a time and can stop the reading.
 */
#include "command/CommandText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using command::ExpandEnvVars;
using command::ExtractRemText;

// The returned function owns the map, so it can be used after this call has ended. The search is
// case-sensitive: "%username%" finds "USERNAME" only because ExpandEnvVars upper-cases the name
// first. An unknown name gives an empty string, just as a variable with an empty value would.
command::TEnvLookup FakeEnv(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

// The high codes in the table guard the comparison: taken as a signed char, 255 would be -1, count
// as below 32 and be trimmed.
TEST(TrimBlanks, RemovesControlsAndBlanksAtBothEnds) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t\r\n x y \x1A\r\n", "x y"},
      {"a", "a"},
      {"\x01" "a\x7F", "a\x7F"},  // DEL (127) is above 32 and stays
      {" \xFF ", "\xFF"},         // 255 stays
      {"  two  words  ", "two  words"},
  };
  for (const Case& c : cases) EXPECT_EQ(command::TrimBlanks(c.in).view(), c.out) << c.in;
}

// The width is both the least and the greatest length: "WORD" gets four blanks in front to fill 8,
// while ten letters lose the last two.
TEST(PadLeft, PadsThenCuts) {
  struct Case {
    std::string_view in;
    std::size_t width;
    std::string_view out;
  };
  const Case cases[] = {
      {"WORD", 8, "    WORD"},
      {"ABCDEFGH", 8, "ABCDEFGH"},
      {"ABCDEFGHIJ", 8, "ABCDEFGH"},
      {"", 3, "   "},
      {"X", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(command::PadLeft(c.in, c.width).view(), c.out) << c.in;
}

TEST(ExtractRemText, CommentLineRules) {
  struct Case {
    std::string_view line;
    bool isComment;
    std::string_view text;
  };
  // Up to two blanks after the marker belong to it: with three, the text starts with the one that
  // is left. The code 0x80 is dropped after "REM" and a blank, but directly behind "REM" it makes
  // the line no comment.
  const Case cases[] = {
      {"REM Text editor", true, "Text editor"},
      {"rem Text editor", true, "Text editor"},
      {"Rem Text editor", true, "Text editor"},
      {"; Text editor", true, "Text editor"},
      {";Text editor", true, "Text editor"},
      {"   REM Text editor   \r\n", true, "Text editor"},
      {"REMARK about it", false, ""},
      {"@REM quiet", false, ""},
      {"REM", true, ""},
      {"rem", true, ""},
      {"REM   ", true, ""},
      {";", true, ""},
      {"REM  two blanks", true, "two blanks"},
      {"REM   three blanks", true, " three blanks"},
      {";  two after semicolon", true, "two after semicolon"},
      {"REM\x80" "x", false, ""},     // REM must be followed by a blank
      {"REM \x80" "after", true, "after"},
      {"ECHO REM no", false, ""},
      {"", false, ""},
      {"RE", false, ""},
  };
  auto env = FakeEnv({});
  for (const Case& c : cases) {
    // The old content shows that the text is emptied too when the line is no comment.
    machine::CommentStr text = "stale";
    EXPECT_EQ(ExtractRemText(c.line, text, env), c.isComment) << c.line;
    EXPECT_EQ(text.view(), c.text) << c.line;
  }
}

TEST(ExtractRemText, CutsTheTextAt60AndExpands) {
  auto env = FakeEnv({{"USERNAME", "ANNA"}});
  machine::CommentStr text;
  std::string longLine = "REM " + std::string(70, 'x');
  ASSERT_TRUE(ExtractRemText(longLine, text, env));
  EXPECT_EQ(text.view(), std::string(60, 'x'));

  ASSERT_TRUE(ExtractRemText("REM Editor for %USERNAME%", text, env));
  EXPECT_EQ(text.view(), "Editor for ANNA");
}

TEST(ExpandEnvVars, ReferenceRules) {
  auto env = FakeEnv({{"USERNAME", "ANNA"},
                      {"X", "xx"},
                      {"LONG", std::string(40, 'L')},
                      {"A B", "spaced"},
                      {"PERCENT", "100%"},
                      {"DIGITREF", "%1"},
                      {"NEST", "<%X%>"}});
  struct Case {
    std::string in, out;
  };
  // In "50% done %X%" the first two percent signs enclose the name " done ", which is unknown and
  // gives nothing. That leaves "50X%", whose last "%" has no partner and stays.
  const Case cases[] = {
      {"Editor for %USERNAME%", "Editor for ANNA"},
      {"Editor for %username%", "Editor for ANNA"},  // names are upper-cased
      {"%1 is the file %USERNAME%", "%1 is the file %USERNAME%"},
      {"Copy 100%", "Copy 100%"},
      {"50% done %X%", "50X%"},
      {"%UNDEFINED%!", "!"},
      {"%%USERNAME%", "%%USERNAME%"},           // empty name stops everything
      {"%X%%X%", "xxxx"},
      {"<%LONG%>", "<" + std::string(31, 'L') + ">"},  // value cut to 31
      {"%a b%", "spaced"},                             // a name may hold blanks
      {"%PERCENT% done", "100% done"},                 // inserted "%" starts no name
      {"%DIGITREF%%X%", "%1%X%"},  // an inserted "%1" stops the rest
      {"no reference", "no reference"},
      {"%NEST%!", "<xx>!"},  // references inside an inserted value are expanded too
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandEnvVars(c.in, env).view(), c.out) << c.in;
}

TEST(ExpandEnvVars, ClosingPercentMustBeWithin31Characters) {
  // With 30 letters the closing "%" is the 31st character after the opening one and still counts.
  // With 31 letters it is the 32nd, so the text stays as it is although the variable exists.
  auto env = FakeEnv({{std::string(30, 'N'), "ok"}, {std::string(31, 'N'), "too long"}});
  EXPECT_EQ(ExpandEnvVars("%" + std::string(30, 'N') + "%", env).view(), "ok");
  std::string tooLong = "%" + std::string(31, 'N') + "%";
  EXPECT_EQ(ExpandEnvVars(tooLong, env).view(), tooLong);
}

TEST(ExpandEnvVars, SelfReferenceIsBoundedAndResultCutAt255) {
  auto env = FakeEnv({{"LOOP", "a%LOOP%"}, {"BIG", std::string(31, 'b')}});
  auto looped = ExpandEnvVars("%LOOP%", env);
  // Every pass replaces one reference by "a%LOOP%": the bound leaves one open.
  EXPECT_EQ(looped.view(), std::string(command::kMaxEnvExpansions, 'a') + "%LOOP%");

  // Twenty values of 31 characters would make 620, so the cut at 255 falls inside the ninth value.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "%BIG%";
  auto big = ExpandEnvVars(many, env);
  EXPECT_EQ(big.size(), 255u);
  EXPECT_EQ(big.view(), std::string(255, 'b'));
}

}  // namespace

#include "machine/TestMachine.h"

namespace {

TEST(ReadTextLines, DosLineRules) {
  machine::TTestMachine m;
  std::string longLine(300, 'x');
  // One CR LF ends a line, so of "\r\r\n" the first CR stays in the text. The 45 characters beyond
  // 255 are dropped and do not turn up as a line of their own.
  ASSERT_TRUE(m.WriteFile('C', "menu/one.bat",
                          "@ECHO OFF\r\nREM first\nplain\r\r\n" + longLine + "\r\nlast without end"));
  // The 0x1A ends the file in the middle of a line, and what stood before it still arrives. The
  // literal is split because "a" and "f" would otherwise be read as further digits of the hex
  // escape.
  ASSERT_TRUE(m.WriteFile('C', "menu/eof.bat", "REM before\r\nhalf\x1A" "after\r\nnever\r\n"));
  std::vector<std::string> got;
  auto collect = [&](std::string_view l) {
    got.emplace_back(l);
    return true;
  };
  ASSERT_TRUE(command::ReadTextLines("C:\\MENU\\ONE.BAT", collect));
  EXPECT_EQ(got, (std::vector<std::string>{"@ECHO OFF", "REM first", "plain\r", std::string(255, 'x'),
                                           "last without end"}));
  got.clear();
  ASSERT_TRUE(command::ReadTextLines("C:\\MENU\\EOF.BAT", collect));
  EXPECT_EQ(got, (std::vector<std::string>{"REM before", "half"}));

  got.clear();
  // The line on which the callback says stop has already been delivered, and stopping early still
  // counts as success. False is left for a file that cannot be read, as in the last check.
  ASSERT_TRUE(command::ReadTextLines("c:\\menu\\one.bat", [&](std::string_view l) {
    got.emplace_back(l);
    return got.size() < 2;  // the reader stops when asked
  }));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_FALSE(command::ReadTextLines("C:\\MENU\\NONE.BAT", collect));
}

}  // namespace
