/*
 * Lets the user pick a DOS work directory from an input line or a directory tree and changes to
 * it. The tree buttons go through HandleEvent to ApplyChoice, which rebuilds the tree and updates
 * the line together. OK goes through Valid to ValidateOk, which changes directory only when the
 * typed path equals the focused tree line; otherwise it shows that path in the tree and keeps the
 * dialog open. SavedDrive holds the drive last accepted, so the removable-disk question is not
 * repeated for it, and password carries over from one OK to the next.
 */
#include "files/WorkDirDialog.h"

#include <memory>

#include "files/FileList.h"
#include "files/FilePrompts.h"
#include "machine/dos/Dos.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"
#include "toolkit/Program.h"
#include "toolkit/Window.h"
#include "ui/MessageBox.h"
#include "ui/PleaseWait.h"

namespace files {
namespace {

using toolkit::TRect;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

char CurrentDrive() { return Upper(machine::Dos_GetCurrentDrive()); }

// Falls back to the root, such as "C:\", when the directory cannot be read, so callers can still
// take the drive letter from the first character.
std::string CurrentDirOfCurrentDrive() {
  std::string d;
  if (!CurrentDirOf(CurrentDrive(), d)) return std::string(1, CurrentDrive()) + ":\\";
  return d;
}

// The length test spares a root: "C:\" stays as it is, while "C:\DOS\" becomes "C:\DOS".
void StripTrailingSlash(std::string& d) {
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
}

bool IsBareDrive(std::string_view d) { return d.size() == 2 && d[1] == ':'; }

// Follows one step of the drive map: with D (index 3) mapped to "c" the result is 'C'. A character
// that is no letter, an unmapped drive or a target that is no letter gives the upper-cased input
// back.
char TargetOf(char letter, const mdos::TDriveMap& map) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return letter;
  auto i = static_cast<std::size_t>(letter - 'A');
  if (!map.mapped.test(i)) return letter;
  char t = Upper(map.target[i]);
  return (t >= 'A' && t <= 'Z') ? t : letter;
}

// Only an explicit yes counts; any other answer is a refusal.
bool Confirmed(char drive, char physical = 0) { return ConfirmRemovable(drive, physical) == toolkit::cmYes; }

}  // namespace

TWorkDirDialog::TWorkDirDialog(std::uint16_t workOptions, std::uint8_t historyId)
    : TDialog(TRect(16, 2, 72, 20), "Work directory CHDIR") {
  options |= toolkit::ofCentered;
  Add(std::make_unique<toolkit::TStaticText>(TRect(34, 1, 55, 2), "keep patient please"));
  input = Add(std::make_unique<toolkit::TInputLine>(TRect(3, 3, 38, 4), 68));
  Add(std::make_unique<toolkit::TLabel>(TRect(2, 2, 19, 3), "Directory ~n~ame", input));
  Add(std::make_unique<toolkit::THistory>(TRect(38, 3, 41, 4), input, historyId));
  auto* bar = Add(std::make_unique<toolkit::TScrollBar>(TRect(40, 6, 41, 16)));
  tree = Add(std::make_unique<TDirTreeBox>(TRect(3, 6, 40, 16), bar));
  Add(std::make_unique<toolkit::TLabel>(TRect(2, 5, 20, 6), "~D~irectory tree", tree));
  Add(std::make_unique<toolkit::TStaticText>(TRect(2, 16, 55, 17),
                                             "r=Netdrive   s=Subst (floating drive)    ok=[Alt][K]"));
  okButton = Add(std::make_unique<toolkit::TButton>(TRect(43, 3, 53, 5), "O~K~", toolkit::cmOK, toolkit::bfDefault));
  chdirButton = Add(std::make_unique<toolkit::TButton>(TRect(43, 6, 53, 8), "~C~hdir", cmTreeChoose, toolkit::bfNormal));
  Add(std::make_unique<toolkit::TButton>(TRect(43, 8, 53, 10), "~R~evert", cmTreeRevert, toolkit::bfNormal));
  Add(std::make_unique<toolkit::TButton>(TRect(43, 11, 53, 13), "~A~ll", cmAllWorkDirs, toolkit::bfNormal));
  if (workOptions & woHelpButton) {
    Add(std::make_unique<toolkit::TButton>(TRect(43, 13, 53, 15), "~H~elp", toolkit::cmHelp, toolkit::bfNormal));
  }
  tree->chooseButton = chdirButton;
  // Has to be set before the first choice or OK, since both compare against it to decide whether
  // to ask about a disk.
  SavedDrive = CurrentDrive();
  password.clear();
  // With woNoScan the tree and the input line are not filled here.
  if (!(workOptions & woNoScan)) {
    ui::TPleaseWaitWindow* w = ui::ShowPleaseWait("    scanning directories");
    std::string d = CurrentDirSlash();
    BuildTree(*tree, d);
    StripTrailingSlash(d);
    input->SetText(d);
    mdos::P_Delay(5);
    ui::ClosePleaseWait(w);
    mdos::P_Delay(5);
  }
  input->Select();
}

