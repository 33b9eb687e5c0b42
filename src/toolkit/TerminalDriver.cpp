/*
 * Turns a grid of character and attribute cells into terminal escape sequences, and the terminal's
 * bytes back into key, mouse and resize events. The encoder keeps a shadow of what the terminal
 * shows, with its pen and cursor state, and sends the difference; when something else has written
 * to the screen, that knowledge has to be dropped with Invalidate or Configure. The driver sets
 * raw mode and copies its enter and leave sequences into a global that signal handlers read; the
 * handlers wake its poll loop through a pipe. Control runs from Open through Start to Flush and
 * WaitInput, with Suspend and Resume as a pair in between, and the destructor gives the terminal
 * back.
 */
#include "toolkit/TerminalDriver.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "machine/Cp437.h"
#include "machine/bios/Console.h"

namespace toolkit {

// ===========================================================================
// TScreenEncoder
// ===========================================================================
namespace {

// Monochrome rendering flags.
enum : int { kMonoBold = 1, kMonoUnderline = 2, kMonoReverse = 4 };

// Digits are stored lowest first and copied out in reverse: 120 is kept as 0, 2, 1 and appended as
// "120". The do loop lets zero print as "0". n must not be negative, since the remainder would
// then give characters below '0'.
void AppendNum(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

// CSI n f, with n left out where it is the default 1.
void AppendCsi(std::string& out, int n, char f) {
  // For example, n = 1 with 'C' gives ESC [ C, and n = 5 gives ESC [ 5 C.
  out += "\x1b[";
  if (n != 1) AppendNum(out, n);
  out += f;
}

// Whether a terminfo reset also switches the character set back (vt100's
// sgr0 ends with SI): the line-drawing state is unknown afterwards.
bool ResetTouchesCharset(const std::string& sgr0) {
  // SI (0x0F) selects the G0 set, and ESC ( B makes G0 plain ASCII; either one can end line
  // drawing.
  return sgr0.find('\x0f') != std::string::npos || sgr0.find("\x1b(B") != std::string::npos;
}

}  // namespace

TTermCaps TTermCaps::Of(const machine::TTermProfile& profile, bool monochrome) {
  TTermCaps caps;
  caps.term = profile;
  caps.rep = profile.rep;
  caps.bce = profile.bce;
  caps.hpa = profile.hpa;
  caps.vpa = profile.vpa;
  // Without a way to turn automatic wrap off, and without the delayed wrap that xenl stands for, a
  // character in the bottom right cell would scroll the screen. EncodeRows leaves that cell alone
  // when this is set.
  caps.noLastCell = profile.found && profile.rmam.empty() && !profile.xenl;
  // Both shapes are needed, because EncodeCursor switches back and forth between them.
  caps.cursorShape = !profile.cursorBlock.empty() && !profile.cursorUnderline.empty();
  if (profile.found) {
    // Only what terminfo names: a terminal without them keeps its cursor shown.
    caps.hideCursor = profile.civis;
    caps.showCursor = profile.civis.empty() ? std::string() : profile.cnorm;
  }
  // SetColour needs at least the eight basic colours, so a smaller palette gets the monochrome
  // rendering.
  caps.monochrome = monochrome || profile.colours < 8;
  return caps;
}

// Sizes are kept at 1 or more, so that termCols_ - 1 in Advance is a valid column. The state of
// the terminal is forgotten, which makes the next Encode a full repaint.
void TScreenEncoder::Configure(const TTermCaps& caps, int termColumns, int termRows) {
  caps_ = caps;
  termCols_ = std::max(1, termColumns);
  termRows_ = std::max(1, termRows);
  Invalidate();
}

// Forgets what the terminal shows but keeps last_, so the count returned by Encode still reflects
// changes made by the program and not the repaint. The -1 values match neither on nor off, so
// EncodeCursor sends visibility and shape again.
void TScreenEncoder::Invalidate() {
  full_ = true;
  state_ = TState{};
  shownVisible_ = -1;
  shownShape_ = -1;
}

// Reduces a cell to what can be seen of it: the character in the high byte, the attribute or the
// monochrome flags in the low byte. Cells that look alike get equal values, so a change nobody
// could see costs no output. 'A' with attribute 0x1E becomes 0x411E.
std::uint16_t TScreenEncoder::Visual(const TScreenCell& c) const {
  std::uint8_t ch = c.ch;
  if (ch == 0 || ch == 0xFF) ch = ' ';
  std::uint8_t attr = c.attr;
  if (!caps_.monochrome) {
    if (!caps_.term.brightBackground && (attr & 0x80)) {
      // No bright backgrounds: the dark one, with a foreground that stays
      // visible on it.
      attr &= 0x7F;
      // Dropping the top bit can make both colours equal, so the foreground is brightened: 0x91
      // becomes 0x11 and then 0x19. 0x97 becomes 0x17 and stays readable as it is.
      if ((attr & 0x07) == (attr >> 4) && !(attr & 0x08)) attr |= 0x08;
    }
    // A space with 0x1E and one with 0x17 both become 0x2010, so they join into one run in
    // EmitCells.
    if (ch == ' ') attr &= 0xF0;  // a blank shows only its background
    return static_cast<std::uint16_t>(ch << 8 | attr);
  }
  // Monochrome: reverse for a light background, underline for foreground
  // blue, bold for a bright foreground; black on black is invisible.
  if ((attr & 0x77) == 0) return static_cast<std::uint16_t>(' ' << 8);
  // Attribute 0x09 gives bold and underline, and 0x70 gives reverse. A light background wins over
  // underline, so 0x71 is plain reverse.
  int m = (attr & 0x08) ? kMonoBold : 0;
  if (((attr >> 4) & 7) == 7)
    m |= kMonoReverse;
  else if ((attr & 7) == 1)
    m |= kMonoUnderline;
  // Boldness does not show on a blank; dropping it makes more blanks equal.
  if (ch == ' ') m &= ~kMonoBold;
  return static_cast<std::uint16_t>(ch << 8 | m);
}

// Finds the shortest way to the target. It starts with the absolute position and, if the row is
// known, tries each vertical step with each horizontal one. From column 5, row 3 to column 0, row
// 4, LF and CR take 2 bytes where ESC [ 5 H takes 4.
void TScreenEncoder::Move(TState& s, int x, int y, std::string& out) const {
  if (s.cy == y && s.xKnown && s.cx == x) return;
  std::string best;
  best.reserve(16);
  best += "\x1b[";
  // Row and column count from 1 on the terminal and default to 1, so the top left corner is plain
  // ESC [ H and column 0 needs the row alone.
  if (y != 0 || x != 0) AppendNum(best, y + 1);
  if (x != 0) {
    best += ';';
    AppendNum(best, x + 1);
  }
  best += 'H';
  // A negative row means the position is unknown, which leaves the absolute sequence as the sole
  // choice.
  if (s.cy >= 0) {
    std::array<std::string, 4> vert;
    std::size_t nv = 0;
    const int dy = y - s.cy;
    if (dy == 0) {
      vert[nv++] = "";
    } else if (dy > 0) {
      // LF keeps the column because Start turns output processing off. Beyond four rows the CSI
      // form is shorter: ESC [ 5 B is 4 bytes.
      if (dy <= 4) vert[nv++] = std::string(static_cast<std::size_t>(dy), '\n');
      AppendCsi(vert[nv++], dy, 'B');
    } else {
      AppendCsi(vert[nv++], -dy, 'A');
    }
    if (caps_.vpa) AppendCsi(vert[nv++], y + 1, 'd');
    std::array<std::string, 5> horiz;
    std::size_t nh = 0;
    // Relative column steps need a known column. The CR and absolute column forms below work
    // without one.
    if (s.xKnown) {
      const int dx = x - s.cx;
      if (dx == 0) {
        horiz[nh++] = "";
      } else if (dx > 0) {
        AppendCsi(horiz[nh++], dx, 'C');
      } else {
        if (-dx <= 4) horiz[nh++] = std::string(static_cast<std::size_t>(-dx), '\b');
        AppendCsi(horiz[nh++], -dx, 'D');
      }
    }
    // CR gives a fixed starting point at column 0, from which a step right reaches x.
    horiz[nh] = "\r";
    if (x > 0) AppendCsi(horiz[nh], x, 'C');
    ++nh;
    if (caps_.hpa) AppendCsi(horiz[nh++], x + 1, 'G');
    for (std::size_t v = 0; v < nv; ++v) {
      for (std::size_t h = 0; h < nh; ++h) {
        // A tie keeps the candidate found first, beginning with the absolute position.
        if (vert[v].size() + horiz[h].size() < best.size()) best = vert[v] + horiz[h];
      }
    }
  }
  out += best;
  s.cx = x;
  s.cy = y;
  s.xKnown = true;
}

// Sends just the parts of the colour that differ from the pen in s and records them there. For a
// blank the foreground does not matter, so it is left as it is unless a reset forces it.
void TScreenEncoder::SetColour(TState& s, int fg, int bg, bool blank, std::string& out) const {
  const machine::TTermProfile& t = caps_.term;
  // With 8 colours a bright foreground is the dark one in bold; a blank
  // keeps the boldness it finds.
  const bool eight = t.colours < 16;
  const int fgOut = eight ? (fg & 7) : fg;
  // With eight colours, foreground 14 becomes colour 6 in bold. Sixteen colours need no bold, so
  // the value stays 0 and is not used.
  const int wantBold = !eight ? 0 : blank ? (s.bold == 1 ? 1 : 0) : (fg >= 8 ? 1 : 0);
  // Unknown boldness (-1) also leads to a reset when bold is not wanted. As the reset loses both
  // colours, needFg and needBg are then forced on, even for a blank.
  const bool boldOff = eight && wantBold == 0 && s.bold != 0;  // a reset, which forgets the colours
  const bool boldOn = eight && wantBold == 1 && s.bold != 1;
  const bool needFg = (!blank && s.fg != fgOut) || boldOff;
  const bool needBg = s.bg != bg || boldOff;
  if (!needFg && !needBg && !boldOn) return;
  const auto fi = static_cast<std::size_t>(fgOut), bi = static_cast<std::size_t>(bg);
  // An empty first entry means the profile has no plain SGR parameters; the terminal's own strings
  // are then sent one after another.
  if (!t.sgrFg[0].empty()) {
    // Plain SGR: one sequence for everything.
    out += "\x1b[";
    bool first = true;
    auto add = [&](const std::string& p) {
      if (!first) out += ';';
      out += p;
      first = false;
    };
    // Parameters act from left to right, so the reset must stand before bold and the colours or it
    // would wipe them out.
    if (boldOff) add("0");
    if (boldOn) add("1");
    if (needFg) add(t.sgrFg[fi]);
    if (needBg) add(t.sgrBg[bi]);
    out += 'm';
  } else {
    if (boldOff) {
      out += t.sgr0;
      // The reset may have left the line-drawing set, so the next SetLineDrawing call must not
      // trust the old state.
      if (ResetTouchesCharset(t.sgr0)) s.acs = -1;
    }
    if (boldOn) out += t.bold;
    if (needFg) out += t.fg[fi];
    if (needBg) out += t.bg[bi];
  }
  // A foreground skipped for a blank is not recorded, because the terminal still holds the earlier
  // one.
  if (needFg) s.fg = fgOut;
  if (needBg) s.bg = bg;
  if (eight) s.bold = wantBold;
}

// Brings the pen in s to the look that Visual computed. In colour the low four bits are the
// foreground and the high four the background; in monochrome the low byte holds the kMono flags.
void TScreenEncoder::SetAttr(TState& s, std::uint16_t vis, std::string& out) const {
  const bool blank = (vis >> 8) == ' ';
  const int attr = vis & 0xFF;
  if (!caps_.monochrome) {
    SetColour(s, attr & 15, attr >> 4, blank, out);
    return;
  }
  const machine::TTermProfile& t = caps_.term;
  int want = attr;
  // A blank takes over the boldness already set, so a space between bold words does not switch it
  // off and on again.
  if (blank && s.mono >= 0) want = (want & ~kMonoBold) | (s.mono & kMonoBold);
  if (s.mono == want) return;
  if (!t.ansiAttributes) {
    // Attributes only as the terminal names them: reset, then set each.
    out += t.sgr0;
    if (ResetTouchesCharset(t.sgr0)) s.acs = -1;
    if (want & kMonoBold) out += t.bold;
    if (want & kMonoUnderline) out += t.underline;
    if (want & kMonoReverse) out += t.reverse;
    s.mono = want;
    return;
  }
  // Starts from a clean pen and sets what is wanted: bold with underline gives ESC [ 0 ; 1 ; 4 m,
  // and no attribute at all gives the short ESC [ m.
  std::string reset = "\x1b[";
  if (want != 0) reset += '0';
  if (want & kMonoBold) reset += ";1";
  if (want & kMonoUnderline) reset += ";4";
  if (want & kMonoReverse) reset += ";7";
  reset += 'm';
  // Switching single attributes needs a known pen and a terminal that understands 22, 24 and 27.
  // From bold to bold with underline, ESC [ 4 m (4 bytes) beats the full form (8 bytes). From both
  // to none, the short reset wins.
  if (s.mono >= 0 && t.ecmaResets) {
    std::string inc = "\x1b[";
    auto add = [&](const char* code) {
      // A size above 2 means that a code already follows ESC [, so a separator is due.
      if (inc.size() > 2) inc += ';';
      inc += code;
    };
    const int diff = want ^ s.mono;
    if (diff & kMonoBold) add(want & kMonoBold ? "1" : "22");
    if (diff & kMonoUnderline) add(want & kMonoUnderline ? "4" : "24");
    if (diff & kMonoReverse) add(want & kMonoReverse ? "7" : "27");
    inc += 'm';
    if (inc.size() < reset.size()) reset = inc;
  }
  out += reset;
  s.mono = want;
}

// An unknown state (-1) equals neither on nor off, so the sequence is then sent. UTF-8 terminals
// and those without smacs get no switching.
void TScreenEncoder::SetLineDrawing(TState& s, bool on, std::string& out) const {
  if (s.acs == static_cast<int>(on) || caps_.term.smacs.empty() || caps_.term.charset == machine::TCharset::Utf8) return;
  out += on ? caps_.term.smacs : caps_.term.rmacs;
  s.acs = on ? 1 : 0;
}

// With 80 columns, two cells written from column 78 lead to 80, which is stored as column 79 with
// xKnown false. The next Move then has to use CR or an absolute column.
void TScreenEncoder::Advance(TState& s, int n) const {
  s.cx += n;
  if (s.cx >= termCols_) {
    // At the right margin the column depends on the terminal's wrap rules.
    s.cx = termCols_ - 1;
    s.xKnown = false;
  }
}

// Draws cells x0 up to but not including x1 as runs of equal values. The cursor must already stand
// at x0. It changes s and out but not the shadow, so EncodeRows can also use it on copies to
// measure a result.
void TScreenEncoder::EmitCells(TState& s, int, int x0, int x1, const std::uint16_t* vis, std::string& out) const {
  const auto& glyphs = caps_.term.glyph;
  const auto& acs = caps_.term.acs;
  int i = x0;
  while (i < x1) {
    int j = i + 1;
    while (j < x1 && vis[j] == vis[i]) ++j;
    const int n = j - i;
    const std::uint16_t v = vis[i];
    SetAttr(s, v, out);
    // Erasing stands in for spaces if the run reaches the terminal's right edge and the terminal
    // erases with the current background. ESC [ K is 3 bytes, so it pays from four cells on.
    if (j == x1 && x1 == width_ && width_ == termCols_ && caps_.bce && (v >> 8) == ' ' && n >= 4 &&
        (!caps_.monochrome || (v & 0xFF) == 0)) {  // erasing carries colours, not underline or reverse
      // Erasing does not move the cursor, so Advance is not called and s stays at the start of the
      // run.
      out += "\x1b[K";  // the rest of the line: erased with the current background
      i = j;
      continue;
    }
    // A space that is not in the line-drawing set is drawn with either set selected, so it causes
    // no switch.
    const std::string& g = glyphs[v >> 8];
    if (acs[v >> 8])
      SetLineDrawing(s, true, out);
    else if ((v >> 8) != ' ')
      SetLineDrawing(s, false, out);  // the set would show letters as lines
    out += g;
    if (n > 1) {
      const int more = n - 1;
      const std::size_t plain = static_cast<std::size_t>(more) * g.size();
      // Twenty dashes go out as one dash and ESC [ 19 b, 6 bytes in place of 20. The cost is
      // rounded up for a single repeat, where the number is left out.
      const std::size_t rep = more < 10 ? 4 : more < 100 ? 5 : 6;  // CSI n b
      // Only ASCII is repeated: tmux, for one, ignores a repeat of a UTF-8
      // character even where the terminal type claims the capability.
      const bool ascii = (v >> 8) >= 0x20 && (v >> 8) < 0x7F && !acs[v >> 8];
      if (caps_.rep && ascii && rep < plain) {
        AppendCsi(out, more, 'b');
      } else {
        for (int k = 0; k < more; ++k) out += g;
      }
    }
    Advance(s, n);
    i = j;
  }
}

// Appends what brings the terminal from its last known state to the given screen, and returns how
// many cells the program changed since the last call. The two differ: last_ holds raw cells for
// the count, shadow_ holds visible values for the output. After Invalidate much may be sent while
// the count is 0.
int TScreenEncoder::Encode(const TScreenBuffer& screen, std::string& out) {
  const int w = std::min(screen.Width(), termCols_);
  const int h = std::min(screen.Height(), termRows_);
  // A new drawing area makes both stored grids useless, since their rows are laid out by width.
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    full_ = true;
    last_.assign(static_cast<std::size_t>(std::max(0, w * h)), TScreenCell{0, 0});
  }
  const std::size_t cells = static_cast<std::size_t>(std::max(0, w * h));
  if (shadow_.size() != cells) shadow_.assign(cells, kUnknown);
  row_.resize(static_cast<std::size_t>(std::max(0, w)));

