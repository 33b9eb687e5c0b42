#pragma once
// Explicit little-endian access to byte buffers: the way raw formats are read
// and written (never by casting packed structures). Reads past the end give
// 0, writes past the end are dropped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace machine {

inline std::uint8_t GetByte(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}
inline std::uint16_t GetWord(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(GetByte(b, at) | (GetByte(b, at + 1) << 8));
}
inline std::uint32_t GetDword(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(GetWord(b, at)) | (static_cast<std::uint32_t>(GetWord(b, at + 2)) << 16);
}
inline void PutByte(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
  if (at < b.size()) b[at] = v;
}
inline void PutWord(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  PutByte(b, at, static_cast<std::uint8_t>(v & 0xFF));
  PutByte(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void PutDword(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  PutWord(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  PutWord(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Copies text into b at `at`, padded with `pad` to `width` bytes (cut when longer).
inline void PutText(std::span<std::uint8_t> b, std::size_t at, std::string_view text, std::size_t width,
                    std::uint8_t pad = ' ') {
  for (std::size_t i = 0; i < width; ++i)
    PutByte(b, at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad);
}
// Reads `width` bytes from `at` as text (bytes past the end read as 0).
inline std::string GetText(std::span<const std::uint8_t> b, std::size_t at, std::size_t width) {
  std::string s;
  s.reserve(width);
  for (std::size_t i = 0; i < width; ++i) s.push_back(static_cast<char>(GetByte(b, at + i)));
  return s;
}

}  // namespace machine
