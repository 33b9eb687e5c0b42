#pragma once
// Starting a command file from the catalogue: reading it up to its
// parameter section, the fallback for files that use %1 without one, and
// handing the gathered run to the auxiliary batch writer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "command/AuxBatch.h"
#include "command/CommandText.h"
#include "machine/BString.h"

namespace command {

inline constexpr std::string_view kNoneSelected = "*NONE SELECTED*";

// The catalogue entry chosen in the menu.
struct TCommandFileChoice {
  machine::Str255 selectedName = kNoneSelected;
  bool excluded = false;
  machine::PathStr commandDir;  // directory of the entry, without trailing "\"
};

// True when a line passes %1 to the command file in a way that needs a
// parameter: it contains "%1" and is no comment or ECHO line.
bool LineUsesPercentOne(std::string_view line);

// A command file read up to its BEGINPARAMS line.
struct TCommandFileScan {
  bool hasSection = false;
  bool usesPercentOne = false;       // only without a section
  std::size_t firstInstruction = 0;  // index of the line after BEGINPARAMS
};

TCommandFileScan ScanToStartLine(const std::vector<std::string>& lines, const TEnvLookup& env);

// What the start of a command file gathers, besides the batch contents.
struct TCommandFileStart {
  TCommandFileRun run;
  machine::LineStr echoLine;
};

// The system and the dialogs as the start of a command file uses them.
class TExecuteServices {
 public:
  virtual ~TExecuteServices() = default;
  virtual std::string GetEnv(std::string_view name) = 0;
  virtual machine::PathStr CurrentDir() = 0;
  virtual bool ChangeDir(std::string_view dir) = 0;
  // The file's lines without line ends; false when it cannot be opened.
  virtual bool ReadLines(std::string_view path, std::vector<std::string>& lines) = 0;
  // Asks the section's instructions from lines[first] on, up to ENDPARAMS.
  // Fills start.run.parameterValues, start.run.fileNames and the echo line;
  // false when the user cancelled.
  virtual bool RunInstructions(const std::vector<std::string>& lines, std::size_t first,
                               TCommandFileStart& start) = 0;
  // The parameter line for a file that uses %1 without a section; false on
  // Cancel. The text comes back trimmed.
  virtual bool ParameterLineDialog(machine::LineStr& line, std::string_view name,
                                   std::string_view currentDir) = 0;
  // Writes the auxiliary batch and ends the program; returns only in tests.
  virtual void HandOver(const TCommandFileStart& start) = 0;
};

// The services of the running program: the machine's DOS services, the
// auxiliary batch writer and the hand-over.
class TDosExecuteServices : public TExecuteServices {
 public:
  std::string GetEnv(std::string_view name) override;
  machine::PathStr CurrentDir() override;
  bool ChangeDir(std::string_view dir) override;
  bool ReadLines(std::string_view path, std::vector<std::string>& lines) override;
  bool RunInstructions(const std::vector<std::string>& lines, std::size_t first, TCommandFileStart& start) override;
  bool ParameterLineDialog(machine::LineStr& line, std::string_view name, std::string_view currentDir) override;
  void HandOver(const TCommandFileStart& start) override;
};

enum class TExecuteResult { NothingSelected, Cancelled, HandedOver };

// Runs the chosen command file: gathers its parameters and hands it over.
// Returns Cancelled (with the start directory restored) or NothingSelected
// when nothing is started.
TExecuteResult ExecuteCommandFile(const TCommandFileChoice& choice, TExecuteServices& services);

}  // namespace command
