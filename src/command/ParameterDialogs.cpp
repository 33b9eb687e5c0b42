/*
 * Asks the user for command-file parameters in modal dialogs and turns the answers into
 * command-line text. Small text functions decode the marks in prompts and labels, build the
 * display rows and shorten file names; the dialog functions call them and add the controls. Each
 * dialog function first discards typed-ahead keys, then runs modally, and writes the caller's
 * value only after an answer was accepted. The dialogs built here need a running TProgram with a
 * desktop and report a cancel without one.
 */
#include "command/ParameterDialogs.h"

#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "command/CommandText.h"
#include "command/DialogInstructions.h"
#include "machine/dos/Dos.h"
#include "mdos/Text.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/History.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"
#include "ui/ModeInputLine.h"
#include "ui/Pause.h"

namespace command {

using namespace toolkit;

namespace {

// With the pointer in front and the "_" behind, 54 characters fill the 56 columns of the static
// text from 2 to 58.
constexpr std::size_t kEchoShown = 54;

TDesktop* Desktop() {
  TProgram* app = TProgram::application;
  return app != nullptr ? app->desktop : nullptr;
}

// The rows every parameter dialog shows under its question.
void AddContextRows(TDialog& d, const TParameterContext& ctx) {
  d.Add(std::make_unique<TStaticText>(TRect(2, 7, 58, 8), EchoDisplayText(ctx.echoLine)));
  d.Add(std::make_unique<TStaticText>(TRect(2, 10, 58, 11), std::string(ctx.currentDir)));
}

// The modal run ends without an answer when the user cancels or no more
// input can arrive.
bool Cancelled(TCommand c) { return c == cmCancel || c == cmInputEnded; }

}  // namespace

TPromptMode PromptMode(std::string_view prompt) {
  TPromptMode m;
  m.prompt = prompt;
  if (m.prompt.starts_with('^')) {
    m.mode = ui::imUpperCase;
    m.prompt.remove_prefix(1);
  }
  // Tested after "^", so "^_Code" ends in password mode with the prompt "Code", while "_^Code"
  // keeps the "^" as visible text. The returned prompt is a view into the caller's string and must
  // not outlive it.
  if (m.prompt.starts_with('_')) {
    m.mode = ui::imPassword;
    m.prompt.remove_prefix(1);
  }
  return m;
}

std::string RulerText() {
  std::string r;
  for (int i = 0; i < 5; ++i) r += std::string(9, '\xCF') + "\xD8";  // CFh, D8h
  r += std::string(5, '\xCF');
  return r;
}

std::string EchoDisplayText(std::string_view echoLine) {
  // At exactly 54 characters the whole line still appears, but already with the pointer; 53
  // characters are shown without it.
  if (echoLine.size() >= kEchoShown) {
    return "\x11" + std::string(echoLine.substr(echoLine.size() - kEchoShown)) + "_";  // 11h: left pointer
  }
  return std::string(echoLine) + "_";
}

TFileLabel SplitFileLabel(std::string_view label, std::uint16_t options) {
  TFileLabel f;
  f.options = options;
  f.label = label;
  if (f.label.starts_with('\\')) {
    f.fullPath = true;
    f.label.remove_prefix(1);
  }
  // The marks are recognised only in the order "\", "?", "@", each at most once. "\?@Input" sets
  // all three and leaves "Input", whereas "@?Input" leaves "?Input" as the label.
  if (f.label.starts_with('?')) {
    f.options |= foWildButton | foNameModifiers;
    f.label.remove_prefix(1);
  }
  if (f.label.starts_with('@')) {
    f.options |= foListFileButton | foNameModifiers;
    f.label.remove_prefix(1);
  }
  return f;
}

std::string RelativeFileName(std::string_view value, std::string_view currentDir,
                             const std::function<std::string(char)>& driveDir) {
  std::string v(value);
  // Without a drive letter in the name, or with no current directory to compare, the name is
  // returned unchanged.
  if (v.size() < 2 || v[1] != ':' || currentDir.empty()) return v;
  char curDrive = mdos::UpperCase(currentDir.substr(0, 1))[0];
  char valDrive = mdos::UpperCase(v.substr(0, 1))[0];
  // The callback is asked only about a drive other than the current one; an empty reply means
  // unknown and keeps the full name.
  std::string d = valDrive == curDrive ? std::string(currentDir) : driveDir(valDrive);
  if (d.empty()) return v;
  // The closing backslash makes the comparison stop at a directory boundary: "C:\WORK\" does not
  // match "C:\WORK2\A.TXT".
  if (!d.ends_with('\\')) d += '\\';
  // A root such as "C:\" has three characters and is therefore kept. Case is ignored in the
  // comparison, but the remainder is cut from the name as it was given.
  if (d.size() > 3 && mdos::UpperCase(v).starts_with(mdos::UpperCase(d))) {
    std::string rest = v.substr(d.size());
    // With "C:\WORK" current, "C:\WORK\A.TXT" becomes "A.TXT". With D: standing in "D:\DATA",
    // "D:\DATA\B.TXT" becomes "D:B.TXT", because the drive is still needed there.
    v = valDrive == curDrive ? rest : v.substr(0, 2) + rest;
  }
  return v;
}

std::string FinishFileName(std::string_view chosen, bool fullPath, bool listFile, std::string_view currentDir,
                           const std::function<std::string(char)>& driveDir) {
  // The marker must leave here untouched so that the caller can still tell a skipped question from
  // a file name.
  if (chosen.size() == 1 && chosen[0] == kEmptyFileMarker) return std::string(chosen);
  std::string v = fullPath ? std::string(chosen) : RelativeFileName(chosen, currentDir, driveDir);
  // The length test protects "." and ".."; "README." loses its dot.
  if (v.size() > 2 && v.ends_with('.')) v.pop_back();
  // The "@" is added last, since in front of the drive letter it would defeat the shortening
  // above: "C:\WORK\LIST." ends as "@LIST" when C:\WORK is current.
  if (listFile) v = "@" + v;
  return v;
}

void DiscardTypedKeys() {
  TProgram* app = TProgram::application;
  if (app == nullptr) return;
  app->DrainKeys();
  // The short wait lets keys still on their way arrive, so that the second drain catches them too.
  ui::Pause(3);
  app->DrainKeys();
}

bool ParameterDialog(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                     const TParameterContext& ctx) {
  DiscardTypedKeys();
  TDesktop* desk = Desktop();
  if (desk == nullptr) return false;
  TDialog d(TRect(0, 0, 60, 12), "Parameter for " + std::string(ctx.name) + ".BAT");
  d.options |= ofCentered;
  ui::TModeInputLine* input = nullptr;
  TButton* yesButton = nullptr;
  // Exactly one of input and yesButton is set by these branches; the focus code further down
  // relies on that. Prompt marks are decoded only for text questions.
  if (kind == TParameterKind::Text) {
    TPromptMode m = PromptMode(prompt);
    // A password gets a ten-column field and no ruler. The field's width does not limit the
    // answer, which may have up to 255 characters.
    TRect inputBounds = m.mode == ui::imPassword ? TRect(12, 3, 22, 4) : TRect(2, 3, 58, 4);
    input = d.Add(std::make_unique<ui::TModeInputLine>(inputBounds, 255, m.mode));
    d.Add(std::make_unique<TLabel>(TRect(2, 2, 58, 3), std::string(m.prompt), input));
    d.Add(std::make_unique<TButton>(TRect(2, 5, 12, 7), "O~K~", cmOK, bfDefault));
    d.Add(std::make_unique<TButton>(TRect(13, 5, 23, 7), "Cancel", cmCancel, bfNormal));
    // The ruler starts one column right of the input's left edge and fills the 55 columns up to
    // 58.
    if (m.mode != ui::imPassword) d.Add(std::make_unique<TStaticText>(TRect(3, 4, 58, 5), RulerText()));
    input->SetText(value.view());
  } else {
    yesButton = d.Add(std::make_unique<TButton>(TRect(2, 4, 12, 6), "~Y~es", cmYes, bfDefault));
    d.Add(std::make_unique<TLabel>(TRect(2, 2, 58, 3), std::string(prompt), yesButton));
    d.Add(std::make_unique<TButton>(TRect(13, 4, 23, 6), "~N~o", cmNo, bfNormal));
    d.Add(std::make_unique<TButton>(TRect(24, 4, 34, 6), "Cancel", cmCancel, bfNormal));
  }
  AddContextRows(d, ctx);
  if (input != nullptr) {
    input->Select();
    // The preset value is selected as a whole, so typing replaces it and a plain OK keeps it.
    input->SelectAll(true);
  } else {
    yesButton->Select();
  }
  TCommand c = desk->ExecView(d);
  // Leaving before the assignments below is what keeps the caller's value intact on a cancel.
  if (Cancelled(c)) return false;
  if (c == cmOK && input != nullptr) value = input->Text();
  if (c == cmYes) value = "TRUE";
  if (c == cmNo) value = "FALSE";
  return true;
}

bool FileNameParameter(std::string_view pattern, std::string_view title, std::string_view labelText,
                       std::uint16_t options, machine::Str255& value, const TParameterContext& ctx) {
  DiscardTypedKeys();
  TFileLabel f = SplitFileLabel(labelText, options);
  machine::PathStr name;
  TCommand c = files::RunFileSelectDialog(pattern, title, "~N~ " + std::string(f.label), f.options, kFileNameHistory,
                                         files::hkFileParameter, name, true);
  if (Cancelled(c)) return false;
  std::string chosen = name.str();
  // A failed directory query returns an empty string, which makes RelativeFileName keep the full
  // path.
  auto driveDir = [](char drive) -> std::string {
    std::string dir;
    if (machine::Dos_GetCurrentDir(drive, dir) != 0) return {};
    return std::string(1, drive) + ":\\" + dir;
  };
  value = FinishFileName(chosen, f.fullPath, c == cmFileListFile, ctx.currentDir, driveDir);
  return true;
}

bool ParameterLineDialog(machine::LineStr& line, std::string_view name, std::string_view currentDir,
                         std::string_view consoleId) {
  DiscardTypedKeys();
  TDesktop* desk = Desktop();
  if (desk == nullptr) return false;
  TDialog d(TRect(0, 0, 68, 18), "Parameter entry for " + std::string(name));
  d.options |= ofCentered;
  d.Add(std::make_unique<TStaticText>(TRect(55, 1, 66, 2), "Console=" + std::string(consoleId)));
  std::string prompt = std::string(currentDir.substr(0, 1)) + ">" + std::string(name);
  d.Add(std::make_unique<TStaticText>(TRect(2, 3, 2 + static_cast<int>(prompt.size()), 4), prompt));
  // The prompt starts at column 2 and is two characters longer than the name, so the input follows
  // it directly. For "BACKUP" the prompt covers columns 2 to 9 and the input begins at 10.
  int x = static_cast<int>(name.size()) + 4;
  auto* input = d.Add(std::make_unique<ui::TModeInputLine>(TRect(x, 3, 66, 4), 127, ui::imNormal));
  d.Add(std::make_unique<TLabel>(TRect(x, 2, 66, 3), "E~n~ter any parameters here:", input));
  d.Add(std::make_unique<TButton>(TRect(12, 5, 22, 7), "O~K~", cmOK, bfDefault));
  d.Add(std::make_unique<TButton>(TRect(33, 5, 43, 7), "Cancel", cmCancel, bfNormal));
  static constexpr const char* kCaution[] = {
      "CAUTION: You selected a .BAT command here, which is probably",
      "  not prepared for ZELK2. A %1 parameter has been detected",
      "  in the file, but no corresponding dialog instructions.",
      "  ZELK2 supposes, that you would like to enter a parameter",
      "  line here. If not, then simply let the line empty. ",
      "  >>>---> Some .BAT programs give Help with /H or /?",
  };
  // The buttons end above row 7, since the bottom of a rectangle is exclusive; the six caution
  // lines then take rows 7 to 12.
  int row = 7;
  for (const char* text : kCaution) {
    d.Add(std::make_unique<TStaticText>(TRect(2, row, 66, row + 1), text));
    ++row;
  }
  d.Add(std::make_unique<TStaticText>(TRect(2, 14, 66, 15), "    .BAT programmer: see BEGINPARAMS ENDPARAMS instruction."));
  d.Add(std::make_unique<TStaticText>(TRect(2, 16, 66, 17), "CD=" + std::string(currentDir)));
  input->SetText(line.view());
  input->Select();
  input->SelectAll(true);
  TCommand c = desk->ExecView(d);
  // Every end other than OK counts as a cancel, including the end of input, and leaves the line
  // unchanged.
  if (c != cmOK) return false;
  // OK on an empty field still returns true, so the caller can tell "no parameters" from a cancel.
  line = TrimBlanks(input->Text());
  return true;
}

}  // namespace command
