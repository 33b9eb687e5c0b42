/*
 * Turns the command file picked in the menu into a run record for the auxiliary batch.
 * ExecuteCommandFile reads the file's lines, scans them for a parameter section, and then either
 * has the section's instructions run or, when %1 is used without one, asks for a single parameter
 * line. Answers and echo text collect in one TCommandFileStart, which HandOver receives last. The
 * flow reaches DOS and the screen through TExecuteServices, so another implementation can take the
 * place of TDosExecuteServices.
 */
#include "command/ExecuteCommandFile.h"

#include "command/DialogInstructions.h"
#include "command/HandOver.h"
#include "command/ParameterDialogs.h"
#include "machine/dos/Dos.h"
#include "mdos/Text.h"
#include "ui/StartupSettings.h"

namespace command {

bool LineUsesPercentOne(std::string_view line) {
  if (line.find("%1") == std::string_view::npos) return false;
  // The blank after REM keeps a command such as REMOTE %1 counted as a use, while a line whose
  // text merely begins with ECHO is passed over.
  std::string s = TrimBlanks(mdos::UpperCase(line)).str();
  return !(s.starts_with(";") || s.starts_with("REM ") || s.starts_with("ECHO"));
}

TCommandFileScan ScanToStartLine(const std::vector<std::string>& lines, const TEnvLookup& env) {
  TCommandFileScan scan;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!scan.usesPercentOne && LineUsesPercentOne(lines[i])) scan.usesPercentOne = true;
    machine::CommentStr text;
    if (ExtractRemText(lines[i], text, env) && mdos::UpperCase(text) == "BEGINPARAMS") {
      // A start line on the last line opens no section.
      if (i + 1 < lines.size()) {
        scan.hasSection = true;
        // Uses of %1 above the start line no longer matter once a section exists; clearing the
        // flag keeps the fallback dialog from following the section's own questions.
        scan.usesPercentOne = false;
        scan.firstInstruction = i + 1;
      }
      return scan;
    }
  }
  return scan;
}

TExecuteResult ExecuteCommandFile(const TCommandFileChoice& choice, TExecuteServices& services) {
  if (choice.selectedName == kNoneSelected || choice.excluded) return TExecuteResult::NothingSelected;

  TCommandFileStart start;
  machine::PathStr startDir = services.CurrentDir();
  machine::PathStr currentDir = startDir;
  start.run.startDir = startDir;
  std::string name = choice.selectedName.str();
  start.run.commandFilePath = choice.commandDir.str() + "\\" + name + ".BAT";
  start.echoLine = std::string(currentDir.view().substr(0, 1)) + ">" + name + " ";

  std::vector<std::string> lines;
  TCommandFileScan scan;
  // A file that cannot be read leaves the scan at its defaults: nothing is asked and the run is
  // still handed over.
  if (services.ReadLines(start.run.commandFilePath, lines)) {
    TEnvLookup env = [&services](std::string_view n) { return services.GetEnv(n); };
    scan = ScanToStartLine(lines, env);
    if (scan.hasSection) {
      start.run.hasInstructions = true;
      if (!services.RunInstructions(lines, scan.firstInstruction, start)) {
        services.ChangeDir(startDir);
        return TExecuteResult::Cancelled;
      }
    }
  }

  if (scan.usesPercentOne) {
    machine::LineStr line;
    if (!services.ParameterLineDialog(line, name, services.CurrentDir())) {
      services.ChangeDir(startDir);
      return TExecuteResult::Cancelled;
    }
    line = TrimBlanks(line);
    if (!line.empty()) {
      start.run.parameterValues.push_back(line);
      start.echoLine += line.view();
      start.echoLine += " ";
      // One gathered value now counts as a parameter position, so the final pause grows from 30 to
      // 35 ticks. An empty answer skips this block but does not stop the run.
      start.run.hasInstructions = true;
    }
  }
  start.run.fallback = scan.usesPercentOne;
  services.HandOver(start);
  return TExecuteResult::HandedOver;
}

std::string TDosExecuteServices::GetEnv(std::string_view name) { return DosEnv(name); }

machine::PathStr TDosExecuteServices::CurrentDir() {
  char drive = machine::Dos_GetCurrentDrive();
  std::string dir;
  machine::Dos_GetCurrentDir(0, dir);
  return std::string(1, drive) + ":\\" + dir;
}

bool TDosExecuteServices::ChangeDir(std::string_view dir) {
  // Changing the directory does not switch drives under DOS, so the drive is selected first; if
  // that fails, no directory is changed.
  if (dir.size() >= 2 && dir[1] == ':' && machine::Dos_SetCurrentDrive(dir[0]) != 0) return false;
  return machine::Dos_ChDir(dir) == 0;
}

bool TDosExecuteServices::ReadLines(std::string_view path, std::vector<std::string>& lines) {
  lines.clear();
  return ReadTextLines(path, [&lines](std::string_view l) {
    lines.emplace_back(l);
    return true;
  });
}

bool TDosExecuteServices::RunInstructions(const std::vector<std::string>& lines, std::size_t first,
                                          TCommandFileStart& start) {
  return RunDosInstructions(lines, first, start);
}

bool TDosExecuteServices::ParameterLineDialog(machine::LineStr& line, std::string_view name,
                                              std::string_view currentDir) {
  return command::ParameterLineDialog(line, name, currentDir, ui::Startup().consoleId);
}

void TDosExecuteServices::HandOver(const TCommandFileStart& start) {
  // The batch must be on disk first, because command::HandOver ends the process.
  WriteAuxBatchOrExit(CommandFileBatch(start.run, DateTimeStamp(Now())));
  command::HandOver(start.echoLine, TTypingRule::CommandFile,
                    CommandFileFinalPause(start.run.hasInstructions, start.run.parameterValues.size()));
}

}  // namespace command
