/*
 * Expands a format text in one pass from left to right, copying plain characters and replacing
 * each specifier with the next argument. The stored type of an argument need not match its
 * specifier, because AsText and AsNumber convert between text, character and number.
 */
#include "toolkit/Format.h"

#include <vector>

namespace toolkit {
namespace {

std::string AsText(const TFormatArg& a) {
  const auto& v = a.Value();
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* c = std::get_if<char>(&v)) return std::string(1, *c);
  return std::to_string(std::get<long>(v));
}

// A character counts as its unsigned code, so codes above 127 stay positive. Text is read up to
// the first character that is not a digit: "12ab" gives 12, and text without a leading digit gives
// 0.
long AsNumber(const TFormatArg& a) {
  const auto& v = a.Value();
  if (const auto* n = std::get_if<long>(&v)) return *n;
  if (const auto* c = std::get_if<char>(&v)) return static_cast<unsigned char>(*c);
  long n = 0;
  for (char ch : std::get<std::string>(v)) {
    if (ch < '0' || ch > '9') break;
    n = n * 10 + (ch - '0');
  }
  return n;
}

std::string Hex(unsigned long n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  // The body runs at least once, so 0 gives "0" and not empty text.
  do {
    s.insert(s.begin(), kDigits[n & 0xF]);
    n >>= 4;
  } while (n != 0);
  return s;
}

}  // namespace

std::string FormatStr(std::string_view format, std::initializer_list<TFormatArg> args) {
  std::vector<const TFormatArg*> list;
  for (const TFormatArg& a : args) list.push_back(&a);
  std::size_t next = 0;
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out.push_back('%');
      i = j;
      continue;
    }
    bool left = false;
    bool zero = false;
    int width = 0;
    if (j < format.size() && format[j] == '-') { left = true; ++j; }
    if (j < format.size() && format[j] == '0') { zero = true; ++j; }
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      // The cap keeps a long run of digits from overflowing the width.
      width = std::min(255, width * 10 + (format[j] - '0'));
      ++j;
    }
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    char type = format[j];
    std::string piece;
    // A missing argument leaves the piece empty, but a given width is still filled.
    const TFormatArg* a = next < list.size() ? list[next] : nullptr;
    bool negative = false;
    switch (type) {
      case 's': if (a) piece = AsText(*a); ++next; break;
      case 'c': if (a) piece = AsText(*a).substr(0, 1); ++next; break;
      case 'd':
        if (a) {
          long n = AsNumber(*a);
          negative = n < 0;
          piece = std::to_string(negative ? -static_cast<long long>(n) : static_cast<long long>(n));
        }
        ++next;
        break;
      case 'x': if (a) piece = Hex(static_cast<unsigned long>(AsNumber(*a))); ++next; break;
      default:
        // Not a format: keep it as written.
        out.append(format.substr(i, j - i + 1));
        // No argument is used up here, so the next valid specifier still gets it.
        i = j;
        continue;
    }
    // The sign is counted but kept out of the piece, so that zeros land between it and the digits.
    // For "%05d" with -42 the pad is 5 - 2 - 1 = 2, which gives "0042" and then "-0042".
    int pad = width - static_cast<int>(piece.size()) - (negative ? 1 : 0);
    if (pad > 0 && zero && !left && type != 's' && type != 'c') {
      piece.insert(0, static_cast<std::size_t>(pad), '0');
      pad = 0;
    }
    if (negative) piece.insert(piece.begin(), '-');
    if (pad > 0 && !left) out.append(static_cast<std::size_t>(pad), ' ');
    out += piece;
    if (pad > 0 && left) out.append(static_cast<std::size_t>(pad), ' ');
    i = j;
  }
  return out;
}

}  // namespace toolkit
