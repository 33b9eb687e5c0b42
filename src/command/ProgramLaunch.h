#pragma once
// Starting things that are no prepared command file: a direct command line
// (F9) and a program file with a parameter line (Ctrl+F9). Both end the
// program through the auxiliary batch and the hand-over.
//
// The flow runs against TLaunchServices so that tests can drive it without
// ending the process; the texts and rules are pure functions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"
#include "toolkit/Objects.h"

namespace command {

// The menu commands these entry points serve (same values as the shell's).
inline constexpr toolkit::TCommand cmDirectCommand = 210;
inline constexpr toolkit::TCommand cmRunProgram = 211;

// The "~F~ile" button of the program parameter dialog.
inline constexpr toolkit::TCommand cmProgramFile = 12;

// Options of the two file questions of a program launch.
inline constexpr std::uint16_t kProgramFileOptions = 0x0011;    // OK + help
inline constexpr std::uint16_t kParameterFileOptions = 0x0089;  // OK + wild + list file

inline constexpr unsigned kLaunchFinalPause = 5;

// ---- pure rules -------------------------------------------------------------

// Where program files are looked for. `off` when CMDPATH is "OFF" (the
// launch is switched off); otherwise `dir` is "" (the current directory) or
// a directory ending with "\".
struct TProgramDir {
  bool off = false;
  std::string dir;
};
// cmdPath and path are the values of CMDPATH and PATH as set. Without
// CMDPATH the PATH element that ends with "\OSUTILS" is taken.
TProgramDir ProgramDirectory(std::string_view cmdPath, std::string_view path);

// The pattern of the program question: dir + "*.C__" (.CMD, .COM, .EXE).
std::string ProgramPattern(const TProgramDir& dir);

// The program path without its directory, cut before its first ".".
std::string ProgramName(std::string_view programPath);

// True when ".CMD" occurs in the path after its first character: such
// programs get a caution line about "\path\" names.
bool NeedsCmdCaution(std::string_view programPath);

// The parameter line with a chosen file name appended (a blank between).
std::string AppendFileName(std::string_view line, std::string_view fileName);

// A text with every ";password" shown as ";********": a password runs from
// its ";" to the next "\\" or blank; word by word, the blanks stay.
std::string MaskPasswordWords(std::string_view text);

// The echo lines of the hand-over. The program line masks every
// ";password" in it, the program's and the parameters' alike (typed or
// chosen); the auxiliary batch keeps them.
std::string DirectEchoLine(std::string_view currentDir, std::string_view commandLine);
std::string ProgramEchoLine(std::string_view currentDir, std::string_view programPath,
                            std::string_view parameters);

// ---- the flow ---------------------------------------------------------------

// What a launch is handed over with.
struct TLaunch {
  std::string batch;     // the whole auxiliary batch
  std::string echoLine;  // the typed command line
  bool program = false;  // program launch (else direct command)
};

class TLaunchServices {
 public:
  virtual ~TLaunchServices() = default;
  virtual std::string GetEnv(std::string_view name) = 0;
  virtual machine::PathStr CurrentDir() = 0;
  virtual std::string DateTimeStamp() = 0;
  virtual void DiscardTypedKeys() = 0;
  // False when the machine switches the direct command off for this user.
  virtual bool DirectCommandAllowed() { return true; }
  // The dialogs; see the functions of the same names below.
  virtual bool DirectCommandDialog(std::string_view currentDir, machine::LineStr& commandLine) = 0;
  virtual bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                                 std::uint16_t options, std::string& path) = 0;
  virtual toolkit::TCommand ProgramParameterDialog(std::string_view programName, std::string_view programPath,
                                                   std::string_view currentDir, machine::Str255& line) = 0;
  virtual bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                                    std::uint16_t options, std::string_view currentDir,
                                    std::string& fileName) = 0;
  // Writes the batch and ends the program; returns only in tests.
  virtual void HandOver(const TLaunch& launch) = 0;
};

enum class TLaunchResult { Cancelled, SwitchedOff, HandedOver };

// F9: asks one command line and starts it in the current directory.
TLaunchResult DirectCommand(TLaunchServices& services);
// Ctrl+F9: asks a program file and its parameter line and starts it.
TLaunchResult RunProgram(TLaunchServices& services);

// The running program's entry points for cmDirectCommand and cmRunProgram:
// they run modally on the application's desktop and return only when
// nothing was started.
void DirectCommand();
void RunProgram();

// ---- the dialogs --------------------------------------------------------------

// "[F9] Direct Tmp Command", 68 x 16: OK gives the trimmed line; Cancel false.
bool DirectCommandDialog(std::string_view currentDir, std::string_view consoleId, machine::LineStr& commandLine);

// The program file question: the file selection dialog over the pattern
// (dir + "*.C__"), history 102 and the "Select program file" help; a
// protected program is asked for its password, which comes back after ";".
// False on Cancel.
bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                       std::uint16_t options, std::string& path);

// "Parameter dialog for NAME", 68 x 17; ends with cmOK, cmProgramFile or
// cmCancel. The line comes back trimmed (the typed text on OK and File).
toolkit::TCommand ProgramParameterDialog(std::string_view programName, std::string_view programPath,
                                         std::string_view currentDir, std::string_view consoleId,
                                         machine::Str255& line);

// A file name for the parameter line, asked in the file selection dialog
// (label "~N~ " + labelText, history 102, the file-parameter help): relative
// to the current directory, with "@" in front for a list file and ";" and
// the password of a protected file. False on Cancel; a name that cannot be
// taken after an accepting run gives "" and true.
bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                          std::uint16_t options, std::string_view currentDir, std::string& fileName);

}  // namespace command
