#pragma once
// The work directory dialog ("Work directory CHDIR"): a directory input
// line over a directory tree; OK makes the chosen directory the work
// directory of its drive and that drive the work disk. "~A~ll" lists the
// work directory of every drive.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/DirTree.h"
#include "machine/BString.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"

namespace files {

inline constexpr toolkit::TCommand cmTreeChoose = 804;
inline constexpr toolkit::TCommand cmTreeRevert = 805;
inline constexpr toolkit::TCommand cmAllWorkDirs = 705;

// Options.
inline constexpr std::uint16_t woNoScan = 1;
inline constexpr std::uint16_t woHelpButton = 2;

// The history id the application opens the dialog with.
inline constexpr std::uint8_t kWorkDirHistoryId = 103;

class TWorkDirDialog : public toolkit::TDialog {
 public:
  TWorkDirDialog(std::uint16_t workOptions, std::uint8_t historyId);

  void HandleEvent(toolkit::TEvent& event) override;
  bool Valid(toolkit::TCommand command) override;

  toolkit::TInputLine* input = nullptr;
  TDirTreeBox* tree = nullptr;
  toolkit::TButton* okButton = nullptr;
  toolkit::TButton* chdirButton = nullptr;
  char SavedDrive = 'C';
  machine::NameStr password;

 private:
  // Builds the tree of d behind a please-wait window and shows d.
  void ApplyChoice(std::string d, bool driveChanged);
  bool ValidateOk();
};

// Shows "List of all work directories" modally.
void ShowAllWorkDirs();

// Runs the dialog on the desktop with the Help button and history 103.
void RunWorkDirDialog();

}  // namespace files
