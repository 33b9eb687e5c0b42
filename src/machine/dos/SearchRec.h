#pragma once
// The DOS search record (transfer area of find first/next), 43 bytes, read
// and written through little-endian accessors.

#include <array>
#include <cstdint>
#include <string>

#include "machine/Bytes.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

struct TSearchRec {
  std::array<std::uint8_t, TSearchRecOfs::Size> bytes{};

  std::uint8_t Attr() const { return GetByte(bytes, TSearchRecOfs::Attr); }
  std::uint16_t Time() const { return GetWord(bytes, TSearchRecOfs::Time); }
  std::uint16_t Date() const { return GetWord(bytes, TSearchRecOfs::Date); }
  // Packed date and time, date in the high word.
  std::uint32_t DateTime() const { return (static_cast<std::uint32_t>(Date()) << 16) | Time(); }
  std::uint32_t Size() const { return GetDword(bytes, TSearchRecOfs::FileSize); }
  // The found name, "NAME.EXT", upper case, code page 437.
  std::string Name() const {
    std::string s;
    for (std::size_t i = 0; i < 13; ++i) {
      std::uint8_t c = bytes[TSearchRecOfs::Name + i];
      if (c == 0) break;
      s.push_back(static_cast<char>(c));
    }
    return s;
  }
  // The reserved word that selects the security area entry of this search.
  std::uint16_t EntryIndex() const { return GetWord(bytes, TSearchRecOfs::EntryIndex); }
};

}  // namespace machine
