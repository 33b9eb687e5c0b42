// The dialogs of the direct command and of the program launch.

#include <algorithm>
#include <memory>
#include <vector>

#include "command/CommandText.h"
#include "command/ParameterDialogs.h"
#include "command/ProgramLaunch.h"
#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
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

bool SelectProgramFile(std::string_view pattern, std::string_view title, std::string_view label,
                       std::uint16_t options, std::string& path) {
  machine::PathStr name;
  // A protected program is asked for its password, which travels with it.
  if (files::RunFileSelectDialog(pattern, title, label, options, kFileNameHistory, files::hkProgramFile, name,
                                 true) == cmCancel) {
    return false;
  }
  path = name.str();
  return true;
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
  TDesktop* desk = Desktop();
  if (desk == nullptr) return false;
  files::TFileSelectDialog d(pattern, title, "~N~ " + std::string(labelText), options, kFileNameHistory,
                             files::hkFileParameter);
  TCommand c = desk->ExecView(d);
  if (c == cmCancel || c == cmInputEnded) return false;
  // A name that cannot be taken after all adds nothing; the launch goes on.
  machine::PathStr chosen;
  if (!d.ResultFileName(chosen, true)) {
    fileName.clear();
    return true;
  }
  auto driveDir = [](char drive) -> std::string {
    std::string dir;
    if (machine::Dos_GetCurrentDir(drive, dir) != 0) return {};
    return std::string(1, drive) + ":\\" + dir;
  };
  fileName = FinishFileName(chosen.view(), false, c == cmFileListFile, currentDir, driveDir);
  return true;
}

}  // namespace command
