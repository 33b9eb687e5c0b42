// The terminal of the mail windows: the circular line buffer, the rebuilt
// screen lines, and the view over a headless screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/MailTerminal.h"
#include "toolkit/View.h"
#include "toolkit/Window.h"

namespace {

using session::RebuildTerminalLine;
using session::TTerminalBuffer;

TEST(TerminalBuffer, LinesSplitAtLfAndCrIsNeverStored) {
  TTerminalBuffer b(64);
  EXPECT_EQ(b.LineCount(), 1);
  EXPECT_EQ(b.LastLine(), "");
  b.Append(" 3 HELLO\r\n");
  b.Append(" 5 HI");
  b.Append(" THERE\r\n 5 ");
  EXPECT_EQ(b.LineCount(), 3);
  EXPECT_EQ(b.Line(0), " 3 HELLO");
  EXPECT_EQ(b.Line(1), " 5 HI THERE");
  EXPECT_EQ(b.Line(2), " 5 ");
  EXPECT_EQ(b.Line(3), "");
  EXPECT_EQ(b.Line(-1), "");
  EXPECT_EQ(b.Contents().find('\r'), std::string::npos);
}

TEST(TerminalBuffer, OldestLinesGoWhenTheBufferIsFullAndTextWrapsAround) {
  TTerminalBuffer b(32);  // holds 31 bytes
  b.Append("AAAAAAAAA\n");  // 10
  b.Append("BBBBBBBBB\n");  // 20
  b.Append("CCCCCCCCC\n");  // 30
  EXPECT_EQ(b.Used(), 30u);
  EXPECT_EQ(b.LineCount(), 4);
  b.Append("DD\n");  // needs 3, 1 free: the A line goes
  EXPECT_EQ(b.LineCount(), 4);
  EXPECT_EQ(b.Line(0), "BBBBBBBBB");
  EXPECT_EQ(b.Contents(), "BBBBBBBBB\nCCCCCCCCC\nDD\n");
  EXPECT_LT(b.Front(), b.Back());  // the text now wraps at the end of the buffer
  b.Append("EEEEEEEEEEEEEEEEEEEE");  // 20: the B and C lines go
  EXPECT_EQ(b.Contents(), "DD\nEEEEEEEEEEEEEEEEEEEE");
  EXPECT_EQ(b.LineCount(), 2);
  EXPECT_EQ(b.Line(0), "DD");
  EXPECT_EQ(b.LastLine(), "EEEEEEEEEEEEEEEEEEEE");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(b.Lines(0, 9), (Lines{"DD", "EEEEEEEEEEEEEEEEEEEE"}));
  EXPECT_EQ(b.Lines(1, 1), (Lines{"EEEEEEEEEEEEEEEEEEEE"}));
  EXPECT_EQ(b.Lines(2, 1), Lines{});
  EXPECT_EQ(b.Lines(0, 0), Lines{});
}

TEST(TerminalBuffer, ChunkLongerThanTheBufferIsCutAndAnUnendedLineGoesWhole) {
  TTerminalBuffer b(16);
  b.Append("0123456789ABCDEFGHIJ");  // cut to 15
  EXPECT_EQ(b.Contents(), "0123456789ABCDE");
  EXPECT_EQ(b.LineCount(), 1);
  b.Append("xy\n");  // the one line without LF cannot be kept in part
  EXPECT_EQ(b.Contents(), "xy\n");
  EXPECT_EQ(b.LineCount(), 2);
  // CRs do not count against the room: 15 bytes of text after dropping them.
  TTerminalBuffer c(14);
  c.Append("abc\r\ndef\r\nghi\r\n");
  EXPECT_EQ(c.Contents(), "abc\ndef\nghi");  // cut to 13 bytes before the CRs go
  EXPECT_EQ(c.LineCount(), 3);
}

TEST(TerminalBuffer, SizeIsLimited) {
  EXPECT_EQ(TTerminalBuffer(100000).Size(), session::kMaxTerminalBuffer);
  EXPECT_EQ(TTerminalBuffer(0).Size(), 2u);
  EXPECT_EQ(TTerminalBuffer(8192).Size(), 8192u);
}

TEST(TerminalLine, TabBelAndBackspaceAsTheScreenShowsThem) {
  struct Case {
    std::string raw, shown;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {" 5 a\tb", " 5 a    b"},             // TAB to column 8
      {"12345678\tX", "12345678        X"},  // at a multiple of 8: a full stop of 8
      {"\tX", "        X"},
      {"ring\x07!", "ring\x0E!"},
      {"abc\bd", "abd"},
      {"\b\bok", "ok"},  // nothing to take back at the start
      {"a\b\b\bz", "z"},
      {"esc\x1B", "esc\x1B"},  // other control characters are copied
      {"a\tb\bc", "a       c"},
  };
  for (const Case& c : cases) EXPECT_EQ(RebuildTerminalLine(c.raw), c.shown) << c.raw;
}

TEST(TerminalLine, NeverWiderThan250) {
  const std::string wide(300, 'x');
  EXPECT_EQ(RebuildTerminalLine(wide).size(), 250u);
  EXPECT_EQ(RebuildTerminalLine(wide + "\t").size(), 250u);
  std::string tabs(40, '\t');
  EXPECT_EQ(RebuildTerminalLine(tabs), std::string(250, ' '));
  // A TAB at 248 pads only up to 250.
  std::string near(248, 'y');
  EXPECT_EQ(RebuildTerminalLine(near + "\tZ"), near + "  ");
  // Backspaces take back characters of a long line; past the width the
  // rebuild stops.
  std::string back = std::string(245, 'q') + std::string(20, '\b') + "\x07";
  EXPECT_EQ(RebuildTerminalLine(back), std::string(225, 'q') + "\x0E");
  std::string over = std::string(251, 'q') + std::string(20, '\b');
  EXPECT_EQ(RebuildTerminalLine(over), std::string(250, 'q'));
}

// A window around a terminal, as the mail windows hold it.
struct TTerminalWindow {
  toolkit::TWindow window{toolkit::TRect(0, 0, 30, 6), "T", 0};
  session::TMailTerminal* terminal = nullptr;
  explicit TTerminalWindow(std::size_t bufferSize) {
    auto* bar = window.StandardScrollBar(true, false);
    toolkit::TRect inner = window.GetExtent();
    inner.Grow(-1, -1);
    terminal = window.Add(std::make_unique<session::TMailTerminal>(inner, bar, bufferSize));
  }
  std::string Row(int y) {
    toolkit::TScreenBuffer s = toolkit::RenderView(window);
    std::string row;
    for (int x = 1; x < 29; ++x) row += static_cast<char>(s.At(x, y + 1).ch);
    return row;
  }
};

TEST(MailTerminalView, ShowsTheLastLinesWithMarginAndCursorBehindTheText) {
  TTerminalWindow w(8192);
  session::TTerminalDevice device(*w.terminal);
  std::string text;
  for (int i = 1; i <= 6; ++i) text += " 5 line " + std::to_string(i) + "\r\n";
  text += " 5 a\tb\x07";
  device.Write(text);
  EXPECT_EQ(w.terminal->Buffer().LineCount(), 7);
  // Four rows: lines 4 to 6 and the unfinished one.
  EXPECT_EQ(w.Row(0), "  5 line 4                  ");
  EXPECT_EQ(w.Row(2), "  5 line 6                  ");
  EXPECT_EQ(w.Row(3), "  5 a    b\x0E                 ");
  EXPECT_EQ(w.terminal->delta.y, 3);
  EXPECT_EQ(w.terminal->cursor.y, 3);
  EXPECT_EQ(w.terminal->cursor.x, 11);  // margin + the 10 shown characters
  EXPECT_TRUE(w.terminal->GetState(toolkit::sfCursorVis));
  EXPECT_EQ(w.terminal->limit.x, session::kTerminalWidth);

  // Backspace erases on the screen and takes the cursor back.
  device.Write("\b\b");
  EXPECT_EQ(w.Row(3), "  5 a                       ");
  EXPECT_EQ(w.terminal->cursor.x, 9);  // the TAB still reaches column 8
  device.Write("\r\n");
  EXPECT_EQ(w.terminal->cursor.x, 1);
  EXPECT_EQ(w.Row(3), "                            ");
}

TEST(MailTerminalView, DeviceHandsOverInPiecesOf128AndOldLinesLeave) {
  TTerminalWindow w(300);
  session::TTerminalDevice device(*w.terminal);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(100 + i) + "\n";  // 9 bytes a line
  device.Write(text);  // 360 bytes, more than the whole buffer in one write
  const auto& b = w.terminal->Buffer();
  EXPECT_LE(b.Used(), 299u);
  EXPECT_EQ(b.Line(b.LineCount() - 2), "line 139");
  EXPECT_NE(b.Line(0), "line 100");
  EXPECT_EQ(b.Line(0).substr(0, 5), "line ");  // whole lines only
  EXPECT_EQ(w.Row(2), " line 139                   ");
}

}  // namespace
