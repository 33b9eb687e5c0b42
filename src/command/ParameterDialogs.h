#pragma once
// The dialogs that ask a command file's parameters: one text or yes/no
// question, a file name, the whole parameter line of a file that uses %1
// without instructions, and (for "-CD") the work directory. Each shows the
// command line as it grows and the current directory.
//
// The texts and layouts are pure functions so that tests can check them
// without a screen; the dialogs run modally on the application's desktop.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"
#include "toolkit/Objects.h"

namespace command {

// What every parameter dialog shows besides its question.
struct TParameterContext {
  std::string_view name;        // command file name without ".BAT"
  std::string_view echoLine;    // the command line so far
  std::string_view currentDir;  // the working directory text
};

enum class TParameterKind : std::uint8_t { Text, YesNo };

// The input mode a text prompt selects and the prompt without its marks:
// a leading "^" gives upper case, then a leading "_" gives password mode.
struct TPromptMode {
  std::uint8_t mode = 0;  // ui::imNormal, imUpperCase or imPassword
  std::string_view prompt;
};
TPromptMode PromptMode(std::string_view prompt);

// The ruler under a text input: nine CFh and one D8h, five times, then five
// CFh (55 characters), a mark under every tenth input column.
std::string RulerText();

// The command line as the dialogs show it: the line and "_", or, from 54
// characters on, 11h and its last 54 characters and "_".
std::string EchoDisplayText(std::string_view echoLine);

// The answer of a file-name question that skipped it ("~e~mpty").
inline constexpr char kEmptyFileMarker = '\x1B';

// Options of a file-name question.
inline constexpr std::uint16_t foOkButton = 0x0001;
inline constexpr std::uint16_t foWildButton = 0x0008;
inline constexpr std::uint16_t foHelpButton = 0x0010;
inline constexpr std::uint16_t foEmptyButton = 0x0020;
inline constexpr std::uint16_t foListFileButton = 0x0080;
inline constexpr std::uint16_t foNameModifiers = 0x1000;

// Commands with which a file question ends besides OK and Cancel.
inline constexpr toolkit::TCommand cmFileOk = 800;
inline constexpr toolkit::TCommand cmFileWild = 802;
inline constexpr toolkit::TCommand cmFileEmpty = 809;
inline constexpr toolkit::TCommand cmFileListFile = 810;

// History list of file-name questions.
inline constexpr std::uint8_t kFileNameHistory = 102;

// What the leading marks of a file question's label ask for.
struct TFileLabel {
  bool fullPath = false;    // "\": keep the full path
  std::uint16_t options = 0;  // the options with the "?" and "@" additions
  std::string_view label;   // the rest
};
TFileLabel SplitFileLabel(std::string_view label, std::uint16_t options);

// Shortens a chosen full file name the way a command line expects it:
// a file below the current directory of its drive loses that directory
// (and its drive, on the current drive); a root is never removed; a final
// "." after a name without extension goes. `driveDir` answers the current
// directory of another drive.
std::string RelativeFileName(std::string_view value, std::string_view currentDir,
                             const std::function<std::string(char)>& driveDir);

// The finishing steps of a file answer: the empty marker stays as it is;
// otherwise the relative form (unless fullPath), the final "." removed and,
// for a list-file answer, "@" in front.
std::string FinishFileName(std::string_view chosen, bool fullPath, bool listFile, std::string_view currentDir,
                           const std::function<std::string(char)>& driveDir);

// A text or yes/no question, 60 x 12 centred, titled "Parameter for NAME.BAT".
// Text: OK takes the input; yes/no: Yes gives "TRUE", No "FALSE". Cancel or
// Esc returns false and leaves the value as it was.
bool ParameterDialog(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                     const TParameterContext& ctx);

// A file name for a parameter, asked in the file selection dialog (history
// 102, the file-parameter help). Returns false on Cancel.
bool FileNameParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                       std::uint16_t options, machine::Str255& value, const TParameterContext& ctx);

// The parameter line of a command file that uses %1 without instructions,
// 68 x 18 centred; the line comes back trimmed. False on Cancel.
bool ParameterLineDialog(machine::LineStr& line, std::string_view name, std::string_view currentDir,
                         std::string_view consoleId);

// Discards typed-ahead keys before a dialog: drain, pause 3 ticks, drain.
void DiscardTypedKeys();

}  // namespace command
