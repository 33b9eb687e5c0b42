// Terminal profiles from terminfo and the locale, the DOS standard output
// under them, and the console image kept for terminals without an
// alternate screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "machine/bios/Console.h"
#include "machine/bios/ConsoleImage.h"
#include "machine/bios/TermProfile.h"

using namespace machine;

namespace {

// Profiles are loaded for pairs of terminal name and codeset, DOS output is translated under them,
// and similar output is fed to an in-memory console image that can be redrawn or saved. A profile
// is indexed by the PC character code: glyph holds the bytes to send, and acs tells whether they
// need the terminal's alternate character set. The expected sequences come from the host's
// terminfo entries, so a host without these entries gives other results. This constant is the
// codeset name that glibc reports for the plain C locale.
constexpr const char* kAscii = "ANSI_X3.4-1968";

// Goes through all 256 codes for each pair, an unknown terminal included, because a single control
// byte among the glyphs would move the cursor or change the terminal's state in the middle of the
// text.
TEST(TermProfile, EveryCharacterIsOneThingTheTerminalCanShow) {
  const struct {
    const char* term;
    const char* codeset;
  } cases[] = {{"xterm-256color", "UTF-8"}, {"xterm-256color", kAscii}, {"screen-256color", kAscii},
               {"tmux-256color", kAscii},  {"linux", kAscii},          {"linux", "UTF-8"},
               {"vt100", kAscii},          {"vt220", kAscii},          {"xterm-256color", "ISO-8859-1"},
               {"no-such-terminal", kAscii}};
  for (const auto& c : cases) {
    const TTermProfile p = LoadTermProfile(c.term, c.codeset);
    for (int i = 0; i < 256; ++i) {
      const std::string& g = p.glyph[static_cast<std::size_t>(i)];
      const std::string where = std::string(c.term) + " " + c.codeset + " char " + std::to_string(i);
      ASSERT_FALSE(g.empty()) << where;
      for (char b : g) {
        // Plain char may be signed, and then bytes from 80h up would compare as negative.
        const auto u = static_cast<unsigned char>(b);
        ASSERT_TRUE(u >= 0x20 && u != 0x7F) << where << ": a control byte";
        if (p.charset == TCharset::Ascii) {
          ASSERT_LT(u, 0x80) << where << ": above 7Fh";
        }
        if (p.charset == TCharset::EightBit) {
          ASSERT_FALSE(u >= 0x80 && u < 0xA0) << where << ": a C1 control";
        }
      }
      // Outside UTF-8 a glyph longer than one byte would take several cells and push the rest of
      // the row out of its columns.
      if (p.charset != TCharset::Utf8) {
        ASSERT_EQ(g.size(), 1u) << where << ": one byte, one cell";
      }
      // A glyph marked for the alternate set is useless without the sequence that switches to it.
      if (p.acs[static_cast<std::size_t>(i)]) {
        ASSERT_FALSE(p.smacs.empty()) << where;
      }
    }
  }
}

// C9h is the double corner and DBh the full block of the PC set. In the alternate set the letter l
// draws a corner and the digit 0 a block, so the flag beside the glyph decides what such a letter
// means.
TEST(TermProfile, WhatEachTerminalGets) {
  const struct {
    const char* term;
    const char* codeset;
    std::string frame;  // glyph of the double top-left corner, and whether through the set
    bool frameAcs;
    std::string block;
    bool blockAcs;
    int colours;
    bool altScreen, escapePrefix;
  } cases[] = {
      {"xterm-256color", "UTF-8", "\u2554", false, "\u2588", false, 16, true, false},
      {"xterm-256color", kAscii, "l", true, "#", false, 16, true, false},  // its set has no block
      {"linux", kAscii, "l", true, "0", true, 8, false, true},  // no Alt key in its terminfo
      {"vt100", kAscii, "l", true, "#", false, 0, false, true},  // no solid block in its set
      {"vt220", kAscii, "l", true, "#", false, 0, false, true},
      {"vt100", "UTF-8", "\u2554", false, "\u2588", false, 0, false, true},
  };
  for (const auto& c : cases) {
    const TTermProfile p = LoadTermProfile(c.term, c.codeset);
    const std::string where = std::string(c.term) + " " + c.codeset;
    EXPECT_TRUE(p.found) << where;
    EXPECT_EQ(p.glyph[0xC9], c.frame) << where;
    EXPECT_EQ(p.acs[0xC9], c.frameAcs) << where;
    EXPECT_EQ(p.glyph[0xDB], c.block) << where;
    EXPECT_EQ(p.acs[0xDB], c.blockAcs) << where;
    EXPECT_EQ(p.colours, c.colours) << where;
    EXPECT_EQ(p.AlternateScreen(), c.altScreen) << where;
    EXPECT_EQ(p.EscapePrefixKeys(), c.escapePrefix) << where;
    // Terminfo marks delays as $<..>; sent as they are, they would appear as text.
    EXPECT_EQ(p.sgr0.find("$<"), std::string::npos) << where << ": padding left in";
  }
  // Colours as the terminal sets them.
  const TTermProfile xterm = LoadTermProfile("xterm-256color", "UTF-8");
  // PC colours have red and blue in swapped bits compared with ANSI. PC 4 is red, ANSI 1, hence
  // 31; PC 9 is bright blue, 100 + 4 = 104; PC 14 is yellow, 90 + 3 = 93.
  EXPECT_EQ(xterm.fg[4], "\x1b[31m");  // PC red is ANSI red
  EXPECT_EQ(xterm.bg[9], "\x1b[104m");
  EXPECT_EQ(xterm.sgrFg[14], "93");
  EXPECT_EQ(xterm.cursorBlock, "\x1b[1 q");  // from Ss
  EXPECT_EQ(xterm.cursorUnderline, "\x1b[3 q");
  EXPECT_EQ(LoadTermProfile("vt100", kAscii).cursorBlock, "") << "no Ss: the cursor keeps its shape";
  const TTermProfile linux = LoadTermProfile("linux", "UTF-8");
  EXPECT_EQ(linux.fg[14], "\x1b[33m") << "8 colours: bright is bold of the dark one";
  EXPECT_FALSE(linux.brightBackground);
  // Its own characters first where an 8-bit set has them, ASCII for the rest.
  const TTermProfile latin = LoadTermProfile("xterm-256color", "ISO-8859-1");
  EXPECT_EQ(latin.glyph[0x81], "\xFC");  // u with diaeresis
  // Latin-1 has no line characters, so the horizontal line still goes through the alternate set,
  // where it is q.
  EXPECT_EQ(latin.glyph[0xC4], "q");
  EXPECT_EQ(LoadTermProfile("vt100", kAscii).glyph[0x81], "u");
  // A VT220 has no F5 and no Alt.
  EXPECT_FALSE(LoadTermProfile("vt220", kAscii).functionKeys);
}

TEST(TermProfile, LocaleCodesetFromTheEnvironment) {
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
  // The values are copied because setenv and unsetenv may invalidate the pointers from getenv.
  // Those pointers serve afterwards only to tell a variable that was unset from one that was
  // empty.
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  const struct {
    const char *lcAll, *lang;
    std::string want;
  } cases[] = {
      {nullptr, "C", kAscii},
      {nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, "xx_NOWHERE.utf8", "UTF-8"},  // not installed: the name still tells
      {"C", "C.UTF-8", kAscii},               // LC_ALL wins
      {nullptr, nullptr, kAscii},
  };
  // LC_CTYPE ranks above LANG, so a value left from the caller's environment would hide the LANG
  // of a case.
  for (const auto& c : cases) {
    ::unsetenv("LC_CTYPE");
    c.lcAll ? ::setenv("LC_ALL", c.lcAll, 1) : ::unsetenv("LC_ALL");
    c.lang ? ::setenv("LANG", c.lang, 1) : ::unsetenv("LANG");
    EXPECT_EQ(LocaleCodeset(), c.want) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
  }
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // Puts back what was set and removes what was not, so that later tests see the environment they
  // started with.
  for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], keep[i].c_str(), 1) : ::unsetenv(names[i]);
}

