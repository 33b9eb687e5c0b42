/*
 * Keeps received and typed text in a ring buffer and shows it as a scrolling terminal.
 * TTerminalDevice cuts written text into pieces, TMailTerminal appends each to its TTerminalBuffer
 * and then scrolls to the newest line. Bytes are stored raw except for CR; tabs, backspaces and
 * bells are interpreted by RebuildTerminalLine when a line is drawn or measured for the cursor.
 */
#include "session/MailTerminal.h"

#include <algorithm>

#include "toolkit/View.h"

namespace session {

using namespace toolkit;

TTerminalBuffer::TTerminalBuffer(std::size_t size)
    : buffer_(std::clamp<std::size_t>(size, 2, kMaxTerminalBuffer), '\0') {}

void TTerminalBuffer::DropOldestLine() {
  std::size_t p = back_;
  while (p != front_ && buffer_[p] != '\n') p = Next(p);
  if (p == front_) {
    // No LF left: the one unfinished line goes as a whole.
    back_ = front_;
    // An empty buffer still counts one line, the one being written.
    lines_ = 1;
    return;
  }
  back_ = Next(p);
  --lines_;
}

// The chunk is first cut to the capacity, keeping its start. This also guarantees that the
// dropping loop ends, since an emptied buffer has room for all of it.
void TTerminalBuffer::Append(std::string_view chunk) {
  const std::size_t capacity = buffer_.size() - 1;
  if (chunk.size() > capacity) chunk = chunk.substr(0, capacity);
  std::string text;
  text.reserve(chunk.size());
  int newLines = 0;
  for (char c : chunk) {
    if (c == '\r') continue;
    if (c == '\n') ++newLines;
    text += c;
  }
  while (capacity - Used() < text.size()) DropOldestLine();
  for (char c : text) {
    buffer_[front_] = c;
    front_ = Next(front_);
  }
  // Added only after the dropping, because DropOldestLine adjusts lines_ for stored text alone and
  // may reset it to 1.
  lines_ += newLines;
}

std::string TTerminalBuffer::Line(int i) const {
  if (i < 0 || i >= lines_) return {};
  std::size_t p = back_;
  // The inner loop needs no check against front_: with i below lines_, at least i LFs are in the
  // buffer.
  for (int n = 0; n < i; ++n) {
    while (buffer_[p] != '\n') p = Next(p);
    p = Next(p);
  }
  std::string line;
  while (p != front_ && buffer_[p] != '\n') {
    line += buffer_[p];
    p = Next(p);
  }
  return line;
}

std::vector<std::string> TTerminalBuffer::Lines(int first, int count) const {
  std::vector<std::string> out;
  if (count <= 0 || first >= lines_) return out;
  first = std::max(first, 0);
  const int last = std::min(lines_, first + count);
  out.reserve(static_cast<std::size_t>(last - first));
  int line = 0;
  std::string current;
  for (std::size_t p = back_;; p = Next(p)) {
    // The last line has no LF, so reaching front_ ends it, and it is delivered even when empty.
    const bool end = p == front_;
    if (end || buffer_[p] == '\n') {
      if (line >= first) out.push_back(std::move(current));
      current.clear();
      if (end || ++line >= last) break;
    } else if (line >= first) {
      current += buffer_[p];
    }
  }
  return out;
}

std::string TTerminalBuffer::Contents() const {
  std::string all;
  for (std::size_t p = back_; p != front_; p = Next(p)) all += buffer_[p];
  return all;
}

std::string RebuildTerminalLine(std::string_view raw) {
  const auto width = static_cast<std::size_t>(kTerminalWidth);
  if (raw.find_first_of("\t\b\x07") == std::string_view::npos) return std::string(raw.substr(0, width));
  std::string out;
  for (char c : raw) {
    // Exactly 250 characters do not stop the loop yet, so a backspace that follows still takes
    // effect.
    if (out.size() > width) break;
    switch (c) {
      case '\x07': out += '\x0E'; break;
      case '\b':
        if (!out.empty()) out.pop_back();
        break;
      case '\t': {
        // From length 3 a tab pads to 8, from 8 to 16, and from 248 only to 250. At 250 it adds
        // one blank, which ends the loop; the final resize removes it.
        std::size_t to = std::min(width, (out.size() / 8 + 1) * 8);
        if (to <= out.size()) to = std::min(width + 1, out.size() + 1);
        out.append(to - out.size(), ' ');
        break;
      }
      default: out += c; break;
    }
  }
  if (out.size() > width) out.resize(width);
  return out;
}

TMailTerminal::TMailTerminal(const TRect& bounds, TScrollBar* vBar, std::size_t bufferSize)
    : TScroller(bounds, nullptr, vBar), buffer_(bufferSize) {
  growMode = gfGrowHiX | gfGrowHiY;
  ShowCursor();
  SetLimit(kTerminalWidth, buffer_.LineCount());
  SetCursor(1, 0);
}

void TMailTerminal::WriteChunk(std::string_view chunk) {
  buffer_.Append(chunk);
  ShowLastLine();
}

void TMailTerminal::ShowLastLine() {
  const int lines = buffer_.LineCount();
  SetLimit(kTerminalWidth, lines);
  ScrollTo(delta.x, lines - size.y);
  // Measured on the rebuilt line, as tabs and backspaces make the raw length differ from the
  // columns shown. The extra 1 is the blank left column that Draw leaves. delta must be read after
  // ScrollTo, which may change it.
  const int column = 1 + static_cast<int>(RebuildTerminalLine(buffer_.LastLine()).size());
  SetCursor(column - delta.x, lines - 1 - delta.y);
}

void TMailTerminal::ChangeBounds(const TRect& bounds) {
  TScroller::ChangeBounds(bounds);
  ShowLastLine();
}

void TMailTerminal::Draw() {
  const std::uint8_t color = GetColor(crScrollerNormal);
  const std::vector<std::string> lines = buffer_.Lines(delta.y, size.y);
  for (int y = size.y - 1; y >= 0; --y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', color, size.x);
    if (static_cast<std::size_t>(y) < lines.size()) {
      std::string text = RebuildTerminalLine(lines[static_cast<std::size_t>(y)]);
      // When scrolled right beyond the end of a line the row stays blank; substr would throw for a
      // start past the end.
      if (static_cast<std::size_t>(delta.x) < text.size()) {
        b.MoveStr(1, std::string_view(text).substr(static_cast<std::size_t>(delta.x)), color);
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

void TTerminalDevice::Write(std::string_view text) {
  while (!text.empty()) {
    // 300 bytes arrive as pieces of 128, 128 and 44, each scrolled into view at once.
    std::string_view piece = text.substr(0, kTextDeviceBuffer);
    terminal_.WriteChunk(piece);
    text.remove_prefix(piece.size());
  }
}

}  // namespace session
