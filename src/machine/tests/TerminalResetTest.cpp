// The terminal reset follows the terminal's description: what it has is
// reset, what it lacks is not sent, padding never reaches the terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/bios/TerminalReset.h"

namespace machine {
namespace {

// A table of terminals is run through one parameterised test, which loads the profile for the
// name, builds the reset text and searches it for sequences that must be there and others that
// must not. The searches ignore order and anything extra in the text, so a new sequence breaks no
// case unless it is listed as absent. The flag mainScreen asks for the return from the alternate
// screen.
struct TResetCase {
  const char* name;
  const char* term;
  bool mainScreen;
  std::vector<std::string> present, absent;
};
// GoogleTest finds this by argument type and prints the case name in a failure, in place of the
// raw bytes of the struct.
void PrintTo(const TResetCase& c, std::ostream* os) { *os << c.name; }

// These are xterm's spellings. A terminal that does the same with other bytes would need strings
// of its own in its row.
const std::string kAltOff = "\x1b[?1049l", kCursorOn = "\x1b[?25h", kPasteOff = "\x1b[?2004l",
                  kMouseOff = "\x1b[?1000l", kSgrMouseOff = "\x1b[?1006l", kAnyMouseOff = "\x1b[?1003l",
                  kKeypadOff = "\x1b[?1l\x1b>", kWrapOn = "\x1b[?7h", kModifiedKeysOff = "\x1b[>4m";

class TerminalReset : public ::testing::TestWithParam<TResetCase> {};

TEST_P(TerminalReset, SendsWhatTheTerminalHas) {
  const TResetCase& t = GetParam();
  std::string text = TerminalResetText(LoadTermProfile(t.term, "UTF-8"), t.mainScreen);
  // The messages drop the first character, the escape, so that a failure does not send a live
  // sequence to the terminal of whoever runs the test.
  for (const std::string& s : t.present)
    EXPECT_NE(text.find(s), std::string::npos) << t.term << " lacks " << s.substr(1);
  for (const std::string& s : t.absent)
    EXPECT_EQ(text.find(s), std::string::npos) << t.term << " has " << s.substr(1);
  // Checked for all rows, whatever they list; it matters most for vt100, whose description
  // contains delays.
  EXPECT_EQ(text.find("$<"), std::string::npos) << "padding was sent";
}

// The function at the end turns the case name into the test name, so names must be unique and hold
// only letters, digits or underscores. The row for dumb lists a bare escape as absent, which rules
// out any escape sequence at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalReset,
    ::testing::Values(TResetCase{"XtermLeavingTheAlternateScreen",
                                 "xterm-256color",
                                 true,
                                 {kAltOff, kCursorOn, kPasteOff, kMouseOff, kSgrMouseOff, kAnyMouseOff,
                                  kKeypadOff, kWrapOn, kModifiedKeysOff, "\x1b[m", "\x1b[2 q", "\x1b[<u", "\x1b(B"},
                                 {}},
                      TResetCase{"XtermKeepingTheScreen",
                                 "xterm-256color",
                                 false,
                                 {kCursorOn, kPasteOff, kMouseOff, kKeypadOff},
                                 {kAltOff}},
                      // A vt100 has no mouse, no bracketed paste, no alternate
                      // screen, and pads its attribute reset.
                      TResetCase{"Vt100",
                                 "vt100",
                                 true,
                                 {kKeypadOff, kWrapOn, "\x1b[m", "\x0f"},
                                 {kAltOff, kPasteOff, kMouseOff, kModifiedKeysOff, "\x1b[<u"}},
                      TResetCase{"DumbTerminal", "dumb", true, {}, {"\x1b"}},
                      // A terminal that terminfo does not know gets xterm's sequences.
                      TResetCase{"UnknownTerminal",
                                 "zk-no-such-terminal",
                                 true,
                                 {kAltOff, kCursorOn, kPasteOff, kMouseOff, kKeypadOff},
                                 {}}),
    [](const ::testing::TestParamInfo<TResetCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace machine
