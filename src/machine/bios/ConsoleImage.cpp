/*
 * Interprets console output bytes into an 80 by 25 grid of characters and colours, and can turn
 * that grid back into output bytes or a flat record for a file. Feed drives the cursor, colour and
 * escape state; Redraw and Serialize read the result. One image serves the whole process: it is
 * brought in from a file named after the console number before text is first added to it, and a
 * dirty flag tells the exit handler whether it must be written back.
 */
#include "machine/bios/ConsoleImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/bios/Console.h"
#include "machine/bios/TermProfile.h"
#include "machine/system/Registry.h"

namespace machine {

// Blanks take the current colours, not the default ones, so a clear after a background change
// fills the screen with that background.
void TConsoleImage::Clear() {
  cells_.assign(static_cast<std::size_t>(kColumns * kRows), TCell{' ', attr_});
  cx_ = cy_ = 0;
}

// The column stays as it is; only CR resets it. On the last row the top row is removed and a blank
// one added, so the cell count that Deserialize relies on stays 2000.
void TConsoleImage::LineFeed() {
  if (cy_ + 1 < kRows) {
    ++cy_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + kColumns);
  cells_.insert(cells_.end(), static_cast<std::size_t>(kColumns), TCell{' ', attr_});
}

void TConsoleImage::Put(std::uint8_t ch) {
  // The column may rest at 80 after the last cell of a row; the wrap waits for the next character.
  // So 80 characters followed by CR LF do not leave an empty row.
  if (cx_ >= kColumns) {
    cx_ = 0;
    LineFeed();
  }
  cells_[static_cast<std::size_t>(cy_ * kColumns + cx_)] = TCell{ch, attr_};
  ++cx_;
}

void TConsoleImage::Feed(std::string_view bytes) {
  for (char c0 : bytes) {
    const auto c = static_cast<std::uint8_t>(c0);
    switch (state_) {
      case 1:
        state_ = c == 'b' ? 2 : c == 'c' ? 3 : 0;
        if (c == 'E') Clear();
        continue;
      case 2:
        // The colour is "0" plus its number, so "<" (3Ch) gives 12. The foreground sits in the low
        // four bits, the background in the high four.
        attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | ((c - '0') & 15));
        state_ = 0;
        continue;
      case 3:
        attr_ = static_cast<std::uint8_t>((attr_ & 0x0F) | (((c - '0') & 15) << 4));
        state_ = 0;
        continue;
      default: break;
    }
    switch (c) {
      case 0x1B: state_ = 1; break;
      case '\r': cx_ = 0; break;
      case '\n': LineFeed(); break;
      case '\b':
        if (cx_ > 0) --cx_;
        break;
      case '\t':
        // A tab writes blanks up to the next multiple of 8: from column 5 it writes three, from
        // column 8 eight.
        do Put(' ');
        while (cx_ % 8 != 0 && cx_ < kColumns);
        break;
      case 0x07:
      case 0: break;
      default: Put(c);
    }
  }
}