TEST(Console, DosOutputShowsOnlyWhatTheTerminalCan) {
  const TTermProfile vt100 = LoadTermProfile("vt100", kAscii);
  const TTermProfile linux = LoadTermProfile("linux", kAscii);
  const TTermProfile xterm = LoadTermProfile("xterm-256color", "UTF-8");
  // An escape and the letter after it are separate literals, because b, c and E are hex digits and
  // would otherwise join the \x1b. The low four bits of the character after ESC b or ESC c give
  // the colour: '>' is 3Eh, so 14. In the first case vt100 drops the colour, sets up its character
  // sets once, and wraps lqk in 0Eh and 0Fh.
  const struct {
    const char* name;
    const TTermProfile* profile;
    std::string in, want;
  } cases[] = {
      {"vt100: no colour, frames through the set", &vt100, "\x1b" "b4\xC9\xCD\xBB" "AB\r\n",
       "\x1b(B\x1b)0\x0elqk\x0f" "AB\r\n"},
      {"vt100: the set ends with the line", &vt100, "\xC4\xC4\r\nC>", "\x1b(B\x1b)0\x0eqq\x0f\r\nC>"},
      {"vt100: letters nearest in ASCII", &vt100, "K\x84se \xE1", "Kase B"},
      {"vt100: clearing", &vt100, "\x1b" "E", "\x1b[H\x1b[J"},
      {"linux: bright is bold, dark again after a reset", &linux, "\x1b" "b>Y\x1b" "b4R",
       "\x1b[1m\x1b[33mY\x1b[m\x0f\x1b[31mR"},
      {"linux: bright background as its dark one", &linux, "\x1b" "c9", "\x1b[44m"},
      {"xterm UTF-8: as before", &xterm, "\x1b" "b4\xC9\xCD", "\x1b[31m\u2554\u2550"},
  };
  for (const auto& c : cases) {
    // A fresh translator per case, since it remembers colour and character set from one call to
    // the next.
    TEscapeTranslator t(true, c.profile);
    EXPECT_EQ(t.Translate(c.in), c.want) << c.name;
  }
  TEscapeTranslator t(true, &vt100);
  // The output stops inside the alternate set, so Finish has to switch back or the shell's text
  // would come out as line drawing.
  t.Translate("\xCD");
  EXPECT_EQ(t.Finish(), "\x0f") << "the end of the output leaves the normal set";
}

