/*
 * Formats values passed in by the caller and keeps no state, so the functions can be called in any
 * order. Table rows are put together by bringing a number to a fixed width with RightNum and
 * laying it over a blank line with PutAt. Letter case is decided by byte value, so it does not
 * depend on the locale.
 */
#include "mdos/Text.h"

#include <array>

namespace mdos {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, 84h would be negative and the umlaut comparisons below would fail
    // without this conversion.
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') {
      c = static_cast<char>(b - 'a' + 'A');
    } else if (b == 0x84) {
      c = '\x8E';
    } else if (b == 0x94) {
      c = '\x99';
    } else if (b == 0x81) {
      c = '\x9A';
    }
  }
  return out;
}

char LowerLetter(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

std::string HexByte(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

int DayOfWeek(int year, int month, int day) {
  if (year < 100) year += year > 30 ? 1900 : 2000;
  // The rule's year starts in March, so January and February become months 11 and 12 of the year
  // before.
  if (month <= 2) {
    month += 10;
    year -= 1;
  } else {
    month -= 2;
  }
  int c = year / 100;
  int y = year % 100;
  // For 1 March 2024: 6 + 2 + 5 + 24 + 1 - 40 = -2. The remainder keeps the sign, so 7 is added,
  // giving 5, Friday.
  int w = (y / 4 + (13 * month - 1) / 5 + c / 4 + y + day - 2 * c) % 7;
  if (w < 0) w += 7;
  return w;
}

std::string DayName(std::uint32_t packedDateTime) {
  static constexpr std::array<const char*, 7> kNames = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  auto date = static_cast<std::uint16_t>(packedDateTime >> 16);
  // The date word packs 7 bits of year since 1980, 4 of month and 5 of day: 5861h is 44, 3 and 1,
  // so 1 March 2024.
  int year = 1980 + (date >> 9);
  int month = (date >> 5) & 0x0F;
  int day = date & 0x1F;
  return kNames[static_cast<std::size_t>(DayOfWeek(year, month, day))];
}

std::string RightNum(long value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() >= width) return s.substr(0, width);
  return std::string(width - s.size(), ' ') + s;
}

std::string DriveLettersText(std::uint16_t mask) {
  std::string t = " ABCDEFGHIJKLMNOP ";
  for (int i = 0; i < 16; ++i) {
    if ((mask & (1u << i)) == 0) t[static_cast<std::size_t>(i) + 1] = '-';
  }
  return t;
}

std::string StationTextOf(std::uint8_t station) {
  if (station == 0) return "Station=Main";
  return "Station=" + std::to_string(station);
}

std::string MachineNameTextOf(bool callOk, std::uint8_t number, std::string_view nameBytes) {
  if (!callOk || number == 255) return {};
  // Without a zero byte, find returns npos and the whole buffer is taken as the name.
  std::string_view name = nameBytes.substr(0, nameBytes.find('\0'));
  return RightNum(number, 3) + " " + std::string(name);
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

void PutAt(std::string& line, std::size_t col, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && col + i < line.size(); ++i) line[col + i] = text[i];
}

}  // namespace mdos
