#include "toolkit/TerminalDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "machine/Cp437.h"
#include "machine/bios/Console.h"

namespace {

using toolkit::TScreenBuffer;
using toolkit::TScreenEncoder;
using toolkit::TTermCaps;

// A small model of an xterm-like terminal (autowrap off), for exactly the
// controls the encoder may send to the terminal it was configured for.
// Anything else fails the test.
struct TModelRules {  // what the terminal understands besides cursor addressing and SGR
  bool hpa = true, vpa = true, rep = true;
  bool sevenBit = false;  // no byte above 7Fh
  bool utf8 = true;       // else one byte is one character (ISO 8859-1 here)
};

class TTermModel {
 public:
  struct TCell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;  // ANSI colour numbers 0..15, -1 default
    int flags = 0;         // 1 bold, 2 underline, 4 reverse
    bool acs = false;      // shown through the line-drawing set
  };
  TTermModel(int w, int h, TModelRules rules = TModelRules()) : w_(w), h_(h), cells_(static_cast<std::size_t>(w * h)), rules_(rules) {}

  void Feed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (rules_.sevenBit) {
        ASSERT_LT(b, 0x80) << "a byte above 7Fh";
      }
      if (b == 0x0e || b == 0x0f) {
        shifted_ = b == 0x0e;
        ++i;
        continue;
      }
      if (b == 0x1b && i + 2 < s.size() && (s[i + 1] == '(' || s[i + 1] == ')')) {
        ASSERT_TRUE(s[i + 2] == '0' || s[i + 2] == 'B') << "character set " << s[i + 2];
        (s[i + 1] == '(' ? g0_ : g1_) = s[i + 2] == '0';
        i += 3;
        continue;
      }
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size()) << "escape at end";
        ASSERT_EQ(s[i + 1], '[') << "only CSI sequences expected";
        std::size_t j = i + 2;
        std::string params;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?' || s[j] == ' ')) params += s[j++];
        ASSERT_LT(j, s.size()) << "cut-off CSI";
        Csi(params, s[j]);
        i = j + 1;
      } else if (b == '\r') {
        x_ = 0, ++i;
      } else if (b == '\n') {
        ASSERT_LT(y_ + 1, h_) << "line feed at the bottom would scroll";
        ++y_, ++i;
      } else if (b == '\b') {
        if (x_ > 0) --x_;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "unexpected control " << int(b);
        ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "a C1 control " << int(b);
        char32_t u = b;
        std::size_t len = 1;
        if (rules_.utf8 && b >= 0xF0) u = b & 7, len = 4;
        else if (rules_.utf8 && b >= 0xE0) u = b & 15, len = 3;
        else if (rules_.utf8 && b >= 0xC0) u = b & 31, len = 2;
        for (std::size_t k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        Print(u);
        i += len;
      }
    }
  }
  const TCell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * w_ + x)]; }
  int X() const { return x_; }
  int Y() const { return y_; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  static std::vector<int> Nums(const std::string& p, std::size_t want, int def) {
    std::vector<int> v;
    std::string cur;
    for (char c : p + ";") {
      if (c == ';') {
        v.push_back(cur.empty() ? def : std::stoi(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    while (v.size() < want) v.push_back(def);
    return v;
  }
  void Print(char32_t u) {
    TCell& c = cells_[static_cast<std::size_t>(y_ * w_ + x_)];
    // The line-drawing set of the VT100, with the arrows and the block of
    // the Linux console and screen.
    const bool graphics = (shifted_ ? g1_ : g0_) && ((u >= 0x5F && u <= 0x7E) || std::u32string_view(U"+,-.0").find(u) != std::u32string_view::npos);
    c = TCell{u, fg_, bg_, flags_, graphics};
    last_ = u;
    if (x_ < w_ - 1) ++x_;
  }
  void Erase(int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) cells_[static_cast<std::size_t>(y * w_ + x)] = TCell{U' ', fg_, bg_, 0};
  }
  void Csi(const std::string& p, char f) {
    if (!p.empty() && p[0] == '?') {
      ASSERT_TRUE(f == 'h' || f == 'l');
      if (p == "?25") cursorVisible_ = f == 'h';
      return;
    }
    switch (f) {
      case 'H': {
        auto n = Nums(p, 2, 1);
        y_ = n[0] - 1, x_ = n[1] - 1;
        break;
      }
      case 'A': y_ -= Nums(p, 1, 1)[0]; break;
      case 'B': y_ += Nums(p, 1, 1)[0]; break;
      case 'C': x_ += Nums(p, 1, 1)[0]; break;
      case 'D': x_ -= Nums(p, 1, 1)[0]; break;
      case 'd': ASSERT_TRUE(rules_.vpa); y_ = Nums(p, 1, 1)[0] - 1; break;
      case 'G': ASSERT_TRUE(rules_.hpa); x_ = Nums(p, 1, 1)[0] - 1; break;
      case 'b': {
        ASSERT_TRUE(rules_.rep);
        int n = Nums(p, 1, 1)[0];
        while (n-- > 0) Print(last_);
        break;
      }
      case 'K': ASSERT_TRUE(p.empty()); Erase(x_, w_, y_); break;
      case 'J':
        ASSERT_EQ(p, "2");
        for (int y = 0; y < h_; ++y) Erase(0, w_, y);
        break;
      case 'q': break;  // cursor shape
      case 'm':
        for (int n : Nums(p, 1, 0)) {
          if (n == 0) fg_ = bg_ = -1, flags_ = 0;
          else if (n == 1) flags_ |= 1;
          else if (n == 4) flags_ |= 2;
          else if (n == 7) flags_ |= 4;
          else if (n == 22) flags_ &= ~1;
          else if (n == 24) flags_ &= ~2;
          else if (n == 27) flags_ &= ~4;
          else if (n >= 30 && n <= 37) fg_ = n - 30;
          else if (n >= 90 && n <= 97) fg_ = n - 90 + 8;
          else if (n >= 40 && n <= 47) bg_ = n - 40;
          else if (n >= 100 && n <= 107) bg_ = n - 100 + 8;
          else FAIL() << "SGR " << n;
        }
        break;
      default: FAIL() << "unexpected CSI " << p << f;
    }
    ASSERT_TRUE(x_ >= 0 && x_ < w_ && y_ >= 0 && y_ < h_) << "cursor left the screen: " << p << f;
  }
  int w_, h_;
  std::vector<TCell> cells_;
  int x_ = 0, y_ = 0;
  int fg_ = -1, bg_ = -1, flags_ = 0;
  char32_t last_ = U' ';
  bool cursorVisible_ = true;
  TModelRules rules_;
  bool g0_ = false, g1_ = false, shifted_ = false;
};

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiColour(int pc) { return kAnsiOfPc[pc & 7] + (pc & 8); }

char32_t DecodeUtf8(const std::string& g) {
  const auto b = static_cast<unsigned char>(g[0]);
  char32_t u = b;
  std::size_t len = 1;
  if (b >= 0xF0) u = b & 7, len = 4;
  else if (b >= 0xE0) u = b & 15, len = 3;
  else if (b >= 0xC0) u = b & 31, len = 2;
  for (std::size_t k = 1; k < len && k < g.size(); ++k) u = (u << 6) | (static_cast<unsigned char>(g[k]) & 0x3F);
  return u;
}

// Checks that the model shows `screen` the way a PC would, within what the
// terminal of `caps` can show.
void ExpectShows(const TTermModel& t, const TScreenBuffer& screen, const TTermCaps& caps, const std::string& where) {
  const bool mono = caps.monochrome;
  const bool eight = caps.term.colours < 16;
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      const auto& c = screen.At(x, y);
      const auto& m = t.At(x, y);
      const bool blank = c.ch == 0 || c.ch == ' ' || c.ch == 0xFF;
      const std::string& glyph = caps.term.glyph[c.ch];
      const char32_t want = blank ? U' '
                            : caps.term.charset == machine::TCharset::Utf8 ? DecodeUtf8(glyph)
                                                                           : static_cast<unsigned char>(glyph[0]);
      const bool wantAcs = !blank && caps.term.acs[c.ch];
      if (!mono) {
        ASSERT_EQ(m.ch, want) << where << " char at " << x << "," << y;
        if (!blank) {
          ASSERT_EQ(m.acs, wantAcs) << where << " character set at " << x << "," << y;
        }
        int attr = c.attr;
        if (!caps.term.brightBackground && (attr & 0x80)) {
          attr &= 0x7F;
          if ((attr & 7) == (attr >> 4) && !(attr & 8)) attr |= 8;
        }
        ASSERT_EQ(m.bg, AnsiColour(attr >> 4)) << where << " background at " << x << "," << y;
        if (!blank) {
          if (eight) {
            ASSERT_EQ(m.fg, AnsiColour(attr & 7)) << where << " foreground at " << x << "," << y;
            ASSERT_EQ(m.flags & 1, (attr & 8) ? 1 : 0) << where << " bold for bright at " << x << "," << y;
          } else {
            ASSERT_EQ(m.fg, AnsiColour(attr & 15)) << where << " foreground at " << x << "," << y;
          }
        }
      } else {
        const bool invisible = (c.attr & 0x77) == 0;
        ASSERT_EQ(m.ch, invisible ? U' ' : want) << where << " char at " << x << "," << y;
        if (!blank && !invisible) {
          ASSERT_EQ(m.acs, wantAcs) << where << " character set at " << x << "," << y;
        }
        int flags = (c.attr & 8) ? 1 : 0;
        if (((c.attr >> 4) & 7) == 7) flags |= 4;
        else if ((c.attr & 7) == 1) flags |= 2;
        if (invisible) flags = 0;
        if (blank || invisible) {
          ASSERT_EQ(m.flags & 6, flags & 6) << where << " mono flags at " << x << "," << y;
        } else {
          ASSERT_EQ(m.flags, flags) << where << " mono flags at " << x << "," << y;
        }
      }
    }
  }
}

// Random edits of the kinds views make: filled boxes, text runs, attribute
// changes of a line, single cells.
void Mutate(TScreenBuffer& s, std::mt19937& rng) {
  auto r = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int w = s.Width(), h = s.Height();
  switch (r(4)) {
    case 0: {
      int x0 = r(w), y0 = r(h), x1 = x0 + 1 + r(w - x0), y1 = y0 + 1 + r(h - y0);
      const std::uint8_t ch = r(3) == 0 ? ' ' : static_cast<std::uint8_t>(r(256));
      const auto attr = static_cast<std::uint8_t>(r(256));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s.At(x, y) = {ch, attr};
      break;
    }
    case 1: {
      int x = r(w), y = r(h), n = 1 + r(30);
      const auto attr = static_cast<std::uint8_t>(r(256));
      for (int k = 0; k < n && x + k < w; ++k) s.At(x + k, y) = {static_cast<std::uint8_t>(r(256)), attr};
      break;
    }
    case 2: {
      int x = r(w), y = r(h), n = 1 + r(40);
      const auto attr = static_cast<std::uint8_t>(r(256));
      for (int k = 0; k < n && x + k < w; ++k) s.At(x + k, y).attr = attr;
      break;
    }
    default: {
      for (int k = 0; k < 5; ++k) s.At(r(w), r(h)) = {static_cast<std::uint8_t>(r(256)), static_cast<std::uint8_t>(r(256))};
    }
  }
}

struct TEncoderCase {
  const char* name;
  TTermCaps caps;
  int termW, termH;
};

TTermCaps CapsOf(const char* term, const char* codeset, bool monochrome = false) {
  return TTermCaps::Of(machine::LoadTermProfile(term, codeset), monochrome);
}

TEST(ScreenEncoder, TerminalShowsEveryBufferAfterEachFlush) {
  TTermCaps colour;
  colour.rep = true, colour.bce = true;
  TTermCaps plain;  // no repeat, no background erase
  TTermCaps mono = colour;
  mono.monochrome = true;
  TTermCaps monoPlain;
  monoPlain.monochrome = true;
  const TEncoderCase cases[] = {
      {"colour 80x25", colour, 80, 25},  {"colour in a wider terminal", colour, 100, 30},
      {"plain terminal", plain, 80, 25}, {"monochrome", mono, 80, 25},
      {"monochrome plain", monoPlain, 80, 25},
      {"vt100 in ASCII", CapsOf("vt100", "ANSI_X3.4-1968"), 80, 25},
      {"vt220 in UTF-8", CapsOf("vt220", "UTF-8"), 80, 25},
      {"linux in ASCII", CapsOf("linux", "ANSI_X3.4-1968"), 80, 25},
      {"linux in UTF-8", CapsOf("linux", "UTF-8"), 80, 25},
      {"screen in ASCII", CapsOf("screen-256color", "ANSI_X3.4-1968"), 80, 25},
      {"xterm in ASCII, monochrome", CapsOf("xterm-256color", "ANSI_X3.4-1968", true), 80, 25},
      {"xterm in Latin-1", CapsOf("xterm-256color", "ISO-8859-1"), 80, 25},
  };
  for (const TEncoderCase& c : cases) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      std::mt19937 rng(seed);
      TScreenEncoder enc;
      enc.Configure(c.caps, c.termW, c.termH);
      TModelRules rules;
      rules.hpa = c.caps.hpa, rules.vpa = c.caps.vpa, rules.rep = c.caps.rep;
      rules.sevenBit = c.caps.term.charset == machine::TCharset::Ascii;
      rules.utf8 = c.caps.term.charset == machine::TCharset::Utf8;
      TTermModel term(c.termW, c.termH, rules);
      term.Feed(c.caps.term.enacs);  // what the driver sends when it starts
      TScreenBuffer screen(80, 25);
      for (int step = 0; step < 60; ++step) {
        const int edits = step == 0 ? 0 : 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < edits; ++k) Mutate(screen, rng);
        if (step == 30) enc.Invalidate();  // as after a resume: full repaint
        std::string out;
        enc.Encode(screen, out);
        term.Feed(out);
        if (testing::Test::HasFatalFailure()) return;
        ExpectShows(term, screen, c.caps,
                    std::string(c.name) + " seed " + std::to_string(seed) + " step " + std::to_string(step));
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(ScreenEncoder, SendsOnlyWhatChanged) {
  TTermCaps caps;
  caps.rep = caps.bce = true;
  TScreenEncoder enc;
  enc.Configure(caps, 80, 25);
  TScreenBuffer screen(80, 25);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) screen.At(x, y) = {static_cast<std::uint8_t>('A' + (x + y) % 26), 0x1E};
  std::string out;
  EXPECT_EQ(enc.Encode(screen, out), 2000);
  out.clear();
  EXPECT_EQ(enc.Encode(screen, out), 0);
  EXPECT_EQ(out, "") << "an unchanged screen sends nothing";

  screen.At(40, 12) = {'#', 0x1E};
  EXPECT_EQ(enc.Encode(screen, out), 1);
  EXPECT_EQ(out, "\x1b[13;41H#");

  // A blank whose foreground alone changed looks the same: nothing to send.
  screen.At(0, 0) = {' ', 0x10};
  out.clear();
  enc.Encode(screen, out);
  screen.At(0, 0) = {' ', 0x1F};
  out.clear();
  EXPECT_EQ(enc.Encode(screen, out), 1);
  EXPECT_EQ(out, "");
}

TEST(ScreenEncoder, CursorFollowsTheProgram) {
  TTermCaps caps;
  caps.rep = caps.bce = true;
  TScreenEncoder enc;
  enc.Configure(caps, 80, 25);
  TTermModel term(80, 25);
  TScreenBuffer screen(80, 25);
  std::string out;
  enc.Encode(screen, out);
  struct Step {
    int x, y;
    bool visible;
  } steps[] = {{10, 5, true}, {11, 5, true}, {0, 24, true}, {79, 0, true}, {3, 3, false}, {5, 7, true}};
  for (const Step& s : steps) {
    enc.SetCursor(s.x, s.y, s.visible, false);
    enc.EncodeCursor(out);
    term.Feed(out);
    out.clear();
    EXPECT_EQ(term.CursorVisible(), s.visible);
    if (s.visible) {
      EXPECT_EQ(term.X(), s.x);
      EXPECT_EQ(term.Y(), s.y);
    }
    EXPECT_FALSE(enc.CursorPending());
  }
  // Drawing moves the terminal's cursor; the flush puts it back.
  screen.At(70, 20) = {'x', 0x07};
  enc.Encode(screen, out);
  enc.EncodeCursor(out);
  term.Feed(out);
  EXPECT_EQ(term.X(), 5);
  EXPECT_EQ(term.Y(), 7);
}

TEST(ScreenEncoder, BoxCharactersBecomeUnicodeGlyphs) {
  TTermCaps caps;
  TScreenEncoder enc;
  enc.Configure(caps, 80, 25);
  TScreenBuffer screen(80, 25);
  const std::string box = "\xC9\xCD\xBB\xBA\xC8\xBC\xDA\xC4\xBF\xB3\xC0\xD9\xB0\xB1\xB2\xDB";
  for (std::size_t i = 0; i < box.size(); ++i) screen.At(static_cast<int>(i), 0) = {static_cast<std::uint8_t>(box[i]), 0x07};
  std::string out;
  enc.Encode(screen, out);
  EXPECT_NE(out.find("\u2554\u2550\u2557\u2551\u255A\u255D\u250C\u2500\u2510\u2502\u2514\u2518\u2591\u2592\u2593\u2588"),
            std::string::npos);
}

// ---- the driver on a pseudo terminal ----

class TPtyTest : public testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    setenv("TERM", "xterm-256color", 1);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  std::string ReadMaster() {
    std::string got;
    char buf[8192];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  std::unique_ptr<toolkit::TTerminalDriver> Open(const machine::TTermProfile* profile = nullptr) {
    toolkit::TTerminalOptions o;
    o.inFd = o.outFd = slave_;
    o.profile = profile;
    o.escapeDelayMs = 20;
    std::string error;
    auto d = toolkit::TTerminalDriver::Open(o, error);
    EXPECT_NE(d, nullptr) << error;
    return d;
  }
  int master_ = -1, slave_ = -1;
  termios before_{};
};

TEST_F(TPtyTest, EntersAndLeavesTheAlternateScreenAndRestoresTheMode) {
  {
    auto d = Open();
    ASSERT_NE(d, nullptr);
    const std::string enter = ReadMaster();
    EXPECT_NE(enter.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(enter.find("\x1b[?1006h"), std::string::npos) << "SGR mouse reporting on";
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    std::string error;
    toolkit::TTerminalOptions o;
    o.inFd = o.outFd = slave_;
    EXPECT_EQ(toolkit::TTerminalDriver::Open(o, error), nullptr) << "a second driver on the same terminal";
    EXPECT_FALSE(error.empty());

    d->Suspend();
    EXPECT_NE(ReadMaster().find("\x1b[?1049l"), std::string::npos);
    termios mid{};
    tcgetattr(slave_, &mid);
    EXPECT_EQ(mid.c_lflag, before_.c_lflag) << "normal mode while suspended";
    d->Resume();
    EXPECT_NE(ReadMaster().find("\x1b[?1049h"), std::string::npos);
  }
  const std::string leave = ReadMaster();
  EXPECT_NE(leave.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(leave.find("\x1b[?1000l"), std::string::npos);
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
}

// Waits up to 5 s for one input event.
bool NextInput(toolkit::TTerminalDriver& d, toolkit::TRawInput& ev) {
  for (int i = 0; i < 50; ++i)
    if (d.WaitInput(ev, 100)) return true;
  return false;
}

TEST_F(TPtyTest, Vt100GetsNoAlternateScreenNoMouseAndEscapePrefixKeys) {
  const machine::TTermProfile vt100 = machine::LoadTermProfile("vt100", "ANSI_X3.4-1968");
  auto d = Open(&vt100);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->HasAlternateScreen());
  EXPECT_TRUE(d->IsMonochrome()) << "a terminal without colours";
  const std::string enter = ReadMaster();
  EXPECT_EQ(enter.find("[?1049h"), std::string::npos);
  EXPECT_EQ(enter.find("[?1000h"), std::string::npos) << "no mouse on a VT100";
  EXPECT_EQ(enter.find("[?2004h"), std::string::npos) << "no bracketed paste";
  EXPECT_NE(enter.find(")0"), std::string::npos) << "the line-drawing set made ready";
  struct {
    std::string bytes;
    std::uint16_t code;
    std::uint8_t shift;
  } cases[] = {
      {"" "5", 0x3F00, 0},                 // F5
      {"" "0", 0x4400, 0},                 // F10
      {"" "x", 0x2D00, toolkit::kfAlt},    // Alt+X
      {"", 0x001B, 0},                 // Esc at once
      {"P", 'P', toolkit::kfLeftShift},        // a capital is typed with Shift
      {"p", 'p', 0},
      {"OP", 0x3B00, 0},                   // its own F1
  };
  for (const auto& c : cases) {
    Type(c.bytes);
    toolkit::TRawInput ev;
    ASSERT_TRUE(NextInput(*d, ev)) << c.bytes.substr(1);
    EXPECT_EQ(ev.keyCode, c.code) << c.bytes.substr(1);
    EXPECT_EQ(ev.shiftState & (toolkit::kfLeftShift | toolkit::kfAlt), c.shift) << c.bytes.substr(1);
  }
  // A lone Esc is still Esc, once the longer wait for a second key is over.
  Type("");
  toolkit::TRawInput ev;
  ASSERT_TRUE(NextInput(*d, ev));
  EXPECT_EQ(ev.keyCode, 0x001B);
}

TEST_F(TPtyTest, KittyKeyboardProtocolWhereTheTerminalAnswers) {
  auto d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(ReadMaster().find("[?u"), std::string::npos) << "the query";
  Type("[?0u[1;65A");  // the answer, then Up with Caps Lock
  toolkit::TRawInput ev;
  ASSERT_TRUE(NextInput(*d, ev));
  EXPECT_EQ(ev.keyCode, 0x4800);
  EXPECT_NE(ReadMaster().find("[>1u"), std::string::npos) << "keys asked for as CSI u";
  EXPECT_EQ(machine::Bios_KeyboardFlags() & 0x60, 0x40) << "Caps Lock for the key-state view";
  Type("[1;129B");
  ASSERT_TRUE(NextInput(*d, ev));
  EXPECT_EQ(machine::Bios_KeyboardFlags() & 0x60, 0x20);
  d->Suspend();
  EXPECT_NE(ReadMaster().find("[<u"), std::string::npos) << "taken back when leaving";
  machine::Bios_SetReportedLocks(0);
}

TEST_F(TPtyTest, KeysAndMouseArriveDecoded) {
  auto d = Open();
  ASSERT_NE(d, nullptr);
  ReadMaster();
  Type("\x1bx\x1b[18;2~\x1b[20;5~\x1b[1;3S\r\x7f\x1b[<0;5;3M\x1b[<0;5;3m");
  struct Want {
    toolkit::TRawInput::Kind kind;
    std::uint16_t code;
  } wants[] = {{toolkit::TRawInput::Key, 0x2D00},     {toolkit::TRawInput::Key, 0x5A00}, {toolkit::TRawInput::Key, 0x6600},
               {toolkit::TRawInput::Key, 0x6B00},     {toolkit::TRawInput::Key, 0x000D}, {toolkit::TRawInput::Key, 0x0008},
               {toolkit::TRawInput::MouseDown, 0},    {toolkit::TRawInput::MouseUp, 0}};
  for (const Want& w : wants) {
    toolkit::TRawInput ev;
    ASSERT_TRUE(d->WaitInput(ev, 2000));
    EXPECT_EQ(ev.kind, w.kind);
    if (w.kind == toolkit::TRawInput::Key) {
      EXPECT_EQ(ev.keyCode, w.code) << std::hex << ev.keyCode;
    } else {
      EXPECT_EQ(ev.x * 100 + ev.y, 402);
    }
  }
  // A lone ESC is Esc once the escape delay has passed.
  Type("\x1b");
  toolkit::TRawInput ev;
  ASSERT_TRUE(d->WaitInput(ev, 2000));
  EXPECT_EQ(ev.keyCode, 0x001B);
  EXPECT_FALSE(d->WaitInput(ev, 0));
  EXPECT_FALSE(d->InputPending());
  Type("q");
  EXPECT_TRUE(d->InputPending());
  ASSERT_TRUE(d->WaitInput(ev, 0));
  EXPECT_EQ(ev.keyCode, 'q');
}

TEST_F(TPtyTest, ResizeIsReportedAndASmallTerminalGetsAMessage) {
  auto d = Open();
  ASSERT_NE(d, nullptr);
  TScreenBuffer screen(80, 25);
  d->Flush(screen);
  ReadMaster();
  struct Step {
    int cols, rows;
    int wantRows;
    bool small;
  } steps[] = {{100, 40, 25, false}, {70, 20, 25, true}, {80, 25, 25, false}};
  for (const Step& s : steps) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(s.cols);
    ws.ws_row = static_cast<unsigned short>(s.rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    raise(SIGWINCH);
    toolkit::TRawInput ev;
    ASSERT_TRUE(d->WaitInput(ev, 2000));
    EXPECT_EQ(ev.kind, toolkit::TRawInput::Resize);
    EXPECT_EQ(d->Rows(), s.wantRows);
    EXPECT_EQ(d->TooSmall(), s.small);
    d->Flush(screen);
    const std::string shown = ReadMaster();
    EXPECT_EQ(shown.find("too small") != std::string::npos, s.small) << s.cols << "x" << s.rows;
    // Keys typed at a screen that cannot be shown do nothing.
    Type("k");
    const bool got = d->WaitInput(ev, 100);
    EXPECT_EQ(got, !s.small) << s.cols << "x" << s.rows;
    if (got) {
      EXPECT_EQ(ev.keyCode, 'k');
    }
  }
  // Up to 50 rows when the program allows them.
  d->SetRowLimits(25, 50);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 43;
  ioctl(master_, TIOCSWINSZ, &ws);
  raise(SIGWINCH);
  toolkit::TRawInput ev;
  ASSERT_TRUE(d->WaitInput(ev, 2000));
  EXPECT_EQ(d->Rows(), 43);
}

TEST(TerminalDriver, RefusesWhatIsNoTerminalAndWritesNothingToIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  toolkit::TTerminalOptions o;
  o.inFd = fds[0];
  o.outFd = fds[1];
  std::string error;
  EXPECT_EQ(toolkit::TTerminalDriver::Open(o, error), nullptr);
  EXPECT_FALSE(error.empty());
  close(fds[1]);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), 0) << "escape sequences written to a pipe";
  close(fds[0]);
}

