#include "command/ExecuteCommandFile.h"

#include "mdos/Text.h"

namespace command {

bool LineUsesPercentOne(std::string_view line) {
  if (line.find("%1") == std::string_view::npos) return false;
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
      start.run.hasInstructions = true;
    }
  }
  start.run.fallback = scan.usesPercentOne;
  services.HandOver(start);
  return TExecuteResult::HandedOver;
}

}  // namespace command
