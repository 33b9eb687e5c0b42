#pragma once
// Small text helpers of the operating-system layer, used throughout the
// program: letter case in code page 437, hexadecimal bytes, day names,
// drive-letter masks, station and machine-name texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace mdos {

// a-z to A-Z and the umlauts a-umlaut (84h), o-umlaut (94h), u-umlaut (81h)
// to their capitals (8Eh, 99h, 9Ah); every other byte stays.
std::string UpperCase(std::string_view text);

// A-Z to a-z; every other character stays.
char LowerLetter(char c);

// Two upper-case hexadecimal digits.
std::string HexByte(std::uint8_t b);

// Two-letter English day name ("Su".."Sa") of a packed DOS date-time
// (date in the high word, time in the low word).
std::string DayName(std::uint32_t packedDateTime);

// Day of the week 0 = Sunday .. 6 = Saturday by Gauss's rule; a two-digit
// year counts as 19xx above 30 and 20xx otherwise.
int DayOfWeek(int year, int month, int day);

// Decimal number right-aligned in `width` columns; a wider number keeps
// only its first `width` characters.
std::string RightNum(long value, std::size_t width);

// " ABCDEFGHIJKLMNOP " with "-" for the letter of each clear bit (bit 0 = A).
std::string DriveLettersText(std::uint16_t mask);

// "Station=Main" for station 0, else "Station=" and the number.
std::string StationTextOf(std::uint8_t station);

// The machine number right-aligned in 3 columns, one blank and the name up to
// its first zero byte; empty when the call failed or the number is 255.
std::string MachineNameTextOf(bool callOk, std::uint8_t number, std::string_view nameBytes);

// Pads with blanks or cuts to exactly `width` characters.
std::string PadRight(std::string_view text, std::size_t width);

// Overwrites `line` from 0-based column `col` with `text`, never past its end.
void PutAt(std::string& line, std::size_t col, std::string_view text);

}  // namespace mdos