  // Counted on raw cells, so a change that Visual hides, such as the foreground of a space, still
  // counts.
  int changed = 0;
  for (int y = 0; y < h; ++y) {
    TScreenCell* lastRow = last_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      const TScreenCell& c = screen.At(x, y);
      if (!(lastRow[x] == c)) {
        ++changed;
        lastRow[x] = c;
      }
    }
  }

  if (!full_) {
    EncodeRows(screen, out);
    return changed;
  }
  full_ = false;
  // The clear covers the whole terminal, so this shorter way is taken just when the screen fills
  // it. It also depends on the clear using the current background.
  if (caps_.bce && w == termCols_ && h == termRows_ && w > 0 && h > 0) {
    // Clear the screen to a blank of one background, then draw what differs
    // from it; of the commonest blank backgrounds, the one giving the
    // shortest output.
    std::array<int, 256> count{};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Counts the blanks by their low byte, which is the background in colour.
        const std::uint16_t v = Visual(screen.At(x, y));
        if ((v >> 8) == ' ') ++count[v & 0xFF];
      }
    std::array<int, 3> candidates{-1, -1, -1};
    if (caps_.monochrome) {
      candidates[0] = 0;  // erasing carries colours only, so a monochrome screen clears to normal
    } else {
      for (int& c : candidates) {
        const auto it = std::max_element(count.begin(), count.end());
        // The first candidate passes even with a count of zero, as c is then candidates[0] itself;
        // a screen without blanks thus still gets a background to clear to. Later candidates stop
        // at zero. Setting the count to -1 keeps a choice from being picked twice.
        if (*it == 0 && c != candidates[0]) break;
        c = static_cast<int>(it - count.begin());
        *it = -1;
      }
    }
    std::string best;
    TState bestState;
    std::vector<std::uint16_t> bestShadow;
    // Each candidate is encoded in full, because the cheapest background cannot be told from the
    // counts alone. EncodeRows changes state_ and shadow_, so the winner's copies are kept and put
    // back at the end.
    for (int c : candidates) {
      if (c < 0) continue;
      const std::uint16_t blank = static_cast<std::uint16_t>(' ' << 8 | c);
      std::string trial;
      state_ = TState{};
      // Colours or attributes may be left over from before. After this reset the pen is known to
      // be normal, and SetAttr adds nothing for the normal blank.
      if (caps_.monochrome) {
        trial += "\x1b[m";
        state_.mono = 0;
      }
      SetAttr(state_, blank, trial);
      // The background has to be set before the clear, since the clear fills with it.
      trial += "\x1b[H\x1b[2J";
      state_.cx = 0;
      state_.cy = 0;
      state_.xKnown = true;
      // After the clear the terminal shows this blank everywhere, so EncodeRows draws just the
      // cells that look different.
      std::fill(shadow_.begin(), shadow_.end(), blank);
      EncodeRows(screen, trial);
      // On a tie the earlier, more frequent background stays.
      if (best.empty() || trial.size() < best.size()) {
        best = std::move(trial);
        bestState = state_;
        bestShadow = shadow_;
      }
    }
    out += best;
    state_ = bestState;
    shadow_ = std::move(bestShadow);
  } else {
    state_ = TState{};
    out += "\x1b[0m\x1b[H\x1b[2J";
    // What the clear left behind is not relied on here; the cells are marked unknown so that they
    // get drawn.
    std::fill(shadow_.begin(), shadow_.end(), kUnknown);
    state_.cx = 0;
    state_.cy = 0;
    state_.xKnown = true;
    EncodeRows(screen, out);
  }
  return changed;
}

