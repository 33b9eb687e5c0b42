#pragma once
// Pure rules of DOS names: 8.3 form, upper casing, wildcard matching, short
// aliases for host names, DOS path parsing and the packed date and time.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// Upper-cases a-z and the code-page-437 letters with an upper-case form
// (for example 84h -> 8Eh, 94h -> 99h, 81h -> 9Ah).
char DosUpper(char c);
std::string DosUpperText(std::string_view s);
char DosLower(char c);
std::string DosLowerText(std::string_view s);

// A character allowed in a DOS file name (code page 437 byte).
bool IsDosNameChar(char c);
// True when s (code page 437) is a valid "NAME.EXT" with a base of 1..8 and
// an extension of 0..3 allowed characters (upper or lower case).
bool IsDos83(std::string_view s);

// The 11-byte FCB form of a name or pattern: base padded to 8, extension to
// 3 with blanks; "*" fills the rest of its part with "?". A pattern's
// trailing blanks are padding, so "*.H  " equals "*.H". Upper-cased.
std::string ToFcbForm(std::string_view nameOrPattern);
// DOS wildcard match of a name against a pattern ("?" matches any one
// character including the padding, "*" the rest of the part).
bool WildMatch(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view s);

// One host directory entry to be shown under a DOS name.
struct THostEntry {
  std::string hostName;     // the host's name (UTF-8)
  bool executable = false;  // a regular file with an execute bit
  bool directory = false;
};

// Assigns each host entry its DOS name (upper case, code page 437):
//  - a name that fits 8.3 after upper casing keeps it;
//  - an executable regular file without extension gets ".EXE";
//  - any other name gets a stable alias BASE~N.EXT (BASE = up to 6 allowed
//    characters, N counting from 1 among names with the same BASE and EXT in
//    host-name order); from N = 5 on the base becomes 2 characters and a
//    4-digit hash so that big directories stay O(n log n);
//  - no two entries get the same DOS name (first come in host-name order keeps it).
// Returns the DOS names in the order of `entries`.
std::vector<std::string> AssignDosNames(const std::vector<THostEntry>& entries);

// DOS path parts.
struct TDosPath {
  char drive = 0;                 // 'A'..'Z', 0 when none given
  std::string dir;                // "\DIR\SUB" or "DIR" (relative), no trailing "\" except root "\"
  std::string name;               // last component, may hold wildcards
};
// Splits "C:\DIR\NAME.EXT" into drive, directory part and name part.
TDosPath SplitDosPath(std::string_view path);
// Splits a ";password" suffix off a name: "FILE.TXT;SECRET" -> name, password.
void SplitPassword(std::string_view in, std::string& name, std::string& password);

// Expands `path` against the current drive and the current directory of the
// drive it names (curDirOf('C') gives "\DIR" or "\"). "." and ".." are
// resolved; the result is "X:\DIR\NAME" in upper case. Returns an error
// code: 0, 3 path not found (".." above the root, empty component), 15
// invalid drive (letter outside A-Z).
std::uint16_t ExpandDosPath(std::string_view path, char curDrive, const std::function<std::string(char)>& curDirOf,
                            std::string& out);
// The same for a path whose components may carry ";password"
// ("C:\PRIVATE;SESAME\PLAN.TXT"): out is the path without passwords and
// passwords[k] the one given with its k-th component after the root ("" =
// none). Passwords in the current directory's text count the same way.
std::uint16_t ExpandDosPathPw(std::string_view path, char curDrive,
                              const std::function<std::string(char)>& curDirOf, std::string& out,
                              std::vector<std::string>& passwords);

// Packed DOS date and time (date in the high word of the 32-bit value).
std::uint16_t PackDosDate(int year, int month, int day);       // year 1980..2107
std::uint16_t PackDosTime(int hour, int minute, int second);   // seconds in 2 s steps
// A host time (seconds since the epoch, local time) packed; times before 1980
// give 1 January 1980 00:00:00, times after 2107 the last representable.
std::uint32_t PackDosDateTime(std::time_t t);
void UnpackDosDate(std::uint16_t date, int& year, int& month, int& day);
void UnpackDosTime(std::uint16_t time, int& hour, int& minute, int& second);

}  // namespace machine
