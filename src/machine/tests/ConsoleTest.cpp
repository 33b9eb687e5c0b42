// DOS standard output, BIOS values and the DOS environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "machine/bios/Console.h"
#include "machine/DosError.h"
#include "machine/Env.h"
#include "machine/system/Registry.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// PC and ANSI colours number the red and blue bits the other way round, and values from 8 up use
// the bright ranges at 90 and 100. "c9" is 8 + 1: PC blue 1 becomes ANSI 4, so the background code
// is 104.
TEST(Console, EscapesAndCodePageBecomeTerminalOutput) {
  // The inputs are std::string so that the last case can hold a NUL byte with its length given;
  // the translator drops that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b" "E", "\x1b[H\x1b[2J"},
      {"\x1b" "b4X", "\x1b[31mX"},                 // PC red is ANSI red (1)
      {"\x1b" "b1", "\x1b[34m"},                   // PC blue is ANSI blue (4)
      {"\x1b" "b>", "\x1b[93m"},                   // "0" + 14: yellow (bright brown)
      {"\x1b" "c7", "\x1b[47m"},                   // background light grey
      {"\x1b" "c9", "\x1b[104m"},                  // bright background, no blink
      {"A\r\nB\t\a\b", "A\r\nB\t\a\b"},
      {"\xC4\xB3", "\u2500\u2502"},                // box lines
      {"\x81", "\u00FC"},
      {"\x1bZx", "x"},                             // an unknown escape is dropped
      {std::string("a\0b", 3), "ab"},
  };
  for (const auto& [in, want] : cases) {
    // A new translator for each case keeps a colour or half-read escape from reaching the next
    // one.
    TEscapeTranslator t;
    EXPECT_EQ(t.Translate(in), want);
  }
}

TEST(Console, EscapesSplitAcrossWritesAndMonochrome) {
  // One translator takes all three pieces of ESC b 2, so it must remember an unfinished escape
  // between calls and put out nothing until the colour digit arrives.
  TEscapeTranslator t;
  EXPECT_EQ(t.Translate("x\x1b"), "x");
  EXPECT_EQ(t.Translate("b"), "");
  EXPECT_EQ(t.Translate("2y"), "\x1b[32my");
  // The reset is due only while a colour is set; the second call finds none and returns nothing.
  EXPECT_EQ(t.Finish(), "\x1b[0m");
  EXPECT_EQ(t.Finish(), "");
  // Without colour, the colour escapes vanish together with their digit, but clearing the screen
  // still works. No colour was put out, so Finish has nothing to reset.
  TEscapeTranslator mono(false);
  EXPECT_EQ(mono.Translate("\x1b" "b4A\x1b" "c1B\x1b" "E"), "AB\x1b[H\x1b[2J");
  EXPECT_EQ(mono.Finish(), "");
}

TEST(Console, BytesPassUnchangedWhenNotATerminal) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const std::string bytes = "\x1b" "E\x1b" "b4\xC4 text\r\n";
  ASSERT_EQ(DosWriteFd(p[1], bytes), kErrNone);
  ::close(p[1]);
  char buf[64];
  // The 13 bytes are already in the pipe and its write end is closed, so one read gets them all.
  ssize_t n = ::read(p[0], buf, sizeof buf);
  ::close(p[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), bytes);
  EXPECT_EQ(DosWriteFd(-1, "x"), kErrInvalidHandle);
}

TEST(Console, BiosValuesFollowTheMachine) {
  TTestMachine m;
  EXPECT_EQ(Bios_VideoMode(), 3);
  m.cfg.colour = false;
  m.cfg.screenRows = 50;
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(Bios_VideoMode(), 7);
  EXPECT_GE(Bios_ScreenRows(), 1u);
  EXPECT_LE(Bios_ScreenRows(), 50u);
  // screenRows is still 50 here, so the limit of 25 below must come from the claimed station.
  m.cfg.stations = {TStationConfig{1, {}}, TStationConfig{1, {}}};
  ASSERT_TRUE(m.Apply());
  std::uint8_t vc = 0;
  ASSERT_EQ(ClaimConsole(1, -1, vc), kErrNone);
  EXPECT_LE(Bios_ScreenRows(), 25u);  // a terminal station
  ReleaseConsole(vc);
  // About 18.2 ticks a second since midnight: never more than a day's count.
  EXPECT_LT(Bios_TimeOfDayTicks(), 1573041u);
}

TEST(Env, NamesAreUpperCaseAndPathComesFromMdosPath) {
  ::setenv("ZELKTESTVAR", "value \xC3\xA4", 1);  // UTF-8 a-umlaut
  // The lookup ignores case, and a valid UTF-8 value is converted to code page 437: C3 A4 becomes
  // 84.
  EXPECT_EQ(GetDosEnv("zelktestvar").value_or("?"), "value \x84");
  ::setenv("ZELKTESTVAR", "G\x81nter \x84", 1);  // code page 437 bytes as the command processor passes them
  EXPECT_EQ(GetDosEnv("ZELKTESTVAR").value_or("?"), "G\x81nter \x84");
  ::unsetenv("ZELKTESTVAR");
  EXPECT_FALSE(GetDosEnv("ZELKTESTVAR").has_value());
  // The false cases are a stray continuation byte, cut-off sequences and the overlong form C0 80.
  const std::pair<const char*, bool> utf8[] = {{"abc", true}, {"\xC3\xA4", true}, {"\xE2\x94\x80", true},
                                               {"\xF0\x9F\x98\x80", true}, {"\x84", false}, {"\xC3", false},
                                               {"\xC0\x80", false}, {"\xE2\x94", false}, {"a\x81" "b", false}};
  for (auto [text, ok] : utf8) EXPECT_EQ(IsValidUtf8(text), ok) << text;
  EXPECT_EQ(DosEnvOr("ZELKTESTVAR", "none"), "none");
  ::setenv("MDOS_PATH", "C:\\OSUTILS;C:\\BIN", 1);
  EXPECT_EQ(GetDosEnv("Path").value_or("?"), "C:\\OSUTILS;C:\\BIN");
  ::unsetenv("MDOS_PATH");
  // With MDOS_PATH gone, the host's own PATH shows through.
  EXPECT_EQ(GetDosEnv("PATH").value_or("?"), std::getenv("PATH") ? std::getenv("PATH") : "?");
  EXPECT_FALSE(GetDosEnv("A=B").has_value());
}

}  // namespace
