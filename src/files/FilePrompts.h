#pragma once
// Small modal pieces of the file dialogs: the password prompt for a
// protected file, the removable-disk question of remote terminals, and the
// fixed help windows.

#include <memory>
#include <string>
#include <string_view>

#include "machine/BString.h"
#include "mdos/Security.h"
#include "toolkit/Dialog.h"

namespace ui {
class TModeInputLine;
}

namespace files {

// Which help window the Help button of a file dialog shows.
enum : std::uint8_t {
  hkViewFile = 0, hkTagFiles = 1, hkListFileName = 2, hkProgramFile = 3, hkFileParameter = 4,
};

// The name without its directory.
std::string BareFileName(std::string_view fileName);

// The password prompt for fileName; *input receives its password line.
// ownerText is shown on row 17.
std::unique_ptr<toolkit::TDialog> MakePasswordDialog(std::string_view fileName, std::string_view ownerText,
                                                     ui::TModeInputLine** input);
// Clears password, runs the prompt on the desktop and keeps the typed
// password on OK. True when a password was given.
bool AskFilePassword(std::string_view fileName, machine::Str255& password, const mdos::TSecurityRecord& sec);

// "Sure to select the removable disk X[: in drive Y]: on a remote terminal?"
std::string RemovableQuestionText(char drive, char physical);
// The question in a Confirm box with Yes and Cancel; the pressed button's command.
toolkit::TCommand ConfirmRemovable(char drive, char physical = 0);

// The help windows, built at their fixed places, and shown modally.
std::unique_ptr<toolkit::TDialog> MakeFileHelp(std::uint8_t helpKind);
std::unique_ptr<toolkit::TDialog> MakeAppendHelp();
std::unique_ptr<toolkit::TDialog> MakeWorkDirHelp();
void ShowFileHelp(std::uint8_t helpKind);
void ShowAppendHelp();
void ShowWorkDirHelp();

}  // namespace files