TEST(ConsoleImage, KeepsWhatTheConsoleShows) {
  TConsoleImage img;
  img.Feed("line one\r\n\x1b" "b4red\x1b" "b7 tab\tX\r\nC>");
  EXPECT_EQ(img.RowText(0), "line one");
  // " tab" ends at column 7 and the tab moves on to column 8, which leaves one blank before the X.
  EXPECT_EQ(img.RowText(1), "red tab X");
  EXPECT_EQ(img.RowText(2), "C>");
  EXPECT_EQ(img.CursorX(), 2);
  EXPECT_EQ(img.CursorY(), 2);
  img.Feed("abc\b\bZ");
  // The backspaces only move the cursor, from column 5 to 3, where Z replaces b; c stays.
  EXPECT_EQ(img.RowText(2), "C>aZc");
  // Redrawn on another image it gives the same screen and cursor.
  TConsoleImage copy;
  // The copy starts with other content, so the redraw must also clear what was there.
  copy.Feed("junk\r\n");
  copy.Feed(img.Redraw());
  for (int y = 0; y < TConsoleImage::kRows; ++y) EXPECT_EQ(copy.RowText(y), img.RowText(y)) << y;
  EXPECT_EQ(copy.CursorX(), img.CursorX());
  EXPECT_EQ(copy.CursorY(), img.CursorY());
  // Scrolling off the bottom, clearing, a long line wrapping.
  TConsoleImage scroll;
  for (int i = 0; i < 30; ++i) scroll.Feed("row " + std::to_string(i) + "\r\n");
  // Thirty lines with their line ends need 31 rows of the 25, so six scroll off. Row 6 is on top,
  // row 29 at index 23, and the cursor waits on the empty last row.
  EXPECT_EQ(scroll.RowText(0), "row 6");
  EXPECT_EQ(scroll.RowText(23), "row 29");
  scroll.Feed(std::string(85, 'x'));
  // The 81st character wraps on the last row, which scrolls the full row of 80 up and leaves five
  // on the new one.
  EXPECT_EQ(scroll.RowText(23), std::string(80, 'x'));
  EXPECT_EQ(scroll.RowText(24), "xxxxx");
  scroll.Feed("\x1b" "E");
  EXPECT_EQ(scroll.RowText(0), "");
  EXPECT_EQ(scroll.CursorY(), 0);
}

TEST(ConsoleImage, SavedFormIsCheckedWhenRead) {
  TConsoleImage img;
  img.Feed("\x1b" "c1blue\r\nnext");
  const std::string saved = img.Serialize();
  TConsoleImage back;
  ASSERT_TRUE(back.Deserialize(saved));
  EXPECT_EQ(back.RowText(0), "blue");
  EXPECT_EQ(back.RowText(1), "next");
  // Row text carries no colours; comparing the redraw output covers them and the cursor as well.
  EXPECT_EQ(back.Redraw(), img.Redraw());
  // The damaged forms are an empty one, one a byte short, one with another signature, and one
  // whose seventh byte is 30.
  for (const std::string& bad : {std::string(), saved.substr(0, saved.size() - 1), "ZCON2" + saved.substr(5),
                                 saved.substr(0, 6) + std::string(1, char(30)) + saved.substr(7)}) {
    TConsoleImage target;
    // A refused form must leave the image as it was, so there has to be something in it to lose.
    target.Feed("kept");
    EXPECT_FALSE(target.Deserialize(bad));
    EXPECT_EQ(target.RowText(0), "kept");
  }
}

}  // namespace
