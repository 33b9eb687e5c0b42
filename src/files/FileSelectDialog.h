#pragma once
// The file selection dialog: a name line for names, patterns and
// directories, the file list, a pane with the focused entry's details and a
// column of buttons chosen by the caller. Every file the program asks for
// is asked here.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileCommands.h"
#include "files/FileListBox.h"
#include "machine/BString.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"

namespace files {

// Options of the dialog (other bits have no effect).
enum : std::uint16_t {
  foOkButton = 0x0001,
  foOpenButton = 0x0002,
  foWildButton = 0x0008,
  foHelpButton = 0x0010,
  foEmptyButton = 0x0020,
  foTagButtons = 0x0040,
  foListFileButton = 0x0080,
  foNoScan = 0x0100,
};

// One button of the button column.
struct TFileButton {
  std::string title;
  toolkit::TCommand command = 0;
  toolkit::TRect bounds;
  bool isDefault = false;
};
std::vector<TFileButton> FileDialogButtons(std::uint16_t options);
// The little figure fits below the buttons.
bool FileDialogFigureShown(std::uint16_t options);
// Its three rows (the middle one differs on desktops of more than 25 rows).
std::vector<std::string> FileDialogFigure(bool tallDesktop);
// Bounds of the dialog on a desktop of this height.
toolkit::TRect FileDialogBounds(int desktopRows);

// The detail pane's line 1 for an entry (with the mark computed without the
// password rule).
std::string EntryDetailLine(const TFileEntry& e, char mark);

class TFileSelectDialog;

// The please-wait text while a directory is scanned.
inline constexpr std::string_view kScanningText = "... scanning dir for files ...";

// The name line: an input line that follows the focused entry while it is
// not being edited.
class TFileNameLine : public toolkit::TInputLine {
 public:
  TFileNameLine(const toolkit::TRect& bounds, TFileSelectDialog& dialog);
  void HandleEvent(toolkit::TEvent& event) override;

 private:
  TFileSelectDialog& dialog_;
};

// Four lines about the focused entry and the current pattern.
class TFileDetailPane : public toolkit::TView {
 public:
  TFileDetailPane(const toolkit::TRect& bounds, TFileSelectDialog& dialog);
  void Draw() override;
  void HandleEvent(toolkit::TEvent& event) override;
  std::vector<std::string> Lines();

  TFileEntry entry;
  bool hasEntry = false;
  machine::BString<67> cachedDir = " ";

 private:
  TFileSelectDialog& dialog_;
};

class TFileSelectDialog : public toolkit::TDialog {
 public:
  TFileSelectDialog(std::string_view pattern, std::string_view aTitle, std::string_view inputLabel,
                    std::uint16_t aOptions, std::uint8_t historyId, std::uint8_t helpKind);

  void HandleEvent(toolkit::TEvent& event) override;
  bool Valid(toolkit::TCommand command) override;
  void GetData(toolkit::TDataRecord& record) override;
  void SetData(const toolkit::TDataRecord& record, std::size_t& pos) override;

  // The chosen name in full (or the no-file marker); with askPassword a
  // protected file gets ";" and the password. False when a bare drive's
  // directory cannot be read, the name cannot be expanded or the user
  // declines the removable-disk question.
  bool ResultFileName(machine::PathStr& name, bool askPassword);
  // Name of entry `index` after a tagging run: "\x1A" past the end, "" for
  // an untagged entry, else the full name (with a password when given).
  std::string TaggedEntryName(int index);

  // Pattern and directory the list shows.
  const std::string& Pattern() const { return pattern_; }
  const std::string& Directory() const { return directory_; }
  // The full path of the current pattern.
  std::string PatternPath() const;

  TFileNameLine* nameLine = nullptr;
  TFileListBox* list = nullptr;
  TFileDetailPane* pane = nullptr;
  std::uint8_t helpKind = 0;
  std::uint8_t historyId = 0;
  std::uint16_t fileOptions = 0;
  bool removableAsked = false;

  // The path-wildcard search ("*\" in a name) and the APPEND/PATH look-up
  // of a name that is not in the directory; set by the code that provides
  // them. Without them a path wildcard gets a message and every valid name
  // is taken as it stands.
  static inline std::function<void(TFileSelectDialog&, std::string_view)> pathWildcardSearch;
  static inline std::function<bool(TFileSelectDialog&, machine::PathStr&)> appendLookup;

  // Scans directory + pattern into the list behind the please-wait
  // window; withPause waits 10 ticks after it.
  void Rescan(bool withPause);
  // The list shows dir (ending in "\") with pattern, scanned as above
  // with the pause.
  void ShowDirectory(std::string_view dir, std::string_view pattern);
  // Asks about a removable disk once per dialog and checks that dir can be
  // listed; a refused directory gets its message and focuses the name line.
  bool CheckDirChoice(std::string_view dir);
  void StartNewFileSearch();
  // After a scan: the list when it has entries (the name line then shows
  // the focused one), else the name line.
  void FocusAfterScan();

 private:
  // The validation itself; Valid adds the selection of a refused name.
  bool TakeName(toolkit::TCommand command);

  std::string pattern_;
  std::string directory_;
  toolkit::TView* tagSummary_ = nullptr;
};

// Runs a file selection dialog modally on the desktop and takes its result:
// the ending command (cmCancel also when the name could not be taken) and,
// for every other command, the chosen name (askPassword: with ";" and the
// password of a protected file).
toolkit::TCommand RunFileSelectDialog(std::string_view pattern, std::string_view title, std::string_view inputLabel,
                                      std::uint16_t options, std::uint8_t historyId, std::uint8_t helpKind,
                                      machine::PathStr& name, bool askPassword);

}  // namespace files
