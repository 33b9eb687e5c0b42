#pragma once
// A display driver for tests: an in-memory screen read back as text rows and
// attributes, a script of keys, mouse events and callbacks due at given
// ticks, and a clock that moves only when the program pauses or waits.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "toolkit/Driver.h"

namespace toolkit {

class THeadlessDriver : public TDisplayDriver {
 public:
  THeadlessDriver(int columns = 80, int rows = 25, bool monochrome = false);

  // ---- script: each entry is due `after` ticks after the one before it
  // (the first after tick 0); due entries are delivered in order.
  THeadlessDriver& Key(TKeyCode code, unsigned after = 0, std::uint8_t shift = 0);
  THeadlessDriver& Keys(std::string_view text, unsigned after = 0);  // one key per character
  THeadlessDriver& MouseDown(int x, int y, unsigned after = 0, bool doubleClick = false);
  THeadlessDriver& MouseMove(int x, int y, unsigned after = 0);
  THeadlessDriver& MouseUp(int x, int y, unsigned after = 0);
  THeadlessDriver& Click(int x, int y, unsigned after = 0);
  // steps < 0 turns the wheel up (away from the user), > 0 down.
  THeadlessDriver& Wheel(int x, int y, int steps, unsigned after = 0);
  THeadlessDriver& DoubleClick(int x, int y, unsigned after = 0);
  // Runs fn when the program reaches this point of the script (it then sees
  // the screen as last flushed).
  THeadlessDriver& Call(std::function<void()> fn, unsigned after = 0);
  THeadlessDriver& ResizeTo(int columns, int rows, unsigned after = 0);
  bool ScriptDone() const { return script_.empty(); }
  std::size_t ScriptLeft() const { return script_.size(); }

  // ---- read back (the last flushed screen)
  std::string Row(int y) const;  // code page 437 bytes
  std::string RowUtf8(int y) const;
  // The whole screen as UTF-8 rows, one per line (for failure messages).
  std::string Dump() const;
  std::string Text(int x, int y, int width) const;
  std::uint8_t Attr(int x, int y) const;
  std::uint8_t Char(int x, int y) const;
  const TScreenBuffer& Screen() const { return shown_; }
  // Finds text on the screen; false when absent.
  bool Find(std::string_view text, int& x, int& y) const;
  bool Contains(std::string_view text) const;
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }
  bool CursorVisible() const { return cursorVisible_; }
  int Beeps() const { return beeps_; }
  unsigned long Flushes() const { return flushes_; }
  unsigned long CellsChanged() const { return cellsChanged_; }
  std::uint64_t Now() const { return now_; }
  void Advance(std::uint64_t ticks) { now_ += ticks; }
  // Longest single wait the program asked for (-1: it waited without limit).
  long LastWaitTicks() const { return lastWait_; }
  unsigned long BlockingWaits() const { return blockingWaits_; }
  unsigned long TimedWaits() const { return timedWaits_; }
  bool Suspended() const { return suspended_; }
  bool KeyboardHeld() const { return keyboardHeld_; }

  // ---- TDisplayDriver
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  bool IsMonochrome() const override { return mono_; }
  void Flush(const TScreenBuffer& screen) override;
  void SetCursor(int x, int y, bool visible, bool insertShape) override;
  bool WaitInput(TRawInput& out, int timeoutMs) override;
  bool WaitInputTicks(TRawInput& out, long ticks) override;
  bool InputPending() override;
  std::uint8_t ShiftState() override { return shift_; }
  void Suspend() override {
    suspended_ = true;
    keyboardHeld_ = false;
  }
  void Resume() override { suspended_ = keyboardHeld_ = false; }
  void HoldKeyboard() override { keyboardHeld_ = suspended_; }
  void Beep() override { ++beeps_; }
  void SleepTicks(unsigned ticks) override;
  std::uint64_t TickCount() override { return now_; }
  bool InputClosed() const override { return script_.empty(); }

 private:
  struct TEntry {
    std::uint64_t due = 0;
    TRawInput input;
    std::function<void()> call;
    int newColumns = 0;
    int newRows = 0;
  };
  THeadlessDriver& Push(TEntry e, unsigned after);
  // Runs due callbacks (when allowed) and resizes; true when a due input is
  // at the front.
  bool FrontDue(bool runCalls);

  int columns_;
  int rows_;
  bool mono_;
  TScreenBuffer shown_;
  std::deque<TEntry> script_;
  std::uint64_t scriptTime_ = 0;
  std::uint64_t now_ = 0;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
  int beeps_ = 0;
  unsigned long flushes_ = 0;
  unsigned long cellsChanged_ = 0;
  std::uint8_t shift_ = 0;
  long lastWait_ = 0;
  unsigned long blockingWaits_ = 0;
  unsigned long timedWaits_ = 0;
  bool suspended_ = false;
  bool keyboardHeld_ = false;
  bool calledBack_ = false;
};

}  // namespace toolkit