// Works row by row: finds a run of differing cells, draws it, then crosses the unchanged gap to
// the next. state_ must match the real cursor and pen, and shadow_ and row_ must have been sized
// by Encode.
void TScreenEncoder::EncodeRows(const TScreenBuffer& screen, std::string& out) {
  const int w = width_, h = height_;
  const bool skipLast = caps_.noLastCell && w == termCols_ && h == termRows_;
  for (int y = 0; y < h; ++y) {
    std::uint16_t* shadowRow = shadow_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) row_[static_cast<std::size_t>(x)] = Visual(screen.At(x, y));
    const std::uint16_t* vis = row_.data();
    auto differs = [&](int x) {
      // The bottom right cell is reported as unchanged on a terminal that would scroll, so it is
      // not drawn.
      if (skipLast && y == h - 1 && x == w - 1) return false;
      return shadowRow[x] != vis[x];
    };
    int x = 0;
    while (x < w && !differs(x)) ++x;
    if (x < w) Move(state_, x, y, out);
    while (x < w) {
      int e = x;
      while (e < w && differs(e)) ++e;
      EmitCells(state_, y, x, e, vis, out);
      // The shadow follows at once, so it holds what has been sent. Cells rewritten in a gap
      // already match it.
      std::copy(vis + x, vis + e, shadowRow + x);
      int n = e;
      while (n < w && !differs(n)) ++n;
      // Nothing else differs in this row, so the unchanged rest is neither rewritten nor crossed.
      if (n >= w) break;
      // Rewrite the unchanged cells between, or jump over them: whichever is shorter.
      TState bridged = state_, moved = state_;
      // Both ways are tried on copies of the state, and the chosen copy becomes the real one. A
      // gap of three one-byte characters in the current colours costs 3 bytes to rewrite and 4 for
      // ESC [ 3 C, so it is rewritten.
      std::string bridge, jump;
      EmitCells(bridged, y, e, n, vis, bridge);
      Move(moved, n, y, jump);
      if (bridge.size() <= jump.size()) {
        out += bridge;
        state_ = bridged;
      } else {
        out += jump;
        state_ = moved;
      }
      x = n;
    }
  }
}

