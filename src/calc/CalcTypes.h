#pragma once
// The calculator's value type and the error state of one evaluation.

#include <string_view>

#include "machine/BString.h"

namespace calc {

// Calculator values: 80-bit extended reals (the host's long double on x86).
using TExtended = long double;

inline constexpr TExtended kPi = 3.141592653589793238462643383279502884L;

// Error state of one evaluation. Math errors are collected and evaluation
// goes on; a syntax error stops the parse. Every error appends a blank and
// its message to the text, which keeps at most 60 characters.
class TCalcErrors {
 public:
  void Math(std::string_view message) {
    math_ = true;
    Append(message);
  }
  void Syntax(std::string_view message) {
    syntax_ = true;
    Append(message);
  }
  bool HasMath() const { return math_; }
  bool HasSyntax() const { return syntax_; }
  bool Any() const { return math_ || syntax_; }
  const machine::CommentStr& Text() const { return text_; }
  void Clear() { *this = TCalcErrors{}; }

 private:
  void Append(std::string_view message) {
    text_ += ' ';
    text_ += message;
  }
  bool math_ = false;
  bool syntax_ = false;
  machine::CommentStr text_;
};

}  // namespace calc
