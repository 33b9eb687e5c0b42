/*
 * Plays a queued script of input and callbacks against a tick counter and keeps the last flushed
 * screen for reading back. The script methods append entries through Push, which turns relative
 * delays into absolute due times. WaitInputTicks moves the clock to the next due entry and hands
 * out its input, while FrontDue runs callbacks and applies resizes on the way.
 */
#include "toolkit/HeadlessDriver.h"

#include "machine/Cp437.h"
#include "machine/bios/Ticks.h"

namespace toolkit {

THeadlessDriver::THeadlessDriver(int columns, int rows, bool monochrome)
    : columns_(columns), rows_(rows), mono_(monochrome), shown_(columns, rows) {}

// Delays add up along the script: entries pushed with 5 and then 3 are due at ticks 5 and 8. The
// sum is independent of now_, so an entry pushed while the program runs counts from the entry
// before it and may be due at once. The queue thereby stays sorted by due time.
THeadlessDriver& THeadlessDriver::Push(TEntry e, unsigned after) {
  scriptTime_ += after;
  e.due = scriptTime_;
  script_.push_back(std::move(e));
  return *this;
}

THeadlessDriver& THeadlessDriver::Key(TKeyCode code, unsigned after, std::uint8_t shift) {
  TEntry e;
  e.input.kind = TRawInput::Key;
  e.input.keyCode = code;
  e.input.shiftState = shift;
  return Push(std::move(e), after);
}

THeadlessDriver& THeadlessDriver::Keys(std::string_view text, unsigned after) {
  bool first = true;
  for (char c : text) {
    // Only the first key carries the delay; the others are due at the same tick. The unsigned cast
    // keeps characters above 127 from spilling into the scan code byte.
    Key(static_cast<TKeyCode>(static_cast<unsigned char>(c)), first ? after : 0);
    first = false;
  }
  return *this;
}

THeadlessDriver& THeadlessDriver::MouseDown(int x, int y, unsigned after, bool doubleClick) {
  TEntry e;
  e.input.kind = TRawInput::MouseDown;
  e.input.x = x;
  e.input.y = y;
  e.input.buttons = mbLeft;
  e.input.doubleClick = doubleClick;
  return Push(std::move(e), after);
}

THeadlessDriver& THeadlessDriver::MouseMove(int x, int y, unsigned after) {
  TEntry e;
  e.input.kind = TRawInput::MouseMove;
  e.input.x = x;
  e.input.y = y;
  // The left button is reported as held, so the move reads as part of a drag.
  e.input.buttons = mbLeft;
  return Push(std::move(e), after);
}

THeadlessDriver& THeadlessDriver::MouseUp(int x, int y, unsigned after) {
  TEntry e;
  e.input.kind = TRawInput::MouseUp;
  e.input.x = x;
  e.input.y = y;
  return Push(std::move(e), after);
}

THeadlessDriver& THeadlessDriver::Click(int x, int y, unsigned after) {
  MouseDown(x, y, after);
  return MouseUp(x, y, 0);
}

THeadlessDriver& THeadlessDriver::Wheel(int x, int y, int steps, unsigned after) {
  bool first = true;
  // Each step becomes an entry of its own. With 0 steps nothing is queued and the delay is not
  // added to the script either.
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    TEntry e;
    e.input.kind = steps < 0 ? TRawInput::MouseWheelUp : TRawInput::MouseWheelDown;
    e.input.x = x;
    e.input.y = y;
    Push(std::move(e), first ? after : 0);
    first = false;
  }
  return *this;
}

THeadlessDriver& THeadlessDriver::DoubleClick(int x, int y, unsigned after) {
  Click(x, y, after);
  // Only the second press, one tick after the first click, carries the double-click flag.
  MouseDown(x, y, 1, true);
  return MouseUp(x, y, 0);
}

THeadlessDriver& THeadlessDriver::Call(std::function<void()> fn, unsigned after) {
  TEntry e;
  e.call = std::move(fn);
  return Push(std::move(e), after);
}

THeadlessDriver& THeadlessDriver::ResizeTo(int columns, int rows, unsigned after) {
  TEntry e;
  e.input.kind = TRawInput::Resize;
  e.newColumns = columns;
  e.newRows = rows;
  return Push(std::move(e), after);
}

// A due input stays in the queue for the caller to take. A callback that may not run yet gives
// false and holds back everything behind it, which keeps the script in order.
bool THeadlessDriver::FrontDue(bool runCalls) {
  while (!script_.empty() && script_.front().due <= now_) {
    TEntry& f = script_.front();
    if (f.call) {
      if (!runCalls) return false;
      // The function is moved out and its entry removed before the call, because the callback may
      // itself change or inspect the script.
      auto fn = std::move(f.call);
      script_.pop_front();
      fn();
      // The program gets a turn (idle work, a flush) before the next entry.
      calledBack_ = true;
      return false;
    }
    if (f.input.kind == TRawInput::Resize) {
      // The new size is in force before the event is delivered, so a program that handles the
      // event already reads it from Columns and Rows. The read-back screen keeps its old size
      // until the next Flush.
      columns_ = f.newColumns;
      rows_ = f.newRows;
    }
    return true;
  }
  return false;
}

