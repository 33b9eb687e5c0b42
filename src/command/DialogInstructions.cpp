/*
 * Asks the user for a command file's parameters as its comment lines prescribe.
 * RunDialogInstructions walks the lines: ChangeWorkDirInstruction gets the first look at each
 * text, ParseInstruction sorts the rest into kinds, and the host puts the question. An answer can
 * end up in three forms: the parameter value, the kept file name and the echo line. The loop
 * reaches the system and the dialogs through TInstructionHost; TDosInstructionHost ties it to the
 * real ones.
 */
#include "command/DialogInstructions.h"

#include "command/CommandText.h"
#include "files/WorkDirDialog.h"
#include "machine/dos/Dos.h"
#include "mdos/OsState.h"
#include "mdos/Text.h"
#include "ui/MessageBox.h"
#include "ui/ModeInputLine.h"

namespace command {

namespace {

constexpr char kNoMark = '\xF8';  // the separator before the no-value
// The same eight stars for every password, so the echo does not show its length.
constexpr std::string_view kPasswordEcho = "********";

bool IsOneOf(std::uint16_t code, std::initializer_list<std::uint16_t> codes) {
  for (std::uint16_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

// "C:\ZELK\WORD.BAT" -> "WORD".
std::string NameOfCommandFile(std::string_view path) {
  std::size_t slash = path.find_last_of("\\:");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Searched only behind the last separator, so a dot in a directory name does no harm:
  // "C:\A.B\WORD.BAT" still gives "WORD".
  std::size_t dot = name.find('.');
  return std::string(name.substr(0, dot));
}

bool IsEmptyMarker(std::string_view v) { return v.size() == 1 && v[0] == kEmptyFileMarker; }

}  // namespace

// Each text ends with a period and a blank because IllegalWorkDirText appends its question
// directly. A code without a text of its own shows its number: 2 gives "(Err#=2). ".
std::string DosErrorText(std::uint16_t code) {
  switch (code) {
    case 3: return "(path not found). ";
    case 5: return "(access denied). ";
    case 15: return "(disk problem). ";
    case 86: return "(password problem). ";
    default: break;
  }
  if (IsOneOf(code, {21, 23, 25, 26, 27, 30, 34, 100, 152, 154, 156})) return "(disk hardware error). ";
  if ((code >= 50 && code <= 59) || (code >= 64 && code <= 71)) return "(network problem). ";
  return "(Err#=" + std::to_string(code) + "). ";
}

std::string IllegalWorkDirText(std::string_view dir, std::uint16_t code) {
  return "Illegal work dir: \"" + std::string(dir) + "\" " + DosErrorText(code) + "Select with the menu?";
}

// Example: "Print?^/P°/S" gives the question "Print?", the yes-value "/P" and the no-value "/S".
void SplitYesNo(std::string_view t, std::string& question, std::string& yesValue, std::string& noValue) {
  std::size_t caret = t.find('^');
  std::size_t no = t.find(kNoMark);
  if (caret == std::string_view::npos) {
    question = std::string(t.substr(0, no));
    yesValue.clear();
  } else {
    question = std::string(t.substr(0, caret));
    // A separator standing before the caret cannot close the yes-value, which then stays empty.
    yesValue = no != std::string_view::npos && no > caret ? std::string(t.substr(caret + 1, no - caret - 1)) : "";
  }
  noValue = no == std::string_view::npos ? std::string(t) : std::string(t.substr(no + 1));
}

// Example: "'*.TXT'Text file" gives the pattern "*.TXT" and the label "Text file".
void SplitFileInstruction(std::string_view t, std::string& pattern, std::string& label) {
  if (!t.starts_with('\'')) {
    pattern = "*.*";
    label = std::string(t);
    return;
  }
  std::size_t close = t.find('\'', 1);
  if (close == std::string_view::npos) {
    pattern = machine::PathStr(t.substr(1)).str();
    label.clear();
    return;
  }
  pattern = machine::PathStr(t.substr(1, close - 1)).str();
  label = std::string(t.substr(close + 1));
}

std::string CommandLineFileValue(std::string_view value) {
  std::size_t semi = value.find(';');
  // semi is 0-based: "C:\A;PW" has it at 4 and gives "C:\A", while "AB;X" has it at 2 and stays
  // whole.
  if (semi != std::string_view::npos && semi >= 3) return std::string(value.substr(0, semi));
  return std::string(value);
}

// Example: "C:\DOC;PW\A.TXT" becomes "C:\DOC;********\A.TXT". Unlike CommandLineFileValue, this
// acts on a semicolon at any position.
std::string MaskPassword(std::string_view value) {
  std::size_t semi = value.find(';');
  if (semi == std::string_view::npos) return std::string(value);
  std::size_t end = value.find('\\', semi + 1);
  std::string out(value.substr(0, semi + 1));
  out += kPasswordEcho;
  if (end != std::string_view::npos) out += value.substr(end);
  return out;
}

// The "-CD" test comes first and respects case, so "-cd" is taken as a plain prompt.
TInstruction ParseInstruction(std::string_view t) {
  TInstruction in;
  if (t == "-CD") {
    in.kind = TInstruction::AskWorkDir;
    return in;
  }
  if (t.starts_with("-CD ")) {
    in.kind = TInstruction::ChangeWorkDir;
    in.dir = std::string(t.substr(4));
    return in;
  }
  char first = t.empty() ? '\0' : t[0];
  in.text = std::string(t);
  switch (first) {
    case '$':
      in.kind = TInstruction::Text;
      in.emptyAllowed = true;
      break;
    case '/':
    case '&':
      in.kind = TInstruction::YesNo;
      break;
    case '#':
      in.kind = TInstruction::FileName;
      break;
    case '*':
      in.kind = TInstruction::FileName;
      in.optionalFile = true;
      break;
    default:  // "^", "_" and plain texts: the dialog reads the marks
      in.kind = TInstruction::Text;
      break;
  }
  // Must come before the two splits, which work on the text without its mark. "^" and "_" stay,
  // since the dialog and PromptMode still need them.
  if (first == '$' || first == '/' || first == '&' || first == '#' || first == '*') in.text.erase(0, 1);
  if (in.kind == TInstruction::YesNo) SplitYesNo(in.text, in.question, in.yesValue, in.noValue);
  if (in.kind == TInstruction::FileName) SplitFileInstruction(in.text, in.pattern, in.label);
  return in;
}

// True means that the line is used up, even when the user refused, so the caller has to look at
// cancel separately.
bool ChangeWorkDirInstruction(std::string_view t, machine::PathStr& currentDir, bool& cancel,
                              TInstructionHost& host) {
  TInstruction in = ParseInstruction(t);
  if (in.kind == TInstruction::AskWorkDir) {
    host.WorkDirDialog();
    // The dialog reports nothing back, so the directory is asked for again whether or not it
    // changed.
    currentDir = host.CurrentDir();
    return true;
  }
  if (in.kind != TInstruction::ChangeWorkDir) return false;
  std::uint16_t code = host.ChangeDir(in.dir);
  if (code == 0) {
    currentDir = host.CurrentDir();
    return true;
  }
  if (host.AskOtherWorkDir(IllegalWorkDirText(in.dir, code))) {
    host.WorkDirDialog();
    currentDir = host.CurrentDir();
  } else {
    cancel = true;
  }
  return true;
}

// Answers go straight into start. After a cancel those already given remain there, so the caller
// must go by the result and not by the contents.
bool RunDialogInstructions(const std::vector<std::string>& lines, std::size_t first, TCommandFileStart& start,
                           TInstructionHost& host) {
  TEnvLookup env = [&host](std::string_view n) { return host.GetEnv(n); };
  const std::string name = NameOfCommandFile(start.run.commandFilePath.view());
  const std::string fileTitle = "Filename for " + name + ".BAT";
  machine::PathStr currentDir = host.CurrentDir();
  auto& values = start.run.parameterValues;
  bool cancel = false;
  bool endAfter = false;  // an empty answer ends the questions

  // The file's last line is never an instruction: the section needs its end.
  for (std::size_t i = first; i + 1 < lines.size(); ++i) {
    // Tested before each line, so once the limit is reached a following "-CD" is not carried out
    // either.
    if (cancel || endAfter || values.size() >= kMaxAskedValues) break;
    machine::CommentStr t;
    if (!ExtractRemText(lines[i], t, env)) continue;
    if (mdos::UpperCase(t.view()) == "ENDPARAMS") break;
    // Has to come before the questions: a "-CD" kind would fall into the default branch below and
    // ask for a file name.
    if (ChangeWorkDirInstruction(t.view(), currentDir, cancel, host)) continue;

    TInstruction in = ParseInstruction(t.view());
    // Built anew for each instruction, so the dialog gets the echo line and directory as the
    // earlier answers left them.
    TParameterContext ctx{name, start.echoLine.view(), currentDir.view()};
    machine::Str255 value;
    for (;;) {
      bool answered = false;
      switch (in.kind) {
        case TInstruction::Text:
          answered = host.AskParameter(in.text, TParameterKind::Text, value, ctx);
          break;
        case TInstruction::YesNo:
          answered = host.AskParameter(in.question, TParameterKind::YesNo, value, ctx);
          break;
        default:
          answered = host.AskFileName(in.pattern, in.optionalFile ? "Opt. " + fileTitle : fileTitle, in.label,
                                      in.optionalFile ? foOkButton | foEmptyButton | foHelpButton
                                                      : foOkButton | foHelpButton,
                                      value, ctx);
          break;
      }
      // A refused dialog leaves only the inner loop here; the test of cancel behind it ends the
      // outer one before anything is stored.
      if (!answered) {
        cancel = true;
        break;
      }
      // A required file name cannot be skipped, not even by a stray marker.
      bool empty = value.empty() || (in.kind == TInstruction::FileName && !in.optionalFile && IsEmptyMarker(value));
      // Only "$" accepts an empty answer; the other kinds ask again. The marker of an optional
      // file is not empty and passes.
      if (!empty || in.emptyAllowed) break;
      value.clear();
    }
    if (cancel) break;
    // Only an empty "$" answer gets this far. It is still stored as a value, and then the
    // questions end; skipping an optional file does not end them.
    if (value.empty()) endAfter = true;

    switch (in.kind) {
      case TInstruction::Text: {
        values.push_back(value);
        if (!value.empty()) {
          // The stars go only into the echo line; the parameter value above keeps the real
          // password.
          bool password = PromptMode(in.text).mode == ui::imPassword;
          start.echoLine += password ? kPasswordEcho : value.view();
          start.echoLine += " ";
        }
        break;
      }
      case TInstruction::YesNo: {
        machine::LineStr v = value == "TRUE" ? in.yesValue : in.noValue;
        // A choice without text still takes its position, so the parameters after it keep their
        // numbers.
        values.push_back(v);
        if (!v.empty()) {
          start.echoLine += v.view();
          start.echoLine += " ";
        }
        break;
      }
      default: {
        // Leaves before the value is stored, so the next answer moves up: if the first question is
        // skipped, the second fills position 1.
        if (in.optionalFile && IsEmptyMarker(value)) break;  // skipped: takes no position
        if (!value.empty()) {
          start.echoLine += MaskPassword(value.view());
          start.echoLine += " ";
          // The kept name is the full answer, including the part from the semicolon on that the
          // parameter value loses. A fifth file name is not kept here but still becomes a
          // parameter.
          if (host.SecurityActive() && start.run.fileNames.size() < kMaxFileNameValues) {
            start.run.fileNames.push_back(value);
          }
        }
        values.push_back(CommandLineFileValue(value.view()));
        break;
      }
    }
  }
  return !cancel;
}

// ---- the running program's host -----------------------------------------

machine::PathStr DosCurrentDir() {
  char drive = machine::Dos_GetCurrentDrive();
  std::string dir;
  // Drive 0 means the current one. DOS returns the path without drive and leading backslash, so
  // both are put in front.
  machine::Dos_GetCurrentDir(0, dir);
  return std::string(1, drive) + ":\\" + dir;
}

std::uint16_t DosChangeDir(std::string_view dir) {
  char saved = machine::Dos_GetCurrentDrive();
  bool withDrive = dir.size() >= 2 && dir[1] == ':';
  if (withDrive) {
    // The drive is switched first because changing to a directory on another drive would not make
    // that drive current.
    if (std::uint16_t code = machine::Dos_SetCurrentDrive(mdos::UpperCase(dir.substr(0, 1))[0]); code != 0) {
      return code;
    }
    // "D:" alone only switches the drive and leaves its directory as it is.
    if (dir.size() == 2) return 0;
  }
  std::uint16_t code = machine::Dos_ChDir(dir);
  // Without this a failed "D:\NONE" would leave the user on drive D.
  if (code != 0 && withDrive) machine::Dos_SetCurrentDrive(saved);
  return code;
}

std::string TDosInstructionHost::GetEnv(std::string_view name) { return DosEnv(name); }
machine::PathStr TDosInstructionHost::CurrentDir() { return DosCurrentDir(); }
std::uint16_t TDosInstructionHost::ChangeDir(std::string_view dir) { return DosChangeDir(dir); }
bool TDosInstructionHost::SecurityActive() { return mdos::Os().UserNo != mdos::kNoSecurity; }

bool TDosInstructionHost::AskParameter(std::string_view prompt, TParameterKind kind, machine::Str255& value,
                                       const TParameterContext& ctx) {
  return ParameterDialog(prompt, kind, value, ctx);
}

bool TDosInstructionHost::AskFileName(std::string_view pattern, std::string_view title, std::string_view label,
                                      std::uint16_t options, machine::Str255& value, const TParameterContext& ctx) {
  return FileNameParameter(pattern, title, label, options, value, ctx);
}

void TDosInstructionHost::WorkDirDialog() { files::RunWorkDirDialog(); }

bool TDosInstructionHost::AskOtherWorkDir(std::string_view message) {
  // Any result other than Yes counts as a refusal, which cancels the start of the command file.
  return ui::MessageBox(message, ui::mfError | ui::mfYesButton | ui::mfCancelButton) == toolkit::cmYes;
}

bool RunDosInstructions(const std::vector<std::string>& lines, std::size_t first, TCommandFileStart& start) {
  // The host keeps no state of its own, so a fresh one for each run is enough.
  TDosInstructionHost host;
  return RunDialogInstructions(lines, first, start, host);
}

}  // namespace command
