#pragma once
// The program's input line with a mode given at creation:
//   0 normal;
//   1 typed characters are converted to upper case before insertion;
//   2 password: upper case, only "0"-"9" and "A"-"Z", at most 8 characters
//     (a ninth sounds BEL, pauses 60 ticks and is ignored), and the line
//     always shows "********".

#include <cstdint>

#include "toolkit/Controls.h"

namespace ui {

enum : std::uint8_t { imNormal = 0, imUpperCase = 1, imPassword = 2 };

inline constexpr int kPasswordMaxLength = 8;
inline constexpr unsigned kPasswordRefusePauseTicks = 60;

// What the line does with a typed character in a mode: the character to
// insert, or 0 when it is ignored.
char ModeFilterChar(std::uint8_t mode, char c);

class TModeInputLine : public toolkit::TInputLine {
 public:
  TModeInputLine(const toolkit::TRect& bounds, int maxLength, std::uint8_t inputMode);
  std::uint8_t InputMode() const { return inputMode_; }

  std::string DisplayText() const override;
  bool AcceptChar(char& c) override;
  int MaxLength() const override;
  void LineFull(char c) override;
  bool Masked() const override { return inputMode_ == imPassword; }

 private:
  std::uint8_t inputMode_;
};

}  // namespace ui
