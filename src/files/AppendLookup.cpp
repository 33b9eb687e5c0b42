/*
 * Looks for a file that is missing under its given name in other directories and can move the file
 * dialog to the place where it turns up. AppendLookup splits the name, lets AppendSearchPlan
 * choose the directories by extension and has FindInSearchList walk them. Only after the user
 * agrees does it rewrite the dialog's name line, rescan and put the bare file name back.
 */
#include "files/AppendLookup.h"

#include "files/FileList.h"
#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
#include "machine/dos/Dos.h"
#include "machine/Env.h"
#include "mdos/OsState.h"
#include "toolkit/Objects.h"
#include "ui/MessageBox.h"

namespace files {

namespace {

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += toolkit::UpCase437(c);
  return u;
}

// Strips blanks only, and returns a view into the caller's text; a string of blanks becomes empty.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A plain file (not a directory or volume label) of that name exists.
bool FileThere(const std::string& path) {
  machine::TSearchRec rec;
  return machine::Dos_FindFirst(path, kFileSearchMask, rec) == 0;
}

}  // namespace

TAppendPlan AppendSearchPlan(std::string_view ext, std::string_view appendPath, std::string_view path) {
  const std::string e = Upper(ext);
  TAppendPlan plan;
  if (e == ".CMD" || e == ".COM" || e == ".EXE" || e == ".BAT") {
    if (!appendPath.empty()) {
      plan.list = std::string(appendPath) + ";" + std::string(path);
      // The label supplies the rest of the article: "a" plus "n APPEND" reads "an APPEND", while "
      // PATH" starts with a blank and gives "a PATH".
      plan.label = "n APPEND or PATH";
      plan.showHelp = true;
    } else {
      plan.list = std::string(path);
      plan.label = " PATH";
    }
  } else {
    // PATH plays no part for other extensions. Without APPEND the list stays empty, and
    // AppendLookup then accepts the name without searching.
    plan.list = std::string(appendPath);
    plan.label = "n APPEND";
    plan.showHelp = true;
  }
  return plan;
}

std::string AppendSwitchQuestion(std::string_view label) {
  return "Found the file in a" + std::string(label) + " directory, switch?";
}

bool FindInSearchList(machine::PathStr& name, std::string_view list, bool showHelp) {
  machine::TSearchRec rec;
  if (machine::Dos_FindFirst(name.view(), 0x3F, rec) == 0) return false;
  const std::string bare = BareFileName(name.view());
  if (bare.empty()) return false;
  // The current directory first, then the directories of the list in order.
  std::string found;
  std::string cwd;
  if (CurrentDirOf(machine::Dos_GetCurrentDrive(), cwd)) {
    std::string candidate = cwd + (cwd.ends_with('\\') ? "" : "\\") + bare;
    if (FileThere(candidate)) found = candidate;
  }
  std::string_view rest = list;
  while (found.empty() && !rest.empty()) {
    auto semi = rest.find(';');
    // Without a further ";" the length is npos, so substr takes the whole remainder as the last
    // entry.
    std::string_view entry = Trimmed(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (entry.empty()) continue;
    std::string dir;
    // An entry that cannot be expanded is skipped, so one bad directory does not end the search.
    if (!ExpandName(entry, dir)) continue;
    if (!dir.ends_with('\\')) dir += '\\';
    if (FileThere(dir + bare)) found = dir + bare;
  }
  if (found.empty()) return false;
  name = found;
  if (showHelp) ShowAppendHelp();
  return true;
}

bool AppendLookup(TFileSelectDialog& dialog, machine::PathStr& name) {
  const TPathParts parts = SplitPath(name.view());
  const TAppendPlan plan =
      AppendSearchPlan(parts.ext, mdos::Os().AppendPath.view(), machine::DosEnvOr("PATH"));
  if (plan.list.empty()) return true;
  // The search works on a copy, so the caller's name stays as typed when the user declines the
  // switch.
  machine::PathStr found = name;
  if (!FindInSearchList(found, plan.list, plan.showHelp)) return true;
  if (ui::MessageBox(AppendSwitchQuestion(plan.label), ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) !=
      toolkit::cmYes) {
    return true;
  }
  const TPathParts at = SplitPath(found.view());
  // The dialog shows the directory with its own pattern; its own handling
  // of a wild name or a directory checks the directory and scans it.
  const std::string& pattern = dialog.Pattern();
  std::string dir = at.dir;
  if (IsWildName(pattern)) {
    // "C:\DATA\" loses its last backslash to name a directory, but a root such as "C:\" must keep
    // it and gets "*.*" instead.
    dialog.nameLine->SetText(dir + pattern);
  } else if (dir.size() > 3 && dir.ends_with('\\')) {
    dir.pop_back();
    dialog.nameLine->SetText(dir);
  } else {
    dialog.nameLine->SetText(dir + "*.*");
  }
  // The rescan has to come first, because it works on the directory text in the name line, which
  // the next call overwrites with the file name.
  dialog.Valid(cmFileRescan);
  dialog.nameLine->SetText(at.name + at.ext);
  dialog.nameLine->Select();
  return false;
}

}  // namespace files