bool THeadlessDriver::WaitInput(TRawInput& out, int timeoutMs) {
  if (timeoutMs <= 0) return WaitInputTicks(out, timeoutMs);
  unsigned tps = machine::TicksPerSecond();
  // Rounds up so that a short time-out does not turn into a mere look: at 18 ticks per second, 100
  // ms gives (1800 + 999) / 1000 = 2 ticks.
  return WaitInputTicks(out, static_cast<long>((static_cast<std::uint64_t>(timeoutMs) * tps + 999) / 1000));
}

// At tick 10 with a time-out of 5, an entry due at 12 moves the clock to 12 and is delivered; one
// due at 20 moves it to 15 and the wait fails. A look with 0 ticks changes neither the clock nor
// the wait counters.
bool THeadlessDriver::WaitInputTicks(TRawInput& out, long ticks) {
  if (ticks < 0) {
    ++blockingWaits_;
    lastWait_ = -1;
  } else if (ticks > 0) {
    ++timedWaits_;
    lastWait_ = ticks;
  }
  std::uint64_t limit = ticks < 0 ? UINT64_MAX : now_ + static_cast<std::uint64_t>(ticks);
  for (;;) {
    calledBack_ = false;
    // A mere look runs no callbacks; they wait for a real wait or a pause.
    if (FrontDue(ticks != 0)) {
      out = script_.front().input;
      script_.pop_front();
      if (out.kind == TRawInput::Key) shift_ = out.shiftState;
      return true;
    }
    // Ends the wait early, even one without limit, so callers must be ready for false before the
    // time is up.
    if (calledBack_) return false;
    if (script_.empty() || ticks == 0) {
      // With no script left, a timed wait still uses up its full time, while an unlimited one
      // returns at once.
      if (ticks > 0) now_ = limit;
      return false;
    }
    std::uint64_t next = script_.front().due;
    if (next > limit) {
      now_ = limit;
      return false;
    }
    now_ = next;
  }
}

bool THeadlessDriver::InputPending() { return FrontDue(false); }

// Input that falls due during the pause stays queued, and it also holds back any callback behind
// it.
void THeadlessDriver::SleepTicks(unsigned ticks) {
  now_ += ticks;
  // The screen was flushed before the pause: callbacks due meanwhile see it.
  while (!script_.empty() && script_.front().call && script_.front().due <= now_) {
    auto fn = std::move(script_.front().call);
    script_.pop_front();
    fn();
  }
}

void THeadlessDriver::Flush(const TScreenBuffer& screen) {
  ++flushes_;
  if (shown_.Width() != screen.Width() || shown_.Height() != screen.Height()) {
    shown_ = screen;
    // A change of size counts every cell as changed; otherwise only cells that differ are counted.
    cellsChanged_ += static_cast<unsigned long>(screen.Cells().size());
    return;
  }
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      if (!(shown_.At(x, y) == screen.At(x, y))) {
        shown_.At(x, y) = screen.At(x, y);
        ++cellsChanged_;
      }
    }
  }
}

void THeadlessDriver::SetCursor(int x, int y, bool visible, bool) {
  cursorX_ = x;
  cursorY_ = y;
  cursorVisible_ = visible;
}

std::string THeadlessDriver::Row(int y) const { return Text(0, y, shown_.Width()); }

std::string THeadlessDriver::RowUtf8(int y) const { return machine::Cp437ToUtf8(Row(y)); }

std::string THeadlessDriver::Dump() const {
  std::string out;
  for (int y = 0; y < shown_.Height(); ++y) {
    out += RowUtf8(y);
    out += '\n';
  }
  return out;
}

std::string THeadlessDriver::Text(int x, int y, int width) const {
  std::string s;
  for (int i = x; i < x + width; ++i) {
    // Stops at the first cell off the screen, so a negative x or a row outside gives empty text.
    if (!shown_.Contains(i, y)) break;
    s.push_back(static_cast<char>(shown_.At(i, y).ch));
  }
  return s;
}

std::uint8_t THeadlessDriver::Attr(int x, int y) const { return shown_.Contains(x, y) ? shown_.At(x, y).attr : 0; }

std::uint8_t THeadlessDriver::Char(int x, int y) const { return shown_.Contains(x, y) ? shown_.At(x, y).ch : 0; }

// Searches row by row from the top, so text that runs over a row end is not found. Rows hold one
// byte per cell, which makes the byte offset the column. When nothing matches, x and y are left
// unchanged.
bool THeadlessDriver::Find(std::string_view text, int& x, int& y) const {
  for (int row = 0; row < shown_.Height(); ++row) {
    auto p = Row(row).find(text);
    if (p != std::string::npos) {
      x = static_cast<int>(p);
      y = row;
      return true;
    }
  }
  return false;
}

bool THeadlessDriver::Contains(std::string_view text) const {
  int x = 0;
  int y = 0;
  return Find(text, x, y);
}

}  // namespace toolkit
