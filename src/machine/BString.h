/*
 * Holds a text of up to N bytes inside the object itself, with a one-byte length and no heap
 * memory. All writing goes through assign and append, which cut at N, and all comparing goes
 * through view, so bytes left over beyond the length never count. Texts of different maxima
 * convert and compare freely, but copying into a smaller one may shorten the text.
 */
#pragma once
// Bounded byte strings: code-page-437 texts with a declared maximum length.
// A longer value is cut to the maximum on assignment, without notice.

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

template <std::size_t N>
class BString {
  // The upper bound keeps each possible length within the one-byte len_.
  static_assert(N >= 1 && N <= 255, "texts hold at most 255 characters");

 public:
  static constexpr std::size_t kMax = N;

  constexpr BString() = default;
  constexpr BString(std::string_view s) { assign(s); }  // NOLINT: implicit by design
  // The pointer must be a zero-terminated text and not null, since its length is measured.
  constexpr BString(const char* s) { assign(s); }       // NOLINT
  constexpr BString(const std::string& s) { assign(s); }  // NOLINT
  template <std::size_t M>
  constexpr BString(const BString<M>& o) { assign(o.view()); }  // NOLINT

  constexpr BString& operator=(std::string_view s) { return assign(s); }
  constexpr BString& operator=(const char* s) { return assign(s); }
  constexpr BString& operator=(const std::string& s) { return assign(s); }
  template <std::size_t M>
  constexpr BString& operator=(const BString<M>& o) { return assign(o.view()); }

  // Keeps the first N bytes: "ABCD" assigned to a BString<3> gives "ABC".
  constexpr BString& assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(std::min(s.size(), N));
    std::copy_n(s.data(), len_, buf_.begin());
    return *this;
  }
  // Adds only what still fits. A BString<3> holding "AB" takes one byte of "CDE" and becomes
  // "ABC"; when full, it stays unchanged.
  constexpr BString& append(std::string_view s) {
    std::size_t n = std::min(s.size(), N - len_);
    std::copy_n(s.data(), n, buf_.begin() + len_);
    len_ = static_cast<std::uint8_t>(len_ + n);
    return *this;
  }
  constexpr BString& operator+=(std::string_view s) { return append(s); }
  constexpr BString& operator+=(char c) { return append(std::string_view(&c, 1)); }
  constexpr void push_back(char c) { append(std::string_view(&c, 1)); }

  // Shortens to n characters (no effect when already shorter).
  constexpr void truncate(std::size_t n) { len_ = static_cast<std::uint8_t>(std::min<std::size_t>(n, len_)); }
  constexpr void clear() { len_ = 0; }

  constexpr std::size_t size() const { return len_; }
  constexpr std::size_t length() const { return len_; }
  constexpr bool empty() const { return len_ == 0; }
  static constexpr std::size_t capacity() { return N; }

  // The index is not checked, and writing through it never changes the length.
  constexpr char operator[](std::size_t i) const { return buf_[i]; }
  constexpr char& operator[](std::size_t i) { return buf_[i]; }
  // No zero byte is kept after the text, so this needs size() beside it; str() gives a terminated
  // copy.
  constexpr const char* data() const { return buf_.data(); }
  constexpr char* begin() { return buf_.data(); }
  constexpr char* end() { return buf_.data() + len_; }
  constexpr const char* begin() const { return buf_.data(); }
  constexpr const char* end() const { return buf_.data() + len_; }

  constexpr std::string_view view() const { return {buf_.data(), len_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  friend constexpr bool operator==(const BString& a, std::string_view b) { return a.view() == b; }
  // Bytes compare as unsigned, so characters from 0x80 up sort after ASCII.
  friend constexpr auto operator<=>(const BString& a, std::string_view b) { return a.view() <=> b; }
  template <std::size_t M>
  friend constexpr bool operator==(const BString& a, const BString<M>& b) { return a.view() == b.view(); }

 private:
  std::array<char, N> buf_{};
  std::uint8_t len_ = 0;
};

// The declared maxima the program uses throughout.
using PathStr = BString<79>;
using LineStr = BString<127>;
using CommentStr = BString<60>;
using NameStr = BString<15>;
using ConsoleStr = BString<3>;
using Str255 = BString<255>;

}  // namespace machine
