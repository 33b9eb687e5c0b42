/*
 * Writes @-list files in passes. MakeListFile asks for the file, lets OpenListFile create or
 * extend it, then repeats a tag dialog whose names WriteTaggedNames sends to TListFile. A pass
 * that succeeds is sealed by Commit, a failed one is undone by CutBack, and Finish ends the file.
 * These steps share committed_, the offset where the finished text ends and the end marker
 * belongs. Results are DOS error codes, with 0 for success.
 */
#include "shell/ListFile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "files/FileCommands.h"
#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
#include "machine/BString.h"
#include "machine/dos/Dos.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "ui/PleaseWait.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"

namespace shell {

std::string ListFileErrorText(std::uint16_t code) {
  std::string text = "File Error";
  switch (code) {
    case 3: text += ": bad path"; break;
    case 5: text += ": access denied"; break;
    case 15: text += ": illegal disk"; break;
    case 86: text += ": Password"; break;
    default: break;
  }
  return text;
}

bool ShowListFileError(std::uint16_t code) {
  if (code == 0) return false;
  ui::MessageBox(ListFileErrorText(code), ui::mfError | ui::mfOKButton);
  return true;
}

std::uint64_t AppendPosition(std::span<const std::uint8_t> tail, std::uint64_t tailStart) {
  // In a file of 1000 bytes the tail starts at 872; a marker at index 120 gives 992. Without one,
  // find returns the end of the tail, which gives 1000.
  auto it = std::find(tail.begin(), tail.end(), static_cast<std::uint8_t>(kListEndMarker));
  return tailStart + static_cast<std::uint64_t>(it - tail.begin());
}

std::string NextTagPattern(std::string_view chosen) {
  // The password goes first, so a backslash or colon inside it cannot be taken for part of the
  // path. "C:\DOC\A.TXT;PW" gives "C:\DOC\*.*", and "C:A.TXT" gives "C:*.*".
  chosen = chosen.substr(0, chosen.find(';'));
  std::size_t cut = chosen.find_last_of("\\:");
  std::string pattern = cut == std::string_view::npos ? std::string() : std::string(chosen.substr(0, cut + 1));
  return pattern + "*.*";
}

TTagWriteResult WriteTaggedNames(const std::function<std::string(int)>& tagged,
                                 const std::function<std::uint16_t(std::string_view)>& writeLine) {
  TTagWriteResult r;
  for (int i = 0; i <= kMaxTagIndex; ++i) {
    std::string t = tagged(i);
    if (t.size() == 1 && t[0] == kListEndMarker) return r;
    if (t.empty()) continue;
    // The first failed write ends the pass, and its line is not counted in written.
    r.error = writeLine(t);
    if (r.error != 0) return r;
    ++r.written;
  }
  // Only the examined entries are written; say so when tagged ones remain.
  for (int i = kMaxTagIndex + 1;; ++i) {
    // This loop has no upper bound of its own: it ends at a tagged entry or at the end marker, so
    // tagged must deliver the marker past the last entry.
    std::string t = tagged(i);
    if (t.size() == 1 && t[0] == kListEndMarker) break;
    if (!t.empty()) {
      r.cut = true;
      break;
    }
  }
  return r;
}

// ---- the open list file -------------------------------------------------------

TListFile::~TListFile() {
  // Finish clears open_, so a finished file is not closed a second time here.
  if (open_) machine::Dos_Close(handle_);
}

std::uint16_t TListFile::Probe(std::string_view name) {
  std::uint16_t h = 0;
  std::uint16_t code = machine::Dos_Open(name, machine::kOpenRead, h);
  if (code == 0) machine::Dos_Close(h);
  return code;
}

std::uint16_t TListFile::Create(std::string_view name, bool exists) {
  std::uint16_t code = exists ? machine::Dos_Create(name, 0, handle_) : machine::Dos_CreatePrivate(name, handle_);
  open_ = code == 0;
  // With nothing committed yet, a CutBack in the first pass leaves a file that holds just the
  // marker.
  committed_ = 0;
  return code;
}

std::uint16_t TListFile::OpenAppend(std::string_view name) {
  std::uint16_t code = machine::Dos_Open(name, machine::kOpenReadWrite, handle_);
  if (code != 0) return code;
  // Set before the seeks and the read, so that the destructor closes the handle if one of them
  // fails.
  open_ = true;
  std::uint64_t size = 0;
  if ((code = machine::Dos_Seek(handle_, 0, machine::kSeekEnd, size)) != 0) return code;
  // A file of 128 bytes or less is read from its start; the test also keeps the unsigned
  // subtraction from wrapping.
  std::uint64_t tailStart = size > kListTailBytes ? size - kListTailBytes : 0;
  std::uint64_t pos = 0;
  if ((code = machine::Dos_Seek(handle_, static_cast<std::int64_t>(tailStart), machine::kSeekSet, pos)) != 0) {
    return code;
  }
  std::array<std::uint8_t, kListTailBytes> tail{};
  std::size_t got = 0;
  if ((code = machine::Dos_Read(handle_, tail, got)) != 0) return code;
  // The new names go over the old marker; until a pass is complete the file
  // keeps it (and whatever followed it).
  committed_ = AppendPosition(std::span<const std::uint8_t>(tail.data(), got), tailStart);
  return machine::Dos_Seek(handle_, static_cast<std::int64_t>(committed_), machine::kSeekSet, pos);
}

std::uint16_t TListFile::Write(std::string_view bytes) {
  if (!open_) return 6;  // invalid handle
  std::size_t written = 0;
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::uint16_t code = machine::Dos_Write(handle_, data, written);
  // DOS can report success and still store fewer bytes when the disk is full, so the count is
  // compared as well.
  if (code == 0 && written != bytes.size()) code = kErrListDiskFull;
  return code;
}

std::uint16_t TListFile::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Write(line);
}

