/*
 * Checks the command-line rules and the exact bytes of the start-up and closing texts. The
 * parameters run through a table of cases, while the texts are compared whole or at their
 * beginning, end and measured widths. No machine is set up, since the functions under test need
 * only their arguments.
 */
#include "main/StartupTexts.h"

#include <gtest/gtest.h>

namespace {

using zmain::ParseCommandLine;

TEST(CommandLine, EveryParameterIsUpperCasedAndExamined) {
  struct Case {
    std::vector<std::string> args;
    bool usage, ocd, dup;
  };
  // "/DUP", "DUPE" and "OCDX" set nothing because those words must match whole; only "?" is looked
  // for inside a word, as in "A?B".
  const Case cases[] = {
      {{}, false, false, false},
      {{"/h"}, true, false, false},
      {{"/H"}, true, false, false},
      {{"A?B"}, true, false, false},
      {{"ocd", "dup"}, false, true, true},
      {{"/DUP"}, false, false, false},
      {{"DUPE", "OCDX", "H"}, false, false, false},
      {{"xyz", "Dup", "?"}, true, false, true},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_EQ(r.showUsage, c.usage);
    EXPECT_EQ(r.writeRestoreDir, c.ocd);
    EXPECT_EQ(r.dupMode, c.dup);
  }
}

TEST(StartupTexts, EnvironmentErrorEndsWithBelAndAnEmptyLine) {
  // The bell is written \a here and \x07 in the code; both are the same byte.
  EXPECT_EQ(zmain::EnvironmentErrorText(),
            "ZELK2.EXE ERROR:\r\n"
            "SET environment variables %TEMP% and/or %CONSOLE% not found!\r\n"
            "%TEMP% shall be user(=terminal)-unique. %UTEMP% may override %TEMP%\r\n"
            "%CONSOLE% shall be a character ranging from 1 to 8\a\r\n\r\n");
}

TEST(StartupTexts, UsageTextLayout) {
  std::string text = zmain::UsageText(false);
  // The literals are split after \x1B because a hex escape takes in every hex digit that follows,
  // and the b would count as one. rfind from position 0 tests only the beginning of the text.
  EXPECT_EQ(text.rfind("\x1B" "b7\x1B" "E\x1B" "b>>>>--ZELK2--> Multiuser DOS Menu\x1B" "b?", 0), 0u);
  // A line that ends with LF is followed by an empty line.
  EXPECT_NE(text.find("\r\nTo be invoked by special MENU.BAT command. No parameters.\n\r\nApplication:\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n     run in different VC's when installed properly. See also: ZELK.EXE\r\n\x1B" "b2"),
            std::string::npos);
  // The language tag line is right-aligned in 78 columns.
  auto first = text.find("\r\n") + 2;
  auto second = text.find("\r\n", first);
  // first lies just behind the title's CR LF, so the difference is the length of the tag line
  // alone: 71 blanks and 7 letters.
  EXPECT_EQ(second - first, 78u);
  EXPECT_EQ(text.find("SECURITY"), std::string::npos);
  std::string withSecurity = zmain::UsageText(true);
  // Both texts are equal up to the security line, so cutting at the shorter one's length leaves
  // just that line.
  EXPECT_EQ(withSecurity.substr(text.size()),
            "Error: This version of ZELK2 is incompatible to your SECURITY system.\r\n");
}

TEST(StartupTexts, ClosingBanner) {
  std::string mono = zmain::ClosingBannerText(true);
  EXPECT_EQ(mono.rfind("\r>>>--ZELK2-->", 0), 0u);
  EXPECT_EQ(mono.substr(mono.size() - 3), "\n\r\n");

  std::string colour = zmain::ClosingBannerText(false);
  const std::string red = "\x1B" "c4\x1B" "b?" + std::string(74, ' ') + "\x1B" "c0";
  EXPECT_EQ(colour.rfind("\r   " + red + "\r\n   \x1B" "c7\x1B" "b0  >>>--ZELK2-->", 0), 0u);
  // The 9 is the indent of 3 plus the 6 characters ESC, b, 7, CR, LF, LF.
  EXPECT_EQ(colour.substr(colour.size() - red.size() - 9), "   " + red + "\x1B" "b7\r\n\n");
  // The grey bar is as wide as the red ones.
  auto grey = colour.find("\x1B" "c7\x1B" "b0") + 6;
  // The 6 added to grey skips two escape sequences of three characters, so the distance to the
  // closing one is the visible width.
  EXPECT_EQ(colour.find("\x1B" "c0", grey) - grey, 74u);
}

TEST(StartupTexts, RestoreDirBatchAndConsoleFiles) {
  EXPECT_EQ(zmain::RestoreDirBatchText("C:\\WORK"), "@ECHO OFF\r\nREM restore old CD\r\nC:\r\nCHDIR C:\\WORK\r\n");
  EXPECT_EQ(zmain::AuxBatchPathOf("C:\\TMP", "123"), "C:\\TMP\\AUX123.BAT");
  // A root directory must not get a second backslash.
  EXPECT_EQ(zmain::AuxBatchPathOf("C:\\", "1"), "C:\\AUX1.BAT");
  EXPECT_EQ(zmain::RestoreDirBatchPathOf("D:\\T", "2"), "D:\\T\\OCD2.BAT");
}

}  // namespace
