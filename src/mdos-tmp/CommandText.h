#pragma once
// Text helpers shared by the command processor's source files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tmp::detail {

// Splits a batch file's text into lines: LF ends a line, a CR before it is
// dropped, Ctrl-Z ends the text.
std::vector<std::string> SplitLines(std::string_view text);
// Takes the next blank-separated word off the front of s.
std::string_view NextWord(std::string_view& s);
// A whole decimal number; false for anything else.
bool ParseNumber(std::string_view s, int& v);
// The directory part of a DOS path with its last separator, and its last part.
std::string DirPart(std::string_view path);
std::string LastPart(std::string_view path);
bool HasWild(std::string_view s);
std::string JoinPath(std::string_view dir, std::string_view name);
// The search pattern DIR lists for what was typed: everything for nothing,
// a directory's entries for a directory (isDir tells), "*" for a missing
// base (".*" is "*.*"), ".*" for a missing extension; a ";password" of the
// last component moves behind the pattern ("DOCS;PW" -> "DOCS\*.*;PW").
std::string DirPattern(std::string typed, const std::function<bool(const std::string&)>& isDir);
// What a failed write of `name` says: a device that is not ready (21)
// "Not ready error writing device PRN", anything else a creation error.
std::string WriteErrorText(std::uint16_t err, std::string_view name);
// A directory entry's name in DIR's "NAME     EXT" columns.
std::string DirName(std::string_view name);
// s padded to width, on the left (right-aligned) or on the right.
std::string Pad(std::string s, std::size_t width, bool right = true);
// Two digits of v.
std::string Two(int v);
// DIR's date and time columns of a packed DOS date and time.
std::string DateTimeColumns(std::uint32_t dt);
// Short name of a week day, 0 = Sunday.
const char* DayName(int day);
// What "/?" after a built-in command shows, or null.
const char* UsageOf(std::string_view name);

}  // namespace tmp::detail
