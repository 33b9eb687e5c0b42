#pragma once
// Text rules shared by every reader of command files: blank trimming, left
// padding, recognising comment lines and expanding %NAME% references.
// They sit here, below the shell, because the command-file readers (start,
// help, parameter dialogs) and the catalogue all need them.

#include <functional>
#include <string>
#include <string_view>

#include "machine/BString.h"

namespace command {

// Looks up an environment variable; an undefined one gives an empty text.
using TEnvLookup = std::function<std::string(std::string_view name)>;

// Removes every character with a code up to 32 from the start, then the end.
machine::Str255 TrimBlanks(std::string_view s);

// Prefixes blanks until the text has `width` characters, then cuts it there.
machine::Str255 PadLeft(std::string_view s, std::size_t width);

// How many references ExpandEnvVars replaces at most. Each replacement starts
// the search again from the beginning, so a value that refers to its own
// variable would be expanded forever. A 255-character line holds at most 85
// references, so the bound only stops values that keep expanding themselves.
inline constexpr int kMaxEnvExpansions = 100;

// Replaces %NAME% references by environment values (each cut to 31
// characters; result cut to 255). Stops at the first "%" that does not open a
// usable reference: no closing "%" within 31 characters, "%%", or a digit
// such as in "%1"; that "%" and every later one stay as they are.
machine::Str255 ExpandEnvVars(std::string_view s, const TEnvLookup& env);

// True when `line` is a comment line ("REM text", "REM", "; text", ";text");
// `text` then receives its text, references expanded and cut to 60.
bool ExtractRemText(std::string_view line, machine::CommentStr& text, const TEnvLookup& env);

// The environment of this process (DOS names, PATH as DOS programs see it).
std::string DosEnv(std::string_view name);

// Reads a DOS text file line by line: lines end at LF (a CR before it is
// dropped), a Ctrl-Z ends the file, a line longer than 255 characters is cut
// and its rest skipped. `line` returns false to stop. False when the file
// cannot be opened or a read fails before the end.
bool ReadTextLines(std::string_view dosPath, const std::function<bool(std::string_view)>& line);

}  // namespace command
