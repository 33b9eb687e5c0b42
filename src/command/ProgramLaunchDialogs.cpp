// The dialogs of the direct command and of the program launch.

#include <algorithm>
#include <memory>
#include <vector>

#include "command/CommandText.h"
#include "command/ParameterDialogs.h"
#include "command/ProgramLaunch.h"
#include "machine/dos/Dos.h"
#include "mdos/Text.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/History.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"
#include "ui/ModeInputLine.h"

namespace command {

using namespace toolkit;

namespace {

constexpr int kTypedLineLength = 127;

TDesktop* Desktop() {
  TProgram* app = TProgram::application;
  return app != nullptr ? app->desktop : nullptr;
}

void AddText(TDialog& d, int x, int y, std::string_view text) {
  d.Add(std::make_unique<TStaticText>(TRect(x, y, std::min(66, x + static_cast<int>(text.size())), y + 1),
                                      std::string(text)));
}

void AddConsoleText(TDialog& d, std::string_view consoleId) {
  d.Add(std::make_unique<TStaticText>(TRect(55, 1, 66, 2), "Console=" + std::string(consoleId)));
}

// The directory part of a pattern, with its final "\" or ":" ("" for none).
std::string_view PatternDir(std::string_view pattern) {
  std::size_t cut = pattern.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
}

bool IsProgramName(std::string_view fullName) {
  std::string u = mdos::UpperCase(fullName);
  return u.ends_with(".CMD") || u.ends_with(".COM") || u.ends_with(".EXE");
}

// The program files of a directory, sorted, joined by blanks and cut with
// "..." to at most maxChars.
std::string ProgramFilesText(std::string_view dir, std::size_t maxChars) {
  std::string d(dir);
  return MatchingFilesText(std::vector<std::string>{d + "*.CMD", d + "*.COM", d + "*.EXE"}, maxChars);
}

bool Cancelled(TCommand c) { return c != cmOK && c != cmProgramFile; }

// An input line that keeps its cursor after the text when it gets the
// focus, so that typing goes on after the line instead of replacing it.
class TAppendingInputLine : public ui::TModeInputLine {
 public:
  using ui::TModeInputLine::TModeInputLine;
  void SetState(std::uint16_t aState, bool enable) override {
    ui::TModeInputLine::SetState(aState, enable);
    if (enable && GetState(sfFocused)) SelectAll(false);
  }
};

}  // namespace

bool DirectCommandDialog(std::string_view currentDir, std::string_view consoleId, machine::LineStr& commandLine) {
  TDesktop* desk = Desktop();
  if (desk == nullptr) return false;
  TDialog d(TRect(0, 0, 68, 16), "[F9] Direct Tmp Command");
  d.options |= ofCentered;
  auto* input = d.Add(std::make_unique<ui::TModeInputLine>(TRect(4, 3, 66, 4), kTypedLineLength, ui::imNormal));
  d.Add(std::make_unique<TLabel>(TRect(4, 2, 66, 3), "Enter ~d~irect command:", input));
  d.Add(std::make_unique<TStaticText>(TRect(2, 3, 4, 4), std::string(currentDir.substr(0, 1)) + ">"));
  d.Add(std::make_unique<TButton>(TRect(12, 5, 22, 7), "O~K~", cmOK, bfDefault));
  d.Add(std::make_unique<TButton>(TRect(33, 5, 43, 7), "Cancel", cmCancel, bfNormal));
  AddConsoleText(d, consoleId);
  static constexpr const char* kCaution[] = {
      "CAUTION: Do not enter a .BAT command here, else the MENU",
      "  will be terminated upon completion. The direct input is",
      "  primarily made for resident commands, like COPY, DIR...",
      "  You may invoke .CMD, .COM and .EXE programs here as well,",
      "  but enter the full name with .CMD etc. for security, to",
      "  hide a possible .BAT with the same name.",
      "  AVOID recursive CALL of .BAT!",
  };
  int row = 7;
  for (const char* text : kCaution) AddText(d, 2, row++, text);
  AddText(d, 2, 14, "CD=" + std::string(currentDir));
  input->SetText(commandLine.view());
  input->Select();
  input->SelectAll(true);
  if (desk->ExecView(d) != cmOK) return false;
  commandLine = TrimBlanks(input->Text());
  return true;
}

bool AskProgramFileInterim(std::string_view pattern, std::string_view title, std::string_view label,
                           std::string& path) {
  TDesktop* desk = Desktop();
  if (desk == nullptr) return false;
  std::string dir(PatternDir(pattern));
  TDialog d(TRect(0, 0, 60, 12), std::string(title));
  d.options |= ofCentered;
  auto* input = d.Add(std::make_unique<TInputLine>(TRect(3, 3, 44, 4), 79));
  d.Add(std::make_unique<THistory>(TRect(44, 3, 47, 4), input, kFileNameHistory));
  d.Add(std::make_unique<TLabel>(TRect(2, 2, 44, 3), std::string(label), input));
  std::string where = dir.empty() ? std::string("current directory") : dir;
  d.Add(std::make_unique<TStaticText>(TRect(3, 5, 58, 6), "Programs in " + where + ":"));
  d.Add(std::make_unique<TStaticText>(TRect(3, 6, 46, 10), ProgramFilesText(dir, 160)));
  d.Add(std::make_unique<TButton>(TRect(47, 2, 58, 4), "O~K~", cmOK, bfDefault));
  d.Add(std::make_unique<TButton>(TRect(47, 4, 58, 6), "Cancel", cmCancel, bfNormal));
  input->Select();
  for (;;) {
    if (desk->ExecView(d) != cmOK) return false;
    std::string name = TrimBlanks(input->Text()).str();
    // A file password typed after the name travels with it.
    std::string password;
    if (std::size_t semi = name.find(';'); semi != std::string::npos) {
      password = mdos::UpperCase(name.substr(semi));
      name.resize(semi);
    }
    bool relative = !name.empty() && name[0] != '\\' && !(name.size() >= 2 && name[1] == ':');
    std::string full;
    std::string message;
    machine::TSearchRec rec;
    if (name.empty()) {
      message = "Please type a program name.";
    } else if (name.find_first_of("*?") != std::string::npos) {
      message = "Please type one file name, without * or ?.";
    } else if (machine::Dos_ExpandPath(relative ? dir + name : name, full) != 0) {
      message = "Invalid drive or directory.";
    } else if (!IsProgramName(full)) {
      message = "Please choose a .CMD, .COM or .EXE file.";
    } else if (machine::Dos_FindFirst(full + password, 0x21, rec) != 0) {
      message = "Program file not found.";
    }
    if (message.empty()) {
      HistoryAdd(kFileNameHistory, name);
      path = full + password;
      return true;
    }
    ui::MessageBox(message, ui::mfError | ui::mfOKButton);
    input->Select();
  }
}

bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                       std::uint16_t /*options: OK and help, all the interim question offers*/, std::string& path) {
  return AskProgramFileInterim(pattern, title, label, path);
}