// Shows d in both the tree and the input line. Choosing a directory the line already holds moves
// the focus to the line; a new one leaves it in the tree for further browsing.
void TWorkDirDialog::ApplyChoice(std::string d, bool driveChanged) {
  StripTrailingSlash(d);
  ui::TPleaseWaitWindow* w = ui::InsertPleaseWait(*this, driveChanged ? " selecting workdir on workdisk" : " search disk for directories");
  BuildTree(*tree, d);
  ui::RemovePleaseWait(*this, w);
  // Compared before SetText, after which the two would always be equal.
  bool same = input->Text() == d;
  input->SetText(d);
  if (same) {
    input->Select();
  } else {
    tree->Select();
  }
}

void TWorkDirDialog::HandleEvent(toolkit::TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.what != toolkit::evCommand) return;
  switch (event.message.command) {
    case cmTreeRevert: {
      ClearEvent(event);
      // Reads the current directory from DOS again, so choices that were only shown in the tree
      // are dropped.
      std::string d = CurrentDirOfCurrentDrive();
      SavedDrive = Upper(d[0]);
      ApplyChoice(d, false);
      break;
    }
    case cmTreeChoose: {
      ClearEvent(event);
      const TTreeLine* line = tree->FocusedLine();
      if (line == nullptr) break;
      std::string d = line->dir;
      // The disks line is not a path, so its first character must not be taken for a drive letter:
      // it skips the drive checks and leaves SavedDrive alone.
      const bool disks = d == kDisksLine;
      if (!disks && !DriveUsable(d[0])) break;
      bool driveChanged = false;
      // A bare "D:" stands for that drive's current directory; if that cannot be read, a backslash
      // is appended.
      if (IsBareDrive(d)) {
        if (!CurrentDirOf(d[0], d)) d += '\\';
        driveChanged = true;
      }
      if (!disks && mdos::Os().StationNo != 0 && Upper(d[0]) != SavedDrive && mdos::DriveKind(Upper(d[0])) == 0) {
        // A refusal does not cancel the command but returns the tree to the current directory of
        // the current drive.
        if (!Confirmed(Upper(d[0]))) d = CurrentDirOfCurrentDrive();
      }
      if (!disks) SavedDrive = Upper(d[0]);
      ApplyChoice(d, driveChanged);
      break;
    }
    case toolkit::cmHelp:
      ClearEvent(event);
      ShowWorkDirHelp();
      tree->Select();
      break;
    case cmAllWorkDirs:
      ClearEvent(event);
      ShowAllWorkDirs();
      tree->Select();
      break;
    default:
      break;
  }
}

bool TWorkDirDialog::Valid(toolkit::TCommand command) {
  // Commands other than OK, such as cancel, skip the directory check, so the dialog can be left
  // with an unusable path in the line.
  if (command != toolkit::cmOK) return TDialog::Valid(command);
  if (!TDialog::Valid(command)) return false;
  return ValidateOk();
}

