#pragma once
// The formatted-text helper: "%" [ "-" ] [ "0" ] [ width ] type, with types
// s (text), d (decimal), x (hex, upper case), c (character), and "%%".
// A missing argument formats as nothing; a width pads with blanks (or
// zeros for "0"), on the left, or on the right after "-".

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "machine/BString.h"

namespace toolkit {

class TFormatArg {
 public:
  TFormatArg(long n) : value_(n) {}                 // NOLINT: implicit by design
  TFormatArg(int n) : value_(static_cast<long>(n)) {}  // NOLINT
  TFormatArg(unsigned n) : value_(static_cast<long>(n)) {}  // NOLINT
  TFormatArg(unsigned long n) : value_(static_cast<long>(n)) {}  // NOLINT
  TFormatArg(long long n) : value_(static_cast<long>(n)) {}  // NOLINT
  TFormatArg(unsigned long long n) : value_(static_cast<long>(n)) {}  // NOLINT
  TFormatArg(char c) : value_(c) {}                 // NOLINT
  TFormatArg(std::string_view s) : value_(std::string(s)) {}  // NOLINT
  TFormatArg(const char* s) : value_(std::string(s)) {}       // NOLINT
  TFormatArg(const std::string& s) : value_(s) {}             // NOLINT
  template <std::size_t N>
  TFormatArg(const machine::BString<N>& s) : value_(s.str()) {}  // NOLINT
  const std::variant<long, char, std::string>& Value() const { return value_; }

 private:
  std::variant<long, char, std::string> value_;
};

std::string FormatStr(std::string_view format, std::initializer_list<TFormatArg> args);

}  // namespace toolkit
