#pragma once
// The terminal view of the mail windows: a circular text buffer of lines
// separated by LF, shown in a scroller, and the text device that writes into
// it in 128-byte pieces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Lists.h"

namespace session {

inline constexpr std::size_t kMaxTerminalBuffer = 65520;
inline constexpr std::size_t kMailTerminalBuffer = 8192;
// The width the terminal reports to its scroller, and the longest line it
// rebuilds for the screen.
inline constexpr int kTerminalWidth = 250;
// The text device hands over its buffer in pieces of this size.
inline constexpr std::size_t kTextDeviceBuffer = 128;

// A circular buffer of LF-separated lines; CR is never stored. When a new
// chunk does not fit, the oldest lines are dropped. The buffer keeps at most
// size - 1 bytes, so that front == back means empty.
class TTerminalBuffer {
 public:
  // size is limited to 2..kMaxTerminalBuffer.
  explicit TTerminalBuffer(std::size_t size);

  void Append(std::string_view chunk);

  std::size_t Size() const { return buffer_.size(); }
  std::size_t Used() const { return (front_ + buffer_.size() - back_) % buffer_.size(); }
  std::size_t Front() const { return front_; }
  std::size_t Back() const { return back_; }
  // Lines: one more than the LFs held (the line being written counts).
  int LineCount() const { return lines_; }
  // The bytes of line i (0 = oldest), without its LF; empty out of range.
  std::string Line(int i) const;
  // Lines first .. first + count - 1 (as many as exist), in one pass.
  std::vector<std::string> Lines(int first, int count) const;
  // The last line (the one being written).
  std::string LastLine() const { return Line(lines_ - 1); }
  // Everything held, oldest first.
  std::string Contents() const;

 private:
  std::size_t Next(std::size_t p) const { return p + 1 == buffer_.size() ? 0 : p + 1; }
  void DropOldestLine();

  std::vector<char> buffer_;
  std::size_t front_ = 0;
  std::size_t back_ = 0;
  int lines_ = 1;
};

// A line as the terminal shows it: TAB goes to the next multiple of 8
// columns, BEL shows as 0Eh, BS takes back the last character; other bytes
// are copied. Stops once the text exceeds kTerminalWidth characters, and a
// TAB never pads beyond it. Lines without TAB, BS or BEL come back unchanged.
std::string RebuildTerminalLine(std::string_view raw);

class TMailTerminal : public toolkit::TScroller {
 public:
  TMailTerminal(const toolkit::TRect& bounds, toolkit::TScrollBar* vBar, std::size_t bufferSize);

  // Stores a chunk (cut to the buffer size - 1), scrolls to the last line,
  // places the cursor behind it and redraws.
  void WriteChunk(std::string_view chunk);
  void Draw() override;
  // Growing with the window keeps the last line and the cursor in sight.
  void ChangeBounds(const toolkit::TRect& bounds) override;

  const TTerminalBuffer& Buffer() const { return buffer_; }

 private:
  void ShowLastLine();
  TTerminalBuffer buffer_;
};

// The text file assigned to a terminal: collects written bytes in a
// 128-byte buffer and hands each full buffer, and the rest at the end of
// every write, to the terminal.
class TTerminalDevice {
 public:
  explicit TTerminalDevice(TMailTerminal& terminal) : terminal_(terminal) {}
  void Write(std::string_view text);

 private:
  TMailTerminal& terminal_;
};

}  // namespace session