// A child process takes the terminal over and ends without tidying up: by
// exit() or by a signal. The terminal must be back in its normal mode.
TEST_F(TPtyTest, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* name;
    int signal;  // 0: exit(3) with the driver still open
  } cases[] = {{"exit", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}};
  for (const Case& c : cases) {
    ReadMaster();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A local: exit() does not destroy it, so only the exit hook restores.
      toolkit::TTerminalOptions o;
      o.inFd = o.outFd = slave_;
      std::string error;
      std::unique_ptr<toolkit::TTerminalDriver> keep = toolkit::TTerminalDriver::Open(o, error);
      if (!keep) _exit(99);
      if (c.signal != 0) raise(c.signal);
      std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.signal == 0) {
      ASSERT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), 3) << c.name;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name << ": the signal was not passed on";
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
    }
    const std::string shown = ReadMaster();
    const auto enter = shown.find("\x1b[?1049h");
    const auto leave = shown.rfind("\x1b[?1049l");
    ASSERT_NE(enter, std::string::npos) << c.name;
    ASSERT_NE(leave, std::string::npos) << c.name << ": never left the alternate screen";
    EXPECT_GT(leave, enter) << c.name;
    EXPECT_NE(shown.find("\x1b[?1000l", enter), std::string::npos) << c.name << ": mouse reporting left on";
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag) << c.name;
    EXPECT_EQ(after.c_iflag, before_.c_iflag) << c.name;
    EXPECT_EQ(after.c_oflag, before_.c_oflag) << c.name;
  }
}

TEST_F(TPtyTest, ClosedTerminalEndsInput) {
  auto d = Open();
  ASSERT_NE(d, nullptr);
  ReadMaster();
  close(master_);
  master_ = -1;
  toolkit::TRawInput ev;
  EXPECT_FALSE(d->WaitInput(ev, 2000));
  EXPECT_TRUE(d->InputClosed());
}

}  // namespace
