/*
 * Starts a typed DOS command or a program chosen from a file dialog by building an auxiliary batch
 * and an echo line for the hand-over. The pure functions at the top derive directories, names and
 * display text; the two flows combine them with dialogs reached through TLaunchServices. Both
 * flows collect everything in a TLaunch before calling HandOver, so a cancel leaves no batch
 * behind. TDosLaunchServices connects the flows to the running program, where a successful
 * hand-over ends the process.
 */
#include "command/ProgramLaunch.h"

#include "command/AuxBatch.h"
#include "command/CommandText.h"
#include "command/DialogInstructions.h"
#include "command/HandOver.h"
#include "command/ParameterDialogs.h"
#include "mdos/Limits.h"
#include "mdos/Text.h"
#include "ui/StartupSettings.h"

namespace command {

namespace {

// Written in upper case because it is searched for in an upper-cased copy of PATH.
constexpr std::string_view kUtilitiesDir = "\\OSUTILS";

std::string DrivePrompt(std::string_view currentDir) { return std::string(currentDir.substr(0, 1)) + ">"; }

}  // namespace

// ---- pure rules -------------------------------------------------------------

TProgramDir ProgramDirectory(std::string_view cmdPath, std::string_view path) {
  TProgramDir d;
  // A stray blank after OFF must not switch the launch back on.
  std::string v = mdos::UpperCase(TrimBlanks(cmdPath).view());
  if (v == "OFF") {
    d.off = true;
    return d;
  }
  // Only an empty or blank CMDPATH falls back to PATH; another setting is used as it stands, in
  // upper case.
  if (v.empty()) {
    // The PATH element of the utilities directory, as far as "\OSUTILS".
    std::string p = mdos::UpperCase(path);
    std::size_t start = 0;
    // The bound includes p.size() so that an empty last element is handled like the others; after
    // the last element start becomes size + 1 and the loop ends.
    while (start <= p.size()) {
      std::size_t end = p.find(';', start);
      if (end == std::string::npos) end = p.size();
      std::string_view element = std::string_view(p).substr(start, end - start);
      if (std::size_t i = element.find(kUtilitiesDir); i != std::string_view::npos) {
        // The first matching element wins and is cut behind the directory name:
        // "C:\DOS;D:\OSUTILS\BIN" yields "D:\OSUTILS".
        v = std::string(element.substr(0, i + kUtilitiesDir.size()));
        break;
      }
      start = end + 1;
    }
  }
  // An empty result stays empty, because a lone backslash would point to the root; the pattern is
  // then "*.C__" with no directory.
  if (!v.empty() && !v.ends_with('\\')) v += '\\';
  d.dir = v;
  return d;
}

std::string ProgramPattern(const TProgramDir& dir) { return dir.dir + "*.C__"; }

std::string ProgramName(std::string_view programPath) {
  // The colon counts as a separator too, so "D:EDIT.EXE" gives "EDIT" just as "D:\BIN\EDIT.EXE"
  // does.
  std::size_t slash = programPath.find_last_of("\\:");
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  // A file password after ";" is no part of the name.
  return std::string(name.substr(0, name.find_first_of(".;")));
}

bool NeedsCmdCaution(std::string_view programPath) {
  // The search starts at index 1, so at least one character must precede ".CMD". The extension
  // need not be at the end, which lets a path with a password after it match as well.
  return mdos::UpperCase(programPath).find(".CMD", 1) != std::string::npos;
}

std::string AppendFileName(std::string_view line, std::string_view fileName) {
  std::string out(line);
  if (fileName.empty()) return out;
  // The blank is added only between two texts: "/A" and "X.TXT" give "/A X.TXT", while an empty
  // line gives just "X.TXT".
  if (!out.empty()) out += ' ';
  out += fileName;
  return out;
}

std::string DirectEchoLine(std::string_view currentDir, std::string_view commandLine) {
  return DrivePrompt(currentDir) + std::string(commandLine);
}

std::string MaskPasswordWords(std::string_view text) {
  // Every ";" starts a password that runs to the next "\\" (a protected
  // directory on the way) or to the end of its word.
  std::string out;
  bool secret = false;
  for (char c : text) {
    // The character that ends a password is itself copied, because the flag is cleared before the
    // skip below. "C:\DIR;AB\PROG;CD /X" becomes "C:\DIR;********\PROG;******** /X".
    if (secret && (c == '\\' || c == ' ')) secret = false;
    // A further ";" inside a password is skipped like its other characters and adds no second
    // mask.
    if (secret) continue;
    out += c;
    if (c == ';') {
      // The mask has a fixed length, so the echo does not reveal how long the password is.
      out += "********";
      secret = true;
    }
  }
  return out;
}

std::string ProgramEchoLine(std::string_view currentDir, std::string_view programPath,
                            std::string_view parameters) {
  // Masking concerns the display only; RunProgram passes the path and parameters to the batch
  // unmasked, since the program needs them there.
  std::string echo = DrivePrompt(currentDir) + MaskPasswordWords(programPath);
  if (!parameters.empty()) echo += " " + MaskPasswordWords(parameters);
  return echo;
}

// ---- the flow ---------------------------------------------------------------

TLaunchResult DirectCommand(TLaunchServices& services) {
  if (!services.DirectCommandAllowed()) return TLaunchResult::SwitchedOff;
  machine::PathStr currentDir = services.CurrentDir();
  machine::LineStr commandLine;
  services.DiscardTypedKeys();
  if (!services.DirectCommandDialog(currentDir, commandLine)) return TLaunchResult::Cancelled;
  commandLine = TrimBlanks(commandLine);
  // A line of blanks is treated like a cancel, so no batch is written for it.
  if (commandLine.empty()) return TLaunchResult::Cancelled;
  TLaunch launch;
  launch.batch = DirectCommandBatch(currentDir, commandLine, services.DateTimeStamp());
  launch.echoLine = DirectEchoLine(currentDir, commandLine);
  services.HandOver(launch);
  return TLaunchResult::HandedOver;
}

TLaunchResult RunProgram(TLaunchServices& services) {
  machine::PathStr currentDir = services.CurrentDir();
  TProgramDir dir = ProgramDirectory(services.GetEnv("CMDPATH"), services.GetEnv("PATH"));
  // Checked before the file dialog opens, so CMDPATH=OFF disables the launch without asking
  // anything.
  if (dir.off) return TLaunchResult::SwitchedOff;
  std::string path;
  if (!services.SelectProgramFile(ProgramPattern(dir), "^[F9] Execute Command", "Select ~P~rogram file",
                                  kProgramFileOptions, path)) {
    return TLaunchResult::Cancelled;
  }
  std::string name = ProgramName(path);
  // Declared outside the loop so that the text entered so far survives each trip to the file
  // dialog.
  machine::Str255 line;
  for (;;) {
    services.DiscardTypedKeys();
    // The dialog reads the directory again: a directory changed meanwhile
    // is the one the program starts in.
    currentDir = services.CurrentDir();
    toolkit::TCommand c = services.ProgramParameterDialog(name, path, currentDir, line);
    if (c == toolkit::cmOK) break;
    // Only cmProgramFile continues to the file question and back to this dialog; every other
    // command except OK gives up the launch.
    if (c != cmProgramFile) return TLaunchResult::Cancelled;
    std::string fileName;
    if (!services.ProgramFileParameter("*.*", "Filename for " + name, name, kParameterFileOptions, currentDir,
                                       fileName)) {
      return TLaunchResult::Cancelled;  // cancels the whole launch
    }
    line = AppendFileName(line, fileName);
  }
  TLaunch launch;
  // This flag selects the ProgramLaunch typing rule in HandOver, which puts the final pause after
  // the rights change; a direct command leaves it false and pauses before.
  launch.program = true;
  launch.batch = ProgramBatch(currentDir, path, line, services.DateTimeStamp());
  launch.echoLine = ProgramEchoLine(currentDir, path, line);
  services.HandOver(launch);
  return TLaunchResult::HandedOver;
}

// ---- the running program ------------------------------------------------------

namespace {

// Several methods share their name with a free function, which the member hides inside the class.
// The command:: and mdos:: qualifiers are therefore required; without one, DiscardTypedKeys would
// call itself without end.
class TDosLaunchServices : public TLaunchServices {
 public:
  std::string GetEnv(std::string_view name) override { return DosEnv(name); }
  machine::PathStr CurrentDir() override { return DosCurrentDir(); }
  std::string DateTimeStamp() override { return command::DateTimeStamp(Now()).str(); }
  void DiscardTypedKeys() override { command::DiscardTypedKeys(); }
  bool DirectCommandAllowed() override { return mdos::DirectCommandAllowed(); }
  bool DirectCommandDialog(std::string_view currentDir, machine::LineStr& commandLine) override {
    return command::DirectCommandDialog(currentDir, ui::Startup().consoleId, commandLine);
  }
  bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                         std::uint16_t options, std::string& path) override {
    return command::SelectProgramFile(pattern, title, label, options, path);
  }
  toolkit::TCommand ProgramParameterDialog(std::string_view programName, std::string_view programPath,
                                           std::string_view currentDir, machine::Str255& line) override {
    return command::ProgramParameterDialog(programName, programPath, currentDir, ui::Startup().consoleId, line);
  }
  bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                            std::uint16_t options, std::string_view currentDir, std::string& fileName) override {
    return command::ProgramFileParameter(pattern, title, labelText, options, currentDir, fileName);
  }
  void HandOver(const TLaunch& launch) override {
    // Has to come first: on failure it exits with an error message, and command::HandOver never
    // returns.
    WriteAuxBatchOrExit(launch.batch);
    command::HandOver(launch.echoLine, launch.program ? TTypingRule::ProgramLaunch : TTypingRule::DirectCommand,
                      kLaunchFinalPause);
  }
};

}  // namespace

void DirectCommand() {
  TDosLaunchServices services;
  // Control comes back here only when the command was switched off or cancelled; the result is
  // dropped because the menu simply continues in both cases.
  DirectCommand(services);
}

void RunProgram() {
  TDosLaunchServices services;
  RunProgram(services);
}

}  // namespace command
