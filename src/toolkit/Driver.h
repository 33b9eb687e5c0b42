#pragma once
// The seam between the toolkit and a display: a buffer of PC text cells that
// views draw into, raw input events, and the driver interface that the
// terminal driver and the headless test driver implement.

#include <cstdint>
#include <vector>

#include "machine/bios/Ticks.h"

namespace toolkit {

// One PC text cell: a code-page-437 byte and an attribute byte
// (low nibble foreground, high nibble background), as in video memory.
struct TScreenCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};

class TScreenBuffer {
 public:
  TScreenBuffer() = default;
  TScreenBuffer(int width, int height) { Resize(width, height); }
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), TScreenCell{});
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TScreenCell& At(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  const TScreenCell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  const std::vector<TScreenCell>& Cells() const { return cells_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TScreenCell> cells_;
};

// PC key codes: an ordinary key is its character with scan code 0 (Enter
// 000Dh, Ctrl+Enter 000Ah, Backspace 0008h); an extended key is its extended
// code shifted into the high byte (F1 = 3B00h, Alt+X = 2D00h).
using TKeyCode = std::uint16_t;

// Keyboard shift flags, as the BIOS keeps them.
enum : std::uint8_t {
  kfRightShift = 0x01,
  kfLeftShift = 0x02,
  kfCtrl = 0x04,
  kfAlt = 0x08,
  kfScrollLock = 0x10,
  kfNumLock = 0x20,
  kfCapsLock = 0x40,
  kfInsert = 0x80,
};

enum : std::uint8_t { mbLeft = 0x01, mbRight = 0x02, mbMiddle = 0x04 };

struct TRawInput {
  enum Kind : std::uint8_t { None, Key, MouseDown, MouseUp, MouseMove, MouseWheelUp, MouseWheelDown, Resize };
  Kind kind = None;
  TKeyCode keyCode = 0;
  std::uint8_t shiftState = 0;
  int x = 0;  // mouse column and row, 0-based
  int y = 0;
  std::uint8_t buttons = 0;
  bool doubleClick = false;
};

class TDisplayDriver {
 public:
  virtual ~TDisplayDriver() = default;

  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  virtual bool IsMonochrome() const = 0;

  // Shows the buffer, sending only the cells that changed since the last call.
  virtual void Flush(const TScreenBuffer& screen) = 0;
  // Places the hardware cursor; `visible` false hides it.
  virtual void SetCursor(int x, int y, bool visible, bool insertShape) = 0;

  // Waits up to timeoutMs milliseconds (-1: no limit, 0: only look) for input.
  // Returns false when the time ran out without input.
  virtual bool WaitInput(TRawInput& out, int timeoutMs) = 0;
  virtual bool InputPending() = 0;
  virtual std::uint8_t ShiftState() = 0;

  // Leaves the toolkit screen (the terminal shows what it showed before the
  // toolkit started) and takes it back; Resume repaints everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // After Suspend, until Resume: the keyboard is read raw and without echo,
  // so that any single key arrives and nothing typed shows on the screen
  // that the terminal shows again.
  virtual void HoldKeyboard() {}

  virtual void Beep() = 0;

  // The clock that pauses and time-outs of the toolkit follow: the machine's
  // ticks by default; a test driver may keep its own.
  virtual void SleepTicks(unsigned ticks) { machine::SleepTicks(ticks); }
  virtual std::uint64_t TickCount() { return machine::TickCount(); }
  // WaitInput with the time-out in ticks of this driver's clock (-1: no
  // limit, 0: only look).
  virtual bool WaitInputTicks(TRawInput& out, long ticks) {
    if (ticks < 0) return WaitInput(out, -1);
    unsigned tps = machine::TicksPerSecond();
    if (tps == 0) tps = 1;
    return WaitInput(out, static_cast<int>((1000LL * ticks + tps - 1) / tps));
  }
  // True once no further input will ever arrive (a closed terminal, an
  // exhausted test script): modal loops then end.
  virtual bool InputClosed() const { return false; }
};

}  // namespace toolkit