std::uint16_t TListFile::EndAtCommitted() {
  std::uint64_t pos = 0;
  std::uint16_t code = machine::Dos_Seek(handle_, static_cast<std::int64_t>(committed_), machine::kSeekSet, pos);
  if (code == 0) code = Write(std::string_view(&kListEndMarker, 1));
  std::size_t none = 0;
  // A DOS write of zero bytes sets the end of the file at the current position, so it has to
  // follow the marker directly.
  if (code == 0) code = machine::Dos_Write(handle_, {}, none);  // cut what follows the marker
  return code;
}

std::uint16_t TListFile::Commit() {
  if (!open_) return 6;
  std::uint64_t end = 0;
  // The end of the lines is noted before the marker is written. After a first pass of "A.TXT" and
  // CR LF, end is 7, the marker stands at offset 7 and the file has 8 bytes.
  std::uint16_t code = machine::Dos_Seek(handle_, 0, machine::kSeekCur, end);
  if (code == 0) code = Write(std::string_view(&kListEndMarker, 1));
  std::size_t none = 0;
  if (code == 0) code = machine::Dos_Write(handle_, {}, none);
  if (code == 0) code = mdos::CommitFile(handle_);
  if (code != 0) return code;
  // Moved forward only once the data is flushed; after an earlier error the old value remains for
  // CutBack.
  committed_ = end;
  std::uint64_t pos = 0;
  // Back onto the marker, so that the next pass overwrites it and the file keeps a single one.
  return machine::Dos_Seek(handle_, static_cast<std::int64_t>(committed_), machine::kSeekSet, pos);
}

void TListFile::CutBack() {
  if (!open_) return;
  // First cut right behind the marker's place, so that the marker itself
  // needs no room on a full disk, then put it there.
  std::uint64_t pos = 0;
  std::size_t none = 0;
  if (machine::Dos_Seek(handle_, static_cast<std::int64_t>(committed_ + 1), machine::kSeekSet, pos) == 0) {
    std::uint64_t size = 0;
    machine::Dos_Seek(handle_, 0, machine::kSeekEnd, size);
    // The size test matters because a zero-byte write past the end would lengthen the file. Asking
    // for the size moved the position to the end, hence the second seek. With committed_ at 7 and
    // 500 bytes in the file, 8 bytes remain.
    if (size > committed_ + 1 &&
        machine::Dos_Seek(handle_, static_cast<std::int64_t>(committed_ + 1), machine::kSeekSet, pos) == 0)
      machine::Dos_Write(handle_, {}, none);
  }
  // Results are dropped here; MakeListFile reports the code of the failure that led to this call.
  EndAtCommitted();
  mdos::CommitFile(handle_);
}