std::string TConsoleImage::RowText(int y) const {
  std::string s;
  for (int x = 0; x < kColumns; ++x) s += static_cast<char>(cells_[static_cast<std::size_t>(y * kColumns + x)].ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TConsoleImage::Redraw() const {
  std::string out = "\x1b" "E";
  // No cell has the attribute -1, so the first setAttr call sends both colours.
  int attr = -1;
  auto setAttr = [&](int a) {
    if (a == attr) return;
    out += "\x1b" "b";
    out += static_cast<char>('0' + (a & 15));
    out += "\x1b" "c";
    out += static_cast<char>('0' + (a >> 4));
    attr = a;
  };
  const int cursorRow = std::min(cy_, kRows - 1);
  auto rowEnd = [&](int y) {
    int end = kColumns;
    // Only blanks on a black background may be cut; a blank with a coloured background is visible
    // and must be drawn.
    while (end > 0 && cells_[static_cast<std::size_t>(y * kColumns + end - 1)].ch == ' ' &&
           (cells_[static_cast<std::size_t>(y * kColumns + end - 1)].attr & 0xF0) == 0)
      --end;
    return end;
  };
  auto drawRow = [&](int y, int end) {
    for (int x = 0; x < end; ++x) {
      const TCell& c = cells_[static_cast<std::size_t>(y * kColumns + x)];
      setAttr(c.attr);
      // Stored control codes go out as blanks, since the console would act on them instead of
      // showing them.
      out += static_cast<char>(c.ch < 0x20 ? ' ' : c.ch);
    }
  };
  // The rows down to the cursor's, without trailing blanks; the cursor goes
  // back to where it was (by writing its row again up to it: the console
  // has no escape that moves it).
  for (int y = 0; y <= cursorRow; ++y) {
    if (y > 0) out += "\r\n";
    const int end = rowEnd(y);
    // With text up to column 10 and the cursor at 4, ten cells are drawn, then CR and four again.
    // With the cursor beyond the text, the blanks up to it are drawn too.
    drawRow(y, y == cursorRow ? std::max(end, std::min(cx_, kColumns)) : end);
    if (y == cursorRow && end > cx_) {
      out += '\r';
      drawRow(y, cx_);
    }
  }
  // Later output must continue in the image's current colours, not those of the last cell drawn.
  setAttr(attr_);
  return out;
}

std::string TConsoleImage::Serialize() const {
  std::string s = "ZCON1";
  s += static_cast<char>(cx_);
  s += static_cast<char>(cy_);
  s += static_cast<char>(attr_);
  for (const TCell& c : cells_) {
    s += static_cast<char>(c.ch);
    s += static_cast<char>(c.attr);
  }
  return s;
}

bool TConsoleImage::Deserialize(std::string_view b) {
  // The size must match exactly: 8 header bytes and 2 for each of 2000 cells, 4008 in all. A
  // refused record leaves the image untouched.
  if (b.size() != 8 + cells_.size() * 2 || b.substr(0, 5) != "ZCON1") return false;
  const int cx = static_cast<std::uint8_t>(b[5]), cy = static_cast<std::uint8_t>(b[6]);
  // Column 80 is valid, as it stands for a wrap still to come; row 25 is not.
  if (cx > kColumns || cy >= kRows) return false;
  cx_ = cx;
  cy_ = cy;
  attr_ = static_cast<std::uint8_t>(b[7]);
  for (std::size_t i = 0; i < cells_.size(); ++i)
    cells_[i] = TCell{static_cast<std::uint8_t>(b[8 + 2 * i]), static_cast<std::uint8_t>(b[9 + 2 * i])};
  // The record holds no escape state, so decoding restarts in plain text.
  state_ = 0;
  return true;
}

// ---- the image of this process's console ----

namespace {

TConsoleImage gImage;
bool gLoaded = false;
bool gDirty = false;

std::string ImagePath() {
  const int vc = OwnConsole();
  if (vc < 0) return {};
  return detail::StatePath("screen-" + std::to_string(vc));
}

void SaveAtExit() {
  if (gDirty) Console_SaveImage();
}

void EnsureLoaded() {
  if (gLoaded) return;
  gLoaded = true;
  Console_LoadImage();
  std::atexit(SaveAtExit);
}

}  // namespace

bool Console_KeepsImage() {
  static const bool keeps = ::isatty(STDOUT_FILENO) && !TerminalProfile().AlternateScreen();
  return keeps && MachineIsOpen();
}

void Console_Echo(std::string_view bytes) {
  if (!Console_KeepsImage()) return;
  EnsureLoaded();
  gImage.Feed(bytes);
  gDirty = true;
}

void Console_SaveImage() {
  if (!Console_KeepsImage()) return;
  // Loading first keeps a save from replacing the stored screen with a blank one.
  EnsureLoaded();
  const std::string path = ImagePath();
  if (path.empty()) return;
  // Replaced whole: a reader never sees half an image.
  detail::WriteMachineFile(path, gImage.Serialize(), detail::MachineGroup());
  gDirty = false;
}

void Console_LoadImage() {
  if (!Console_KeepsImage()) return;
  gLoaded = true;
  const std::string path = ImagePath();
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // The one extra byte makes a file that is too long fail the size check in Deserialize instead of
  // being cut to fit.
  std::string data(8 + TConsoleImage::kColumns * TConsoleImage::kRows * 2 + 1, '\0');
  const ssize_t n = ::read(fd, data.data(), data.size());
  ::close(fd);
  if (n > 0) gImage.Deserialize(std::string_view(data.data(), static_cast<std::size_t>(n)));
}

void Console_ShowImage() {
  if (!Console_KeepsImage()) return;
  EnsureLoaded();
  DosWriteStdout(gImage.Redraw());
}

}  // namespace machine
