#pragma once
// The clock and key-state views on the status line. They read their inputs
// through the sources given at construction (the machine's clock, BIOS flags,
// console state and mail indicator in the program; fakes in tests) and
// redraw only when what they show has changed.

#include <cstdint>
#include <functional>
#include <string>

#include "session/Indicators.h"
#include "toolkit/View.h"

namespace session {

struct TWallTime {
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// Columns on the last screen row.
inline constexpr int kKeyStateColumn = 56;  // 13 wide
inline constexpr int kClockColumn = 69;     // 10 wide

class TClockView : public toolkit::TView {
 public:
  using TTimeSource = std::function<TWallTime()>;
  using TMailSource = std::function<std::string()>;

  TClockView(const toolkit::TRect& bounds, TTimeSource time, TMailSource mail);
  void Draw() override;
  virtual machine::BString<12> FormatTime(unsigned hour, unsigned minute, unsigned second) const;
  virtual void Update();
  const machine::BString<12>& Text() const { return text_.Text(); }

 private:
  TTimeSource time_;
  TMailSource mail_;
  TClockText text_;
};

class TKeyStateView : public toolkit::TView {
 public:
  using TKeysSource = std::function<std::uint8_t()>;
  using TConsoleStateSource = std::function<std::uint16_t()>;

  TKeyStateView(const toolkit::TRect& bounds, TKeysSource keys, TConsoleStateSource consoleState);
  void Draw() override;
  virtual machine::BString<13> FormatKeys(std::uint8_t keys, std::uint16_t consoleState) const;
  virtual void Update();
  const machine::BString<13>& Text() const { return text_.Text(); }

 private:
  TKeysSource keys_;
  TConsoleStateSource consoleState_;
  TKeyStateText text_;
};

// The sources of the running program: the host's local time, the OS layer's
// mail indicator, the BIOS keyboard flags and the own console's state word.
TWallTime LocalWallTime();
std::uint8_t BiosKeyboardFlags();
std::uint16_t OwnConsoleState();

}  // namespace session
