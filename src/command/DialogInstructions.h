#pragma once
// The dialog instructions of a command file: the comment lines between
// BEGINPARAMS and ENDPARAMS that say which parameters to ask before the
// file is called. RunDialogInstructions asks them one by one through a
// TInstructionHost, gathers the values, the kept file names and the echo
// line; ChangeWorkDirInstruction carries out "-CD".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command/ExecuteCommandFile.h"
#include "command/ParameterDialogs.h"
#include "machine/BString.h"

namespace command {

// Positions 1..11 take values; the loop stops when the counter reaches 12.
inline constexpr std::size_t kMaxAskedValues = 11;

// The texts of DOS error codes in the "-CD" message.
std::string DosErrorText(std::uint16_t code);

// "Illegal work dir: "DIR" (text). Select with the menu?"
std::string IllegalWorkDirText(std::string_view dir, std::uint16_t code);

// One instruction line, taken apart.
struct TInstruction {
  enum TKind : std::uint8_t { AskWorkDir, ChangeWorkDir, Text, YesNo, FileName };
  TKind kind = Text;
  bool emptyAllowed = false;  // "$"
  bool optionalFile = false;  // "*": the "~e~mpty" button skips it
  std::string text;           // the instruction without its leading kind mark
  // Text: text is the prompt ("^" and "_" kept for the dialog).
  // YesNo: question, yes-value, no-value.
  std::string question, yesValue, noValue;
  // FileName: pattern and label (its "\", "?" and "@" marks kept).
  std::string pattern, label;
  // ChangeWorkDir: the directory.
  std::string dir;
};

TInstruction ParseInstruction(std::string_view t);

// Question "^" yes-value "°" no-value (° is F8h). Without "°" the no-value
// is the whole text; without "^" the question is the text before "°" and
// the yes-value is empty.
void SplitYesNo(std::string_view t, std::string& question, std::string& yesValue, std::string& noValue);

// "'" pattern "'" label; without a leading apostrophe the pattern is "*.*",
// without a closing one the rest is the pattern and the label is empty.
void SplitFileInstruction(std::string_view t, std::string& pattern, std::string& label);

// The part of a file value that goes onto the command line: cut before its
// first ";" when that stands at the 4th character or later.
std::string CommandLineFileValue(std::string_view value);

// The file name with its password (after ";" up to the next "\") shown as
// "********".
std::string MaskPassword(std::string_view value);

// What the instructions need of the system and the dialogs.
class TInstructionHost {
 public:
  virtual ~TInstructionHost() = default;
  virtual std::string GetEnv(std::string_view name) = 0;
  virtual machine::PathStr CurrentDir() = 0;
  // Changes the working drive and directory; 0 or the DOS error code.
  virtual std::uint16_t ChangeDir(std::string_view dir) = 0;
  // File security is active (the user number is not 255).
  virtual bool SecurityActive() = 0;
  virtual bool AskParameter(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                            const TParameterContext& ctx) = 0;
  virtual bool AskFileName(std::string_view pattern, std::string_view title, std::string_view label,
                           std::uint16_t options, machine::Str255& value, const TParameterContext& ctx) = 0;
  virtual void WorkDirDialog() = 0;
  // The "-CD" error message (kind Error, Yes and Cancel); true for Yes.
  virtual bool AskOtherWorkDir(std::string_view message) = 0;
};

// Handles t when it is a "-CD" instruction: updates currentDir, sets cancel
// when the user refuses to choose another directory. False when t is none.
bool ChangeWorkDirInstruction(std::string_view t, machine::PathStr& currentDir, bool& cancel,
                              TInstructionHost& host);

// Asks the instructions from lines[first] on, up to ENDPARAMS, and fills
// start.run.parameterValues, start.run.fileNames and start.echoLine (which
// holds the prompt part on entry). The name is taken from
// start.run.commandFilePath. False when the user cancelled.
bool RunDialogInstructions(const std::vector<std::string>& lines, std::size_t first, TCommandFileStart& start,
                           TInstructionHost& host);

// ---- the running program's host -----------------------------------------

// The working directory of the current drive ("C:\WORK").
machine::PathStr DosCurrentDir();
// Changes drive and directory; a failed change of directory leaves the
// drive as it was. 0 or the DOS error code.
std::uint16_t DosChangeDir(std::string_view dir);

// The machine's DOS, the program's dialogs and message box.
class TDosInstructionHost : public TInstructionHost {
 public:
  std::string GetEnv(std::string_view name) override;
  machine::PathStr CurrentDir() override;
  std::uint16_t ChangeDir(std::string_view dir) override;
  bool SecurityActive() override;
  bool AskParameter(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                    const TParameterContext& ctx) override;
  bool AskFileName(std::string_view pattern, std::string_view title, std::string_view label,
                   std::uint16_t options, machine::Str255& value, const TParameterContext& ctx) override;
  void WorkDirDialog() override;
  bool AskOtherWorkDir(std::string_view message) override;
};

// RunDialogInstructions on the running program's host: what
// TDosExecuteServices::RunInstructions calls.
bool RunDosInstructions(const std::vector<std::string>& lines, std::size_t first, TCommandFileStart& start);

}  // namespace command