TCommand ProgramParameterDialog(std::string_view programName, std::string_view programPath,
                                std::string_view currentDir, std::string_view consoleId, machine::Str255& line) {
  TDesktop* desk = Desktop();
  if (desk == nullptr) return cmCancel;
  TDialog d(TRect(0, 0, 68, 17), "Parameter dialog for " + std::string(programName));
  d.options |= ofCentered;
  // The input starts after the prompt; a very long name still leaves room.
  int x = std::min(static_cast<int>(programName.size()) + 4, 56);
  // File names appended with the File button may make the line longer
  // than can be typed; the input keeps them all.
  int maxLength = std::max(kTypedLineLength, static_cast<int>(line.size()));
  auto* input = d.Add(std::make_unique<TAppendingInputLine>(TRect(x, 3, 66, 4), maxLength, ui::imNormal));
  d.Add(std::make_unique<TLabel>(TRect(x, 2, 66, 3), "Enter parameter line:", input));
  std::string prompt = std::string(currentDir.substr(0, 1)) + ">" + std::string(programName);
  d.Add(std::make_unique<TStaticText>(TRect(2, 3, std::min(x, 2 + static_cast<int>(prompt.size())), 4), prompt));
  d.Add(std::make_unique<TButton>(TRect(12, 5, 22, 7), "O~K~", cmOK, bfDefault));
  d.Add(std::make_unique<TButton>(TRect(25, 5, 35, 7), "~F~ile", cmProgramFile, bfNormal));
  d.Add(std::make_unique<TButton>(TRect(43, 5, 53, 7), "Cancel", cmCancel, bfNormal));
  AddConsoleText(d, consoleId);
  AddText(d, 2, 7, "Enter all necessary parameters for the command here.");
  AddText(d, 2, 8, "  No check is made for validity. If you are not sure");
  AddText(d, 2, 9, "  about the parameters, read the manual.");
  AddText(d, 2, 10, "  Several programs give help with /H or /?.");
  AddText(d, 22, 11, "INVOKE PROGRAM IMMEDIATELY");
  AddText(d, 2, 12, "This dialogue is used, if no appropriate .BAT available.");
  if (NeedsCmdCaution(programPath)) AddText(d, 2, 14, "CAUTION: .CMD programs cannot handle \\path\\ in filename.");
  AddText(d, 2, 15, "CD=" + std::string(currentDir));
  input->SetText(line.view());
  // Typing goes on after the line so far: the file names chosen with the
  // File button must not vanish under the next typed character.
  input->Select();
  TCommand c = desk->ExecView(d);
  if (Cancelled(c)) c = cmCancel;
  if (c != cmCancel) line = input->Text();
  line = TrimBlanks(line);
  return c;
}

bool ProgramFileParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                          std::uint16_t options, std::string_view currentDir, std::string& fileName) {
  std::string chosen;
  TCommand c = AskFileNameInterim(pattern, title, "~N~ " + std::string(labelText), options, chosen);
  if (c == cmCancel || c == cmInputEnded) return false;
  auto driveDir = [](char drive) -> std::string {
    std::string dir;
    if (machine::Dos_GetCurrentDir(drive, dir) != 0) return {};
    return std::string(1, drive) + ":\\" + dir;
  };
  fileName = FinishFileName(chosen, false, c == cmFileListFile, currentDir, driveDir);
  return true;
}

}  // namespace command