std::uint16_t TListFile::Finish() {
  if (!open_) return 6;
  // Written at committed_, so lines after the last Commit are cut off. The file is closed even if
  // this fails, and the earlier error takes precedence in the result.
  std::uint16_t code = EndAtCommitted();
  std::uint16_t closed = machine::Dos_Close(handle_);
  open_ = false;
  return code != 0 ? code : closed;
}

// ---- the command ----------------------------------------------------------------

namespace {

constexpr std::uint16_t kDialogFlag = 0x1000;

// Opens the list file the user chose, asking whether to append to an
// existing one. False when the user cancels or the file cannot be opened
// (the error has been shown).
bool OpenListFile(std::string_view name, TListFile& file, bool& keepRights, std::uint16_t& rights) {
  std::uint16_t code = TListFile::Probe(name);
  if (code == 0) {
    toolkit::TCommand answer =
        ui::MessageBox("File exists, append? (No=Overwrite)", ui::mfConfirmation | ui::mfYesNoCancel);
    if (answer == toolkit::cmYes) {
      code = file.OpenAppend(name);
    } else if (answer == toolkit::cmNo) {
      // The rights are read before Create empties the file; MakeListFile sets them again after
      // closing it.
      if (mdos::Os().UserNo != 255 && name.find(';') != std::string_view::npos) {
        keepRights = mdos::GetFileRights(name, rights);
      }
      code = file.Create(name, true);
    } else {
      return false;
    }
  } else if (code == 2) {
    // Code 2 means that the file does not exist, so it is created. Other codes from Probe fall
    // through to the error message.
    code = file.Create(name, false);
  }
  return !ShowListFileError(code);
}

}  // namespace

void MakeListFile() {
  auto* app = toolkit::TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return;
  machine::PathStr listName;
  toolkit::TCommand c = files::RunFileSelectDialog("*.LIS", "Make @FILELIST", "~W~rite list to file",
                                                   files::foOkButton | files::foHelpButton | kDialogFlag, 102,
                                                   files::hkListFileName, listName, true);
  if (c == toolkit::cmCancel) return;

  TListFile file;
  bool keepRights = false;
  std::uint16_t rights = 0;
  if (!OpenListFile(listName.view(), file, keepRights, rights)) return;

  std::string chosen;
  bool failed = false;
  while (!failed) {
    // A fresh dialog for each pass, opened in the directory of the file chosen last.
    auto dialog = std::make_unique<files::TFileSelectDialog>(
        NextTagPattern(chosen), "File tag menu", "~W~ildcard",
        files::foOkButton | files::foHelpButton | files::foTagButtons | kDialogFlag, 104, files::hkTagFiles);
    c = app->desktop->ExecView(*dialog);
    if (c == toolkit::cmCancel || c == toolkit::cmInputEnded) break;
    machine::PathStr focused;
    if (!dialog->ResultFileName(focused, true)) break;
    chosen = focused.str();

    ui::TPleaseWaitWindow* wait = ui::ShowPleaseWait("... writing to listfile");
    TTagWriteResult r = WriteTaggedNames([&](int i) { return dialog->TaggedEntryName(i); },
                                         [&](std::string_view line) { return file.WriteLine(line); });
    // The dialog can go once the names are written; until then the callback above reads them from
    // it.
    dialog.reset();
    // Commit runs only when all writes succeeded, so a partly written pass is not sealed.
    std::uint16_t code = r.error != 0 ? r.error : file.Commit();
    mdos::P_Delay(10);
    ui::ClosePleaseWait(wait);
    if (code != 0) file.CutBack();  // no half pass stays in the file
    if (ShowListFileError(code)) {
      failed = true;
    } else if (r.cut) {
      ui::MessageBox("Only the first 1001 entries were written.", ui::mfInformation | ui::mfOKButton);
    }
  }

  // Reached from every exit of the loop: cancelling a dialog keeps the passes committed before it.
  std::uint16_t code = file.Finish();
  // After a failed pass the user has already seen an error, so a second one from closing is not
  // shown.
  if (!failed) ShowListFileError(code);
  if (keepRights) mdos::SetFileRights(listName.view(), rights);
}

}  // namespace shell