// Records the wish alone; the bytes come from EncodeCursor.
void TScreenEncoder::SetCursor(int x, int y, bool visible, bool insert) {
  wantX_ = x;
  wantY_ = y;
  // A position outside the drawn area hides the cursor instead of moving it to the edge. Before
  // the first Encode the size is still 0, so 80 x 25 is assumed.
  wantVisible_ = visible && x >= 0 && y >= 0 && x < std::min(width_ == 0 ? 80 : width_, termCols_) &&
                 y < std::min(height_ == 0 ? 25 : height_, termRows_);
  wantInsert_ = insert;
}

// Tests the same conditions as EncodeCursor, so the driver can skip a write that would be empty.
// The two must be changed together. An unknown visibility (-1) counts as pending.
bool TScreenEncoder::CursorPending() const {
  if (!wantVisible_) return shownVisible_ != 0;
  if (shownVisible_ != 1) return true;
  if (caps_.cursorShape && shownShape_ != static_cast<int>(wantInsert_)) return true;
  return state_.cy != wantY_ || !state_.xKnown || state_.cx != wantX_;
}

void TScreenEncoder::EncodeCursor(std::string& out) {
  if (!wantVisible_) {
    if (shownVisible_ != 0) out += caps_.hideCursor;
    shownVisible_ = 0;
    return;
  }
  // Drawing cells leaves the cursor wherever the last run ended, so it is brought back here. It is
  // shown last, once position and shape are right.
  if (state_.cy != wantY_ || !state_.xKnown || state_.cx != wantX_) Move(state_, wantX_, wantY_, out);
  if (caps_.cursorShape && shownShape_ != static_cast<int>(wantInsert_)) {
    out += wantInsert_ ? caps_.term.cursorBlock : caps_.term.cursorUnderline;
    shownShape_ = static_cast<int>(wantInsert_);
  }
  if (shownVisible_ != 1) out += caps_.showCursor;
  shownVisible_ = 1;
}

// ===========================================================================
// Terminal state shared with the signal handlers
// ===========================================================================
namespace {

// Holds what the signal handlers need in fixed buffers, so a handler uses neither the heap nor the
// driver object. Start fills it before the handlers are installed.
struct TSignalTerminal {
  volatile std::sig_atomic_t active = 0;  // the terminal is in the toolkit's mode
  volatile std::sig_atomic_t keyboardHeld = 0;  // left, but the keyboard still raw
  int inFd = 0;
  int outFd = 1;
  termios saved{};
  termios raw{};
  // Start and EnableKittyKeys compare the length with this size before they copy.
  char leave[512] = {};
  std::size_t leaveLen = 0;
  char enter[512] = {};
  std::size_t enterLen = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
};
TSignalTerminal gTerm;
// The one driver in charge of the terminal. Open refuses a second one while this is set, and
// AtExitRestore uses it to find the first.
TTerminalDriver* gDriver = nullptr;
// atexit has no counterpart that takes a function back, so registration happens once per process
// even if drivers come and go.
bool gAtExitRegistered = false;

constexpr std::array<int, 10> kFatalSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                            SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr std::array<int, 3> kOtherSignals{SIGWINCH, SIGTSTP, SIGCONT};
// Indexed by signal number; Linux numbers run from 1 to 64, so slot 0 stays empty.
std::array<struct sigaction, 65> gOldActions{};
std::array<bool, 65> gInstalled{};

// Goes on after a partial write or an interruption and gives up on other errors. It does not wait
// for a full output, since it runs inside signal handlers.
void WriteAllRaw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Leaves one letter for HandleWake: 'w' for a new size, 'r' for a repaint. The pipe does not
// block, so a full one drops the byte; those already in it still wake the poll.
void Wake(char what) {
  if (gTerm.wakeWrite >= 0) {
    const ssize_t r = ::write(gTerm.wakeWrite, &what, 1);
    (void)r;
  }
}

// Gives the terminal back from a handler. Each flag is cleared before its work begins, so another
// signal arriving meanwhile does not do the same work again.
void LeaveFromSignal() {
  if (gTerm.keyboardHeld) {
    gTerm.keyboardHeld = 0;
    ::tcsetattr(gTerm.inFd, TCSADRAIN, &gTerm.saved);
  }
  if (!gTerm.active) return;
  gTerm.active = 0;
  WriteAllRaw(gTerm.outFd, gTerm.leave, gTerm.leaveLen);
  ::tcsetattr(gTerm.inFd, TCSADRAIN, &gTerm.saved);
}

extern "C" void OnFatalSignal(int sig) {
  const int savedErrno = errno;
  LeaveFromSignal();
  // Hand the signal to whoever had it before (normally: end the process).
  ::sigaction(sig, &gOldActions[static_cast<std::size_t>(sig)], nullptr);
  // The signal is blocked while its own handler runs, so the raised one waits until the return and
  // then meets the old action. Clearing the mark keeps UninstallSignals from restoring that action
  // again.
  gInstalled[static_cast<std::size_t>(sig)] = false;
  ::raise(sig);
  errno = savedErrno;
}

extern "C" void OnOtherSignal(int sig) {
  // The interrupted code may be about to look at errno, so the handler puts it back.
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    // The new size is read later by HandleWake, outside the handler.
    Wake('w');
  } else if (sig == SIGTSTP) {
    // LeaveFromSignal clears both flags, so they are remembered for SIGCONT. The terminal is
    // handed back first, and then SIGSTOP, which cannot be caught, stops the process.
    const bool wasActive = gTerm.active != 0, wasHeld = gTerm.keyboardHeld != 0;
    LeaveFromSignal();
    gTerm.active = wasActive ? 1 : 0;  // SIGCONT takes the terminal back
    gTerm.keyboardHeld = wasHeld ? 1 : 0;
    ::kill(::getpid(), SIGSTOP);
  } else if (sig == SIGCONT) {
    if (gTerm.active) {
      ::tcsetattr(gTerm.inFd, TCSADRAIN, &gTerm.raw);
      // The enter sequence clears the screen, so the shadow no longer fits; the wake byte has the
      // driver repaint.
      WriteAllRaw(gTerm.outFd, gTerm.enter, gTerm.enterLen);
      Wake('r');
    } else if (gTerm.keyboardHeld) {
      ::tcsetattr(gTerm.inFd, TCSADRAIN, &gTerm.raw);
    }
  }
  errno = savedErrno;
}