// Returns true only after the directory has been changed; every false keeps the dialog open. A new
// path therefore takes two OKs, one to show it and one to change to it.
bool TWorkDirDialog::ValidateOk() {
  mdos::TDriveMap map = mdos::DriveMap();
  std::string p = mdos::UpperCase(input->Text());
  const bool remote = mdos::Os().StationNo != 0;
  bool asked = false;
  // A bare drive is asked about before ExpandName works on it, and asked keeps the later check
  // from putting the question twice.
  if (remote && IsBareDrive(p) && Upper(p[0]) != SavedDrive) {
    char t = TargetOf(p[0], map);
    if (mdos::DriveKind(t) == 0) {
      asked = true;
      if (!Confirmed(Upper(p[0]))) return false;
    }
  }
  std::string full;
  if (!ExpandName(p, full) || full.size() < 2) return false;
  p = mdos::UpperCase(full);
  const char drive = Upper(p[0]);
  if (mdos::DriveKind(drive) > 1) {
    ui::MessageBox(std::string("Error with disk specification ") + drive + ":", ui::mfError | ui::mfOKButton);
    return false;
  }
  // Kinds above 1 were refused above, so only kind 0 can still lead to the question here.
  if (remote && !asked && mdos::DriveKind(drive) != 1 && drive != SavedDrive) {
    if (!Confirmed(drive, TargetOf(drive, map))) return false;
  }
  const TTreeLine* line = tree->FocusedLine();
  // Without a focused line this is empty and cannot equal p, which has at least two characters, so
  // the tree is built first.
  std::string lineDir = line ? line->dir : std::string();
  std::string pCmp = p;
  StripTrailingSlash(pCmp);
  std::string lineCmp = lineDir;
  StripTrailingSlash(lineCmp);
  // Both sides are compared without a trailing backslash, so "C:\DOS\" matches the line "C:\DOS".
  if (pCmp != lineCmp) {
    // A typed directory: show its tree first; the next OK changes to it.
    ui::TPleaseWaitWindow* w = ui::InsertPleaseWait(*this, drive != SavedDrive ? " searching work dir on new disk" : " searching new workdir");
    // Set only after the wait text has compared the drives. The drive now counts as accepted, so
    // the second OK does not ask about it again.
    SavedDrive = drive;
    if (IsBareDrive(p) && !CurrentDirOf(drive, p)) {
      ui::RemovePleaseWait(*this, w);
      input->Select();
      return false;
    }
    StripTrailingSlash(p);
    BuildTree(*tree, p);
    mdos::P_Delay(10);
    ui::RemovePleaseWait(*this, w);
    input->SetText(p);
    tree->Select();
    return false;
  }
  StripTrailingSlash(p);
  std::string target = p;
  // The password goes after a ";" as in "C:\DOC;PW", replacing one typed in the line. p stays
  // without it for the security look-up below.
  if (!password.empty()) {
    if (auto semi = target.find(';'); semi != std::string::npos) target.erase(semi);
    target += ';';
    target += password.view();
  }
  std::uint16_t err = machine::Dos_SetCurrentDrive(drive);
  // Reads the drive back, as the switch may report no error and still not take effect; that counts
  // as error 15, invalid drive.
  if (err == 0 && CurrentDrive() != drive) err = 15;
  if (err == 0 && !IsBareDrive(p)) err = machine::Dos_ChDir(target);
  if (err == 0) return true;
  // Error 86 is a refused password. The first time it is asked for and kept, and the next OK tries
  // again with it; if a kept password is refused, the message appears instead.
  if (err == 86 && password.empty()) {
    machine::TSearchRec rec;
    mdos::TSecurityRecord sec;
    mdos::FindFirstSec(p, kAttrDirectory, rec, sec);
    machine::Str255 typed;
    if (AskFilePassword(p, typed, sec) && !typed.empty()) password = typed.view();
  } else {
    ui::MessageBox("Invalid directory." + ChangeDirErrorText(err), ui::mfError | ui::mfOKButton);
  }
  input->DrawView();
  input->Select();
  return false;
}

void ShowAllWorkDirs() {
  auto* app = toolkit::TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return;
  const int h = app->desktop->size.y;
  toolkit::TDialog d(TRect(3, 0, 70, h), "List of all work directories");
  mdos::TDriveMap map = mdos::DriveMap();
  const bool mainConsole = mdos::Os().StationNo == 0;
  int row = 1;
  char c = 'A';
  // Stops in time to keep the bottom rows free: a desktop height of 23 gives at most 18 drives, in
  // rows 1 to 18.
  for (; c <= 'Z' && row + 1 <= h - 4; ++c) {
    char t = TargetOf(c, map);
    if (c == 'L' || !DriveListed(t)) continue;
    std::uint8_t kind = mdos::DriveKind(t);
    // Stations other than 0 see only drives of kind 1.
    if (kind != 1 && !mainConsole) continue;
    std::string dir;
    if (!CurrentDirOf(c, dir)) {
      // The reset goes to the drive behind the mapping, t, not to the letter c; an unreadable
      // drive takes up no row.
      if (kind == 0) mdos::ResetDrives(mdos::DriveBit(t));
      continue;
    }
    if (t != c) dir += std::string(" \xCD\x10") + mdos::TruePath(std::string(1, c) + ":\\");
    if (dir.size() > 67) dir.resize(67);
    d.Add(std::make_unique<toolkit::TStaticText>(TRect(2, row, 55, row + 1), dir));
    ++row;
  }
  if (c > 'Z' && row + 1 < h - 4) {
    d.Add(std::make_unique<toolkit::TStaticText>(TRect(2, h - 3, 30, h - 2), "logged:" + mdos::LoggedDrivesText()));
    d.Add(std::make_unique<toolkit::TStaticText>(TRect(2, h - 2, 14, h - 1),
                                                 std::string("LASTDRIVE=") + mdos::Os().LastDrive));
    d.Add(std::make_unique<toolkit::TButton>(TRect(32, h - 3, 64, h - 1), "O~K~", toolkit::cmOK, toolkit::bfDefault));
  }
  app->desktop->ExecView(d);
}

void RunWorkDirDialog() {
  auto* app = toolkit::TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return;
  TWorkDirDialog d(woHelpButton, kWorkDirHistoryId);
  // The ending command is not needed, because ValidateOk has already changed the directory while
  // the dialog was open.
  app->desktop->ExecView(d);
}

}  // namespace files
