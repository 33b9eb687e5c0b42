/*
 * Compares the generated auxiliary batch text byte for byte for command files, direct commands and
 * programs, and checks the time stamp and the typing plan of the hand-over. The batch tests pass a
 * fixed stamp instead of reading the clock, and share one expected header, so their start
 * directory has to agree with it. Each expected batch is that header, a body for the case and a
 * closing 1Ah.
 */
#include "command/AuxBatch.h"

#include <gtest/gtest.h>

namespace {

using command::TDateTime;

// The fourth field is the weekday counted from Su = 0, the fifth the hour on the 24-hour clock.
// Hour 14 becomes 2pm, while 0 and 12 both show as 12, with am and pm.
TEST(DateTimeStamp, FollowsTheTemplateRules) {
  struct Case {
    TDateTime when;
    std::string_view expect;
  };
  const Case cases[] = {
      {{1996, 5, 3, 5, 14, 5}, "Fr May  3. 96  2:05pm"},
      {{2001, 1, 15, 1, 0, 30}, "Mo Jan 15. 01 12:30am"},
      {{2026, 12, 22, 2, 12, 0}, "Tu Dec 22. 26 12:00pm"},   // noon
      {{2026, 12, 22, 2, 0, 0}, "Tu Dec 22. 26 12:00am"},    // midnight
      {{2026, 6, 1, 1, 9, 7}, "Mo Jun  1. 26  9:07am"},     // the 1st keeps a blank
      {{2000, 1, 1, 6, 23, 59}, "Sa Jan  1. 00 11:59pm"},    // year 2000: template zero kept
      {{2009, 2, 28, 6, 13, 10}, "Sa Feb 28. 09  1:10pm"},
      {{1999, 10, 31, 0, 11, 45}, "Su Oct 31. 99 11:45am"},
  };
  for (const Case& c : cases) {
    auto stamp = command::DateTimeStamp(c.when);
    EXPECT_EQ(stamp.view(), c.expect);
    // The width is fixed at 21 because one-digit days and hours are padded with a blank.
    EXPECT_EQ(stamp.size(), 21u);
  }
}

constexpr std::string_view kStamp = "Fr May  3. 96  2:05pm";
// The DATIM line repeats kStamp, and OLDDSK and OLDCD follow from the start directory C:\MENU;
// changing one of these means changing the others.
constexpr std::string_view kHeader =
    "REM Auxiliary .BAT file created by ZELK2\r\n"
    "SET OLDDSK=C:\r\n"
    "SET OLDCD=C:\\MENU\r\n"
    "SET DATIM=Fr May  3. 96  2:05pm\r\n";

TEST(AuxBatch, CommandFileVariants) {
  struct Case {
    const char* what;
    command::TCommandFileRun run;
    std::string_view body;
  };
  // Directory and command file are fixed here, so a case varies only in its values, names and two
  // flags.
  auto run = [](std::vector<machine::LineStr> values, std::vector<machine::PathStr> names, bool has,
                bool fallback) {
    command::TCommandFileRun r;
    r.startDir = "C:\\MENU";
    r.commandFilePath = "C:\\ZELK\\WORD.BAT";
    r.parameterValues = std::move(values);
    r.fileNames = std::move(names);
    r.hasInstructions = has;
    r.fallback = fallback;
    return r;
  };
  // The pause lines appear when the file has no instructions or when the fallback line was used.
  // FN variables are set before the CALL, so the called batch can read them, and emptied after it.
  // With the names A, "", B, C, D, E the blank one takes no number, D becomes FN4 and E is
  // dropped.
  const Case cases[] = {
      {"two parameters, no security", run({"LETTER.TXT", "/B"}, {}, true, false),
       "CALL C:\\ZELK\\WORD.BAT LETTER.TXT /B\r\n"},
      {"no section and no %1: no parameters, pause lines", run({}, {}, false, false),
       "CALL C:\\ZELK\\WORD.BAT\r\nECHO.\r\nPAUSE\r\n"},
      {"values present but no instructions: not passed", run({"X"}, {}, false, false),
       "CALL C:\\ZELK\\WORD.BAT\r\nECHO.\r\nPAUSE\r\n"},
      {"only empty values: bare call, no pause", run({"", ""}, {}, true, false),
       "CALL C:\\ZELK\\WORD.BAT\r\n"},
      {"empty values skipped", run({"", "A", "", "B"}, {}, true, false),
       "CALL C:\\ZELK\\WORD.BAT A B\r\n"},
      {"fallback parameter line pauses", run({"DATA.TXT"}, {}, true, true),
       "CALL C:\\ZELK\\WORD.BAT DATA.TXT\r\nECHO.\r\nPAUSE\r\n"},
      {"three file names with security",
       run({"A.TXT", "B.TXT", "C.TXT"}, {"C:\\A.TXT", "C:\\B.TXT;SECRET", "C:\\C.TXT"}, true, false),
       "SET FN1=C:\\A.TXT\r\nSET FN2=C:\\B.TXT;SECRET\r\nSET FN3=C:\\C.TXT\r\n"
       "CALL C:\\ZELK\\WORD.BAT A.TXT B.TXT C.TXT\r\n"
       "SET FN1=\r\nSET FN2=\r\nSET FN3=\r\n"},
      {"at most four file names, empty ones not numbered",
       run({}, {"A", "", "B", "C", "D", "E"}, true, false),
       "SET FN1=A\r\nSET FN2=B\r\nSET FN3=C\r\nSET FN4=D\r\nCALL C:\\ZELK\\WORD.BAT\r\n"
       "SET FN1=\r\nSET FN2=\r\nSET FN3=\r\nSET FN4=\r\n"},
  };
  // The 1Ah at the end is the DOS end-of-file character and belongs to the batch text.
  for (const Case& c : cases) {
    EXPECT_EQ(command::CommandFileBatch(c.run, kStamp), std::string(kHeader) + std::string(c.body) + "\x1A")
        << c.what;
  }
}

// The typed line and the program go into the batch without CALL, and both get the pause lines. An
// empty parameter line must leave no blank after the program path.
TEST(AuxBatch, DirectCommandAndProgram) {
  EXPECT_EQ(command::DirectCommandBatch("C:\\MENU", "DIR /W", kStamp),
            std::string(kHeader) + "DIR /W\r\nECHO.\r\nPAUSE\r\n\x1A");
  EXPECT_EQ(command::ProgramBatch("C:\\MENU", "D:\\BIN\\EDIT.EXE", "A.TXT", kStamp),
            std::string(kHeader) + "D:\\BIN\\EDIT.EXE A.TXT\r\nECHO.\r\nPAUSE\r\n\x1A");
  EXPECT_EQ(command::ProgramBatch("C:\\MENU", "D:\\BIN\\EDIT.EXE", "", kStamp),
            std::string(kHeader) + "D:\\BIN\\EDIT.EXE\r\nECHO.\r\nPAUSE\r\n\x1A");
}

// The plan has one step per character, prompt included, so "C>A B" gives five and index 3 is the
// blank. For a command file the wait comes after the character, 2 for a blank and 1 for the others
// checked.
TEST(HandOverTyping, PausesFollowTheCallersRule) {
  using command::TTypingRule;
  auto cmd = command::PlanTyping("C>A B", TTypingRule::CommandFile);
  ASSERT_EQ(cmd.steps.size(), 5u);
  EXPECT_EQ(cmd.steps[3].ch, ' ');
  EXPECT_EQ(cmd.steps[3].pauseAfter, 2u);
  EXPECT_EQ(cmd.steps[0].pauseAfter, 1u);
  EXPECT_EQ(cmd.steps[0].pauseBefore, 0u);
  EXPECT_EQ(cmd.pauseAfterLine, 0u);

  // Here the wait comes before the character: 1 for those above '0' and 2 for those below it, such
  // as the blank and '/'.
  auto direct = command::PlanTyping("C>DIR /W", TTypingRule::DirectCommand);
  EXPECT_EQ(direct.steps[1].pauseBefore, 1u);  // '>' is above '0'
  EXPECT_EQ(direct.steps[4].pauseBefore, 1u);  // 'R'
  EXPECT_EQ(direct.steps[5].pauseBefore, 2u);  // blank
  EXPECT_EQ(direct.steps[6].pauseBefore, 2u);  // '/' is below '0'

  EXPECT_EQ(direct.pauseAfterLine, 16u);

  // A program launch waits longest before the dot, and its wait after the line is 14 instead of
  // 16.
  auto program = command::PlanTyping("C>X.EXE", TTypingRule::ProgramLaunch);
  EXPECT_EQ(program.steps[3].pauseBefore, 3u);  // '.'
  EXPECT_EQ(program.steps[4].pauseBefore, 1u);
  EXPECT_EQ(program.pauseAfterLine, 14u);
}

}  // namespace