void InstallSignals() {
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // left ignored, e.g. under nohup
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    // Just the signals really taken over are marked, so UninstallSignals leaves the ignored ones
    // alone.
    if (::sigaction(sig, &sa, &gOldActions[static_cast<std::size_t>(sig)]) == 0)
      gInstalled[static_cast<std::size_t>(sig)] = true;
  }
  for (int sig : kOtherSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnOtherSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls elsewhere resume by themselves. poll is not restarted even so,
    // which is why ReadInput has to expect an interruption.
    sa.sa_flags = SA_RESTART;
    if (::sigaction(sig, &sa, &gOldActions[static_cast<std::size_t>(sig)]) == 0)
      gInstalled[static_cast<std::size_t>(sig)] = true;
  }
}

void UninstallSignals() {
  for (std::size_t sig = 0; sig < gInstalled.size(); ++sig) {
    if (!gInstalled[sig]) continue;
    ::sigaction(static_cast<int>(sig), &gOldActions[sig], nullptr);
    gInstalled[sig] = false;
  }
}

// Covers a call of exit, which does not run the destructors of local objects. If the terminal was
// left before, Suspend does not send the leave sequence again.
void AtExitRestore() {
  if (gDriver != nullptr) gDriver->Suspend();
}

std::int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so delays and time-outs stay
  // correct.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}


}  // namespace

// ===========================================================================
// TTerminalDriver
// ===========================================================================

TTerminalDriver::TTerminalDriver(const TTerminalOptions& options) : options_(options) {
  minRows_ = std::clamp(options.minRows, 1, 50);
  // The lower bound is minRows_, because std::clamp in Rows needs ordered limits. A minimum of 30
  // with a maximum of 25 gives 30 for both.
  maxRows_ = std::clamp(options.maxRows, minRows_, 50);
}

// Returns null and fills error if the terminal cannot be used. A driver that failed to start is
// destroyed here, and its destructor then does nothing because started_ is still false.
std::unique_ptr<TTerminalDriver> TTerminalDriver::Open(const TTerminalOptions& options, std::string& error) {
  if (gDriver != nullptr) {
    error = "The terminal is already in use by this program.";
    return nullptr;
  }
  std::unique_ptr<TTerminalDriver> d(new TTerminalDriver(options));
  if (!d->Start(error)) return nullptr;
  return d;
}

