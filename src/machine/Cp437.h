#pragma once
// Code page 437, the PC character set, to and from Unicode.

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// The Unicode code point that shows the PC glyph of byte b (control bytes
// 01h-1Fh and 7Fh map to their PC glyphs, 00h to a blank).
char32_t Cp437ToUnicode(std::uint8_t b);

// The byte whose glyph is code point u; `fallback` when the set has none.
std::uint8_t UnicodeToCp437(char32_t u, std::uint8_t fallback = '?');

// Appends the UTF-8 form of code point u.
void AppendUtf8(std::string& out, char32_t u);

// Whole texts: code page 437 bytes to UTF-8, and UTF-8 back (invalid
// sequences and unmapped characters become `fallback`).
std::string Cp437ToUtf8(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8, std::uint8_t fallback = '?');

}  // namespace machine