// Checks and preparations that can fail come before the terminal is touched. Then gTerm is filled,
// the handlers are installed, raw mode is set and the enter sequence is sent, in that order, so a
// fatal signal finds what it needs to restore.
bool TTerminalDriver::Start(std::string& error) {
  const int in = options_.inFd, out = options_.outFd;
  if (!::isatty(in) || !::isatty(out)) {
    error = "Standard input and output must be a terminal.";
    return false;
  }
  termios saved{};
  if (::tcgetattr(in, &saved) != 0) {
    error = std::string("Cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  const machine::TTermProfile& ti = options_.profile != nullptr ? *options_.profile : machine::TerminalProfile();
  if (ti.found && !ti.cup) {
    error = "This terminal cannot position the cursor (TERM names a terminal without cursor addressing).";
    return false;
  }

  // A terminal without colours gets the monochrome rendering whatever the machine says.
  const TTermCaps caps = TTermCaps::Of(ti, options_.colour == TTerminalOptions::TColour::Monochrome);
  alternateScreen_ = ti.AlternateScreen();
  // Key sequences of this terminal that the built-in rules read otherwise.
  for (const auto& [seq, code] : ti.keys) {
    // A fresh decoder with its built-in rules reads the sequence. If it yields exactly this key
    // with nothing left over, no entry is needed; otherwise the sequence is added to the real
    // decoder.
    machine::TKeyDecoder probe;
    probe.Feed(seq);
    machine::TKeyInput k;
    const bool same = probe.Next(k) == machine::TKeyDecoder::TResult::Event && k.keyCode == code && !probe.HasPending();
    if (!same) decoder_.AddSequence(seq, code);
  }
  for (const auto& [seq, code] : ti.shiftedKeys) {
    machine::TKeyDecoder probe;
    probe.Feed(seq);
    machine::TKeyInput k;
    const bool same = probe.Next(k) == machine::TKeyDecoder::TResult::Event && k.keyCode == code && !probe.HasPending();
    if (!same) decoder_.AddSequence(seq, code, machine::kShiftLeft);
  }
  int kbType = 0;
  // The call works on a Linux virtual console and fails in a terminal emulator, so its success is
  // the answer; the type itself is not used.
  linuxConsole_ = ::ioctl(in, KDGKBTYPE, &kbType) == 0;
  machine::TKeyDecoder::TOptions keyOptions;
  keyOptions.utf8 = ti.charset == machine::TCharset::Utf8;
  // The Linux console itself has Alt; a terminal without it (or without
  // function keys) gets Esc + digit and Esc + letter.
  keyOptions.escapePrefix = ti.EscapePrefixKeys() && !linuxConsole_;
  decoder_.SetOptions(keyOptions);

  // The profile's mouse flag also decides on pasted text, modified keys and the kitty query.
  // Turning the mouse option off drops just the mouse modes.
  const bool xtermLike = ti.mouse;
  const std::string mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
  const std::string mouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
  enter_.clear();
  // The alternate screen is entered first, so the clear at the end does not wipe the user's normal
  // screen.
  enter_ += ti.smcup;
  enter_ += ti.rmam;
  enter_ += ti.smkx;
  enter_ += ti.enacs;
  enter_ += caps.hideCursor;
  if (options_.mouse && xtermLike) enter_ += mouseOn;
  if (xtermLike) {
    enter_ += "\x1b[?2004h";  // pasted text arrives bracketed
    enter_ += "\x1b[>4;1m";   // modified keys reported, so Ctrl+Enter differs from Enter
    enter_ += "\x1b[?u";      // does it speak the kitty keyboard protocol (lock keys)?
  }
  enter_ += "\x1b[0m\x1b[H\x1b[2J";
  leave_.clear();
  // Modes are undone before rmcup at the end, so they do not carry over to the normal screen.
  leave_ += "\x1b[0m";
  leave_ += ti.rmacs;
  if (options_.mouse && xtermLike) leave_ += mouseOff;
  if (xtermLike) leave_ += "\x1b[?2004l\x1b[>4m";
  if (caps.cursorShape) leave_ += ti.resetCursorShape;
  leave_ += ti.rmkx;
  leave_ += ti.smam;
  leave_ += caps.showCursor;
  if (ti.rmcup.empty())
    leave_ += "\x1b[H\x1b[2J";  // no alternate screen: leave a clean one
  else
    leave_ += ti.rmcup;
  if (enter_.size() > sizeof gTerm.enter || leave_.size() > sizeof gTerm.leave) {
    error = "The terminal's set-up sequences are too long.";
    return false;
  }

  // A delay given in the options wins. Otherwise ESCDELAY counts if it starts with a number from 0
  // to 2000: "25" gives 25 ms, while "5000" or "abc" gives 40.
  if (const char* env = std::getenv("ESCDELAY"); options_.escapeDelayMs < 0 && env != nullptr) {
    char* end = nullptr;
    const long v = std::strtol(env, &end, 10);
    escapeDelayMs_ = (end != env && v >= 0 && v <= 2000) ? static_cast<int>(v) : 40;
  } else {
    escapeDelayMs_ = options_.escapeDelayMs < 0 ? 40 : options_.escapeDelayMs;
  }

  int pipeFds[2];
  // Non-blocking, so HandleWake can read until the pipe is empty and a handler does not hang on a
  // full one. Programs started with exec do not inherit it.
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("Cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  termios raw = saved;
  // With ICRNL off, Enter arrives as CR and stays distinct from Ctrl+J; with IXON off, Ctrl+S and
  // Ctrl+Q are ordinary keys.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Otherwise LF could be turned into CR LF, and the downward steps in Move would lose their
  // column.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Keys arrive at once and without echo, and Ctrl+C and Ctrl+Z come in as bytes, not as signals.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read returns as soon as one byte is there; waiting with a time limit is left to poll in
  // ReadInput.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  // The active flag is still 0 here, so a signal arriving before raw mode is set leaves the
  // terminal as it is.
  gTerm.inFd = in;
  gTerm.outFd = out;
  gTerm.saved = saved;
  gTerm.raw = raw;
  std::memcpy(gTerm.enter, enter_.data(), enter_.size());
  gTerm.enterLen = enter_.size();
  std::memcpy(gTerm.leave, leave_.data(), leave_.size());
  gTerm.leaveLen = leave_.size();
  gTerm.wakeRead = pipeFds[0];
  gTerm.wakeWrite = pipeFds[1];
  gDriver = this;
  InstallSignals();
  if (!gAtExitRegistered) {
    std::atexit(AtExitRestore);
    gAtExitRegistered = true;
  }

  if (::tcsetattr(in, TCSADRAIN, &raw) != 0) {
    error = std::string("Cannot set the terminal mode: ") + std::strerror(errno);
    // The handlers go before the pipe is closed, so none of them writes to a closed descriptor.
    UninstallSignals();
    gDriver = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    gTerm.wakeRead = gTerm.wakeWrite = -1;
    return false;
  }
  gTerm.active = 1;
  started_ = true;
  // Configure needs the size, so it is read first.
  ReadSize();
  encoder_.Configure(caps, termCols_, termRows_);
  Write(enter_);
  if (TooSmall()) ShowTooSmall();
  return true;
}

TTerminalDriver::~TTerminalDriver() {
  if (!started_) return;  // the terminal was never taken over
  // The terminal is restored while the handlers still stand, and the pipe is closed after they are
  // gone.
  Restore();
  UninstallSignals();
  if (gTerm.wakeRead >= 0) ::close(gTerm.wakeRead);
  if (gTerm.wakeWrite >= 0) ::close(gTerm.wakeWrite);
  gTerm.wakeRead = gTerm.wakeWrite = -1;
  if (gDriver == this) gDriver = nullptr;
}

// May be called repeatedly. A held keyboard is handled first, because suspended_ is already true
// in that state and would end the call.
void TTerminalDriver::Restore() {
  if (!started_) return;
  if (gTerm.keyboardHeld) {
    gTerm.keyboardHeld = 0;
    ::tcsetattr(options_.inFd, TCSADRAIN, &gTerm.saved);
  }
  if (suspended_) return;
  // Both flags change before the bytes go out, so a fatal signal in the middle does not send the
  // leave sequence a second time.
  suspended_ = true;
  gTerm.active = 0;
  Write(leave_);
  ::tcsetattr(options_.inFd, TCSADRAIN, &gTerm.saved);
}

// Sends the whole string, going on after partial writes. If the output is full it waits up to 100
// ms for room and tries again; other errors drop the rest.
void TTerminalDriver::Write(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(options_.outFd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{options_.outFd, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
        continue;
      }
      return;  // the terminal is gone
    }
    bytesWritten_ += static_cast<std::uint64_t>(w);
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void TTerminalDriver::ReadSize() {
  winsize ws{};
  if (::ioctl(options_.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    termCols_ = ws.ws_col;
    termRows_ = ws.ws_row;
  } else {
    termCols_ = 80;
    termRows_ = 25;
  }
}

// The rows the program gets, as opposed to what the terminal has. With limits 25 and 50, a
// terminal of 60 rows gives 50 and one of 20 gives 25, which TooSmall then reports.
int TTerminalDriver::Rows() const { return std::clamp(termRows_, minRows_, maxRows_); }

bool TTerminalDriver::TooSmall() const { return termCols_ < 80 || termRows_ < minRows_; }

// Reports a resize just when the usable rows or the too-small state really change. Invalidating
// makes the next Flush clear away an old notice.
void TTerminalDriver::SetRowLimits(int minRows, int maxRows) {
  const int before = Rows();
  const bool small = TooSmall();
  minRows_ = std::clamp(minRows, 1, 50);
  maxRows_ = std::clamp(maxRows, minRows_, 50);
  if (Rows() != before || small != TooSmall()) {
    pendingResize_ = true;
    if (!suspended_) {
      if (TooSmall()) ShowTooSmall();
      else {
        tooSmallShown_ = false;
        encoder_.Invalidate();
      }
    }
  }
}

void TTerminalDriver::ShowTooSmall() {
  std::string msg = "The terminal is too small: this program needs at least 80 x " + std::to_string(minRows_) +
                    " characters, the terminal has " + std::to_string(termCols_) + " x " +
                    std::to_string(termRows_) + ". Please enlarge it.";
  std::string out = "\x1b[0m\x1b[H\x1b[2J" + encoder_.Caps().hideCursor;
  // Word-wrap the message to the terminal's width.
  const std::size_t width = static_cast<std::size_t>(std::max(10, termCols_ - 1));
  std::size_t start = 0;
  int row = 0;
  while (start < msg.size() && row < termRows_) {
    std::size_t len = std::min(width, msg.size() - start);
    if (start + len < msg.size()) {
      // Breaks at the last space that fits. At width 10, "The terminal is" gives "The" and then
      // "terminal". A word longer than the line is cut at the width.
      const std::size_t sp = msg.rfind(' ', start + len);
      if (sp != std::string::npos && sp > start) len = sp - start;
    }
    // Output processing is off, so CR has to be sent along with LF.
    if (row > 0) out += "\r\n";
    out.append(msg, start, len);
    start += len;
    while (start < msg.size() && msg[start] == ' ') ++start;
    ++row;
  }
  Write(out);
  // The notice has overwritten the screen, so the shadow no longer holds.
  encoder_.Invalidate();
  tooSmallShown_ = true;
}

// The screen is kept even if it cannot be shown now, so that Repaint can bring it back after
// Resume or a resize.
void TTerminalDriver::Flush(const TScreenBuffer& screen) {
  last_ = screen;
  haveLast_ = true;
  if (suspended_) return;
  if (TooSmall()) {
    if (!tooSmallShown_) ShowTooSmall();
    return;
  }
  std::string out;
  out.reserve(4096);
  lastChanged_ = encoder_.Encode(screen, out);
  // The cursor comes after the cells, because drawing moves it. Both go out together, in one
  // Write.
  encoder_.EncodeCursor(out);
  lastFlushBytes_ = out.size();
  if (!out.empty()) Write(out);
}

void TTerminalDriver::Repaint() {
  encoder_.Invalidate();
  if (haveLast_) Flush(last_);
}

void TTerminalDriver::SetCursor(int x, int y, bool visible, bool insertShape) {
  encoder_.SetCursor(x, y, visible, insertShape);
}

// Sends a cursor change made without a Flush. The input and sleep calls use it first, so the user
// sees the right cursor during the wait.
void TTerminalDriver::WriteCursor() {
  if (suspended_ || TooSmall() || !encoder_.CursorPending()) return;
  std::string out;
  encoder_.EncodeCursor(out);
  Write(out);
}

void TTerminalDriver::SleepTicks(unsigned ticks) {
  WriteCursor();
  machine::SleepTicks(ticks);
}

void TTerminalDriver::Beep() {
  if (!suspended_) Write("\a");
}

void TTerminalDriver::Suspend() {
  Restore();  // when left already: the held keyboard back to its own modes
}

// Puts the keyboard back in raw mode while the screen stays given up; no bytes are written. It
// works just after Suspend, and the flag tells Restore and the handlers that the saved modes are
// still owed.
void TTerminalDriver::HoldKeyboard() {
  if (!started_ || !suspended_ || gDriver != this) return;
  ::tcsetattr(options_.inFd, TCSADRAIN, &gTerm.raw);
  gTerm.keyboardHeld = 1;
}

// The reverse of Suspend. The size is read again, since the window may have changed meanwhile, and
// the encoder starts afresh because others may have written to the screen.
void TTerminalDriver::Resume() {
  if (!started_ || !suspended_ || gDriver != this) return;
  gTerm.keyboardHeld = 0;
  ::tcsetattr(options_.inFd, TCSADRAIN, &gTerm.raw);
  gTerm.active = 1;
  suspended_ = false;
  const int before = Rows();
  ReadSize();
  encoder_.Configure(encoder_.Caps(), termCols_, termRows_);
  Write(enter_);
  tooSmallShown_ = false;
  if (TooSmall())
    ShowTooSmall();
  else
    Repaint();
  if (Rows() != before) pendingResize_ = true;
}

// Empties the pipe before acting, so many size signals in a row lead to one redraw.
void TTerminalDriver::HandleWake() {
  char buf[64];
  bool resize = false, repaint = false;
  for (;;) {
    const ssize_t n = ::read(gTerm.wakeRead, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'w') resize = true;
      if (buf[i] == 'r') repaint = true;
    }
  }
  // The bytes are dropped while suspended; Resume reads the size and repaints by itself.
  if (suspended_) return;
  if (resize) {
    const int before = Rows();
    ReadSize();
    encoder_.Configure(encoder_.Caps(), termCols_, termRows_);
    if (TooSmall()) {
      ShowTooSmall();
    } else {
      tooSmallShown_ = false;
      // The old screen is shown again if its height still fits. Otherwise the program has to draw
      // a new one after the resize event.
      if (haveLast_ && last_.Height() == Rows()) Repaint();
    }
    (void)before;
    pendingResize_ = true;  // the program checks the size and redraws
  } else if (repaint) {
    encoder_.Configure(encoder_.Caps(), termCols_, termRows_);
    if (TooSmall())
      ShowTooSmall();
    else
      Repaint();
  }
}

// Returns true just when the wait ended with nothing to read. Once the terminal has hung up it
// watches no descriptors and returns at once.
bool TTerminalDriver::ReadInput(int timeoutMs) {
  pollfd fds[2] = {{options_.inFd, POLLIN, 0}, {gTerm.wakeRead, POLLIN, 0}};
  const int r = ::poll(fds, closed_ ? 0 : 2, closed_ ? 0 : timeoutMs);
  if (r <= 0) {
    // Interrupted by a signal: its wake byte is read on the next turn.
    return r == 0;
  }
  if (fds[1].revents & POLLIN) HandleWake();
  // A hang-up is read as well, since the read result of 0 is what sets closed_.
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t n = ::read(options_.inFd, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      closed_ = true;  // the terminal hung up
    }
  }
  return false;
}

bool TTerminalDriver::Convert(const machine::TKeyInput& in, TRawInput& out) {
  out = TRawInput{};
  out.shiftState = in.shift;
  // The terminal may be larger than the program's screen. A click in row 55 with 50 rows in use is
  // reported in row 49.
  out.x = std::clamp(in.x, 0, Columns() - 1);
  out.y = std::clamp(in.y, 0, Rows() - 1);
  out.buttons = in.buttons;
  switch (in.kind) {
    case machine::TKeyInput::Key: {
      out.kind = TRawInput::Key;
      out.keyCode = in.keyCode;
      if (linuxConsole_) {
        // The console sends no modifier codes; its shift state tells them.
        const std::uint8_t s = ShiftState() & (kfLeftShift | kfRightShift | kfCtrl | kfAlt);
        if (in.shift == 0 && s != 0) out.keyCode = machine::ApplyShift(in.keyCode, s);
        out.shiftState |= s;
      } else if (in.shift == 0 && in.keyCode >= 'A' && in.keyCode <= 'Z') {
        // The terminal tells no modifiers: a capital is typed with Shift,
        // as on the PC keyboard without Caps Lock.
        out.shiftState |= kfLeftShift;
      }
      // A negative value means that the terminal has reported no lock keys so far.
      if (decoder_.ReportedLocks() >= 0) machine::Bios_SetReportedLocks(static_cast<std::uint8_t>(decoder_.ReportedLocks()));
      out.x = out.y = 0;
      return true;
    }
    case machine::TKeyInput::MouseDown: out.kind = TRawInput::MouseDown; return true;
    case machine::TKeyInput::MouseUp: out.kind = TRawInput::MouseUp; return true;
    case machine::TKeyInput::MouseMove: out.kind = TRawInput::MouseMove; return true;
    case machine::TKeyInput::WheelUp: out.kind = TRawInput::MouseWheelUp; return true;
    case machine::TKeyInput::WheelDown: out.kind = TRawInput::MouseWheelDown; return true;
    case machine::TKeyInput::None: break;
  }
  return false;
}

// Returns the next event worth passing on, or false if more bytes or more time are needed.
// pendingSinceMs_ holds when undecided bytes were first seen, or -1 if there are none.
bool TTerminalDriver::DecodeOne(TRawInput& out, bool mayExpire) {
  machine::TKeyInput k;
  for (;;) {
    const auto r = decoder_.Next(k);
    // The answer to the query in the enter sequence shows up while decoding, so the protocol is
    // switched on here.
    if (decoder_.KittyProtocol() && !kittyKeys_) EnableKittyKeys();
    if (r == machine::TKeyDecoder::TResult::Event) {
      pendingSinceMs_ = -1;
      // While the screen cannot be shown, keys and clicks would act unseen.
      if (Convert(k, out) && !TooSmall()) return true;
      continue;
    }
    if (r == machine::TKeyDecoder::TResult::Empty) {
      pendingSinceMs_ = -1;
      return false;
    }
    // Undecided bytes: decide them once the escape delay has passed.
    if (pendingSinceMs_ < 0) pendingSinceMs_ = NowMs();
    // With a delay of 40 ms, a lone ESC seen 15 ms ago stays undecided. After a hang-up nothing
    // can follow, so it is decided at once.
    if (!mayExpire && !closed_ && NowMs() - pendingSinceMs_ < PendingDelayMs()) return false;
    pendingSinceMs_ = -1;
    if (decoder_.Expire(k) && Convert(k, out) && !TooSmall()) return true;
  }
}

void TTerminalDriver::EnableKittyKeys() {
  // Keys with modifiers as CSI u sequences, which carry Caps Lock and Num
  // Lock; taken back with the rest of the terminal's modes.
  kittyKeys_ = true;
  const std::string push = "\x1b[>1u", pop = "\x1b[<u";
  // If the sequences do not fit the fixed buffers, the protocol stays off; kittyKeys_ is already
  // set, so there is no second attempt.
  if (enter_.size() + push.size() > sizeof gTerm.enter || leave_.size() + pop.size() > sizeof gTerm.leave) return;
  enter_ += push;
  // The pop goes in front, so it is sent before the alternate screen is left; kitty keeps separate
  // keyboard modes for the two screens.
  leave_ = pop + leave_;
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);  // the handlers read these copies
  std::memcpy(gTerm.enter, enter_.data(), enter_.size());
  gTerm.enterLen = enter_.size();
  std::memcpy(gTerm.leave, leave_.data(), leave_.size());
  gTerm.leaveLen = leave_.size();
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  // While suspended nothing is sent, as Resume will send it as part of enter_.
  if (!suspended_) Write(push);
}

int TTerminalDriver::PendingDelayMs() const {
  // Without function keys or Alt, Esc begins a key of its own: a person
  // types the next one, which takes longer than a terminal's sequence.
  return decoder_.Options().escapePrefix && decoder_.PendingLoneEscape() ? kEscapePrefixDelayMs : escapeDelayMs_;
}

// Looks without blocking. An event it decodes goes into the queue, where WaitInput finds it. A
// pending resize is reported but left in place.
bool TTerminalDriver::InputPending() {
  if (!queue_.empty()) return true;
  WriteCursor();
  ReadInput(0);
  TRawInput ev;
  if (DecodeOne(ev, false)) {
    queue_.push_back(ev);
    return true;
  }
  return pendingResize_;
}

// Queued events come before a resize. Several size changes fold into one event, because just a
// flag is kept.
bool TTerminalDriver::TakeQueued(TRawInput& out) {
  if (!queue_.empty()) {
    out = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (pendingResize_) {
    pendingResize_ = false;
    out = TRawInput{};
    out.kind = TRawInput::Resize;
    return true;
  }
  return false;
}

// Waits for one event and returns false on time-out or hang-up. A negative time-out waits without
// limit, and 0 still takes one look at the input.
bool TTerminalDriver::WaitInput(TRawInput& out, int timeoutMs) {
  const std::int64_t start = NowMs();
  WriteCursor();
  bool waitedOut = false;  // the last wait ran to its end with nothing
  for (;;) {
    // Decoding comes before the test for a hang-up, so keys that had already arrived are still
    // delivered.
    if (TakeQueued(out) || DecodeOne(out, false)) return true;
    if (closed_) return false;
    const std::int64_t now = NowMs();
    if (timeoutMs >= 0 && now - start >= timeoutMs && pendingSinceMs_ < 0) {
      if (TakeQueued(out)) return true;
      if (!waitedOut) ReadInput(0);  // after a wait that saw nothing, no second look
      return TakeQueued(out) || DecodeOne(out, false);
    }
    // Block until input, a signal, the caller's time-out or the end of the
    // escape delay of an undecided ESC: no polling in between.
    int wait = timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, timeoutMs - (now - start)));
    if (pendingSinceMs_ >= 0) {
      // An undecided ESC is decided within its delay, even past a shorter
      // time-out of the caller (waiting less would spin).
      wait = static_cast<int>(std::max<std::int64_t>(0, PendingDelayMs() - (now - pendingSinceMs_)));
    }
    waitedOut = ReadInput(wait) && pendingSinceMs_ < 0;
  }
}

std::uint8_t TTerminalDriver::ShiftState() {
  if (!linuxConsole_) return 0;
  std::uint8_t flags = 0;
  // The same byte carries the request in and the shift state out.
  char arg = 6;  // TIOCLINUX: shift state
  if (::ioctl(options_.inFd, TIOCLINUX, &arg) == 0) {
    const unsigned s = static_cast<unsigned char>(arg);
    if (s & (1u << KG_SHIFTL)) flags |= kfLeftShift;
    if (s & (1u << KG_SHIFTR)) flags |= kfRightShift;
    // Some keymaps report Shift without a side; it is then taken as the left one.
    if ((s & (1u << KG_SHIFT)) && !(flags & (kfLeftShift | kfRightShift))) flags |= kfLeftShift;
    if (s & (1u << KG_CTRL)) flags |= kfCtrl;
    if (s & ((1u << KG_ALT) | (1u << KG_ALTGR))) flags |= kfAlt;
  }
  char leds = 0;
  // Caps, Num and Scroll Lock are not part of the shift state, so they are asked for separately.
  // If either call fails, its flags stay clear.
  if (::ioctl(options_.inFd, KDGKBLED, &leds) == 0) {
    if (leds & LED_SCR) flags |= kfScrollLock;
    if (leds & LED_NUM) flags |= kfNumLock;
    if (leds & LED_CAP) flags |= kfCapsLock;
  }
  return flags;
}

}  // namespace toolkit

