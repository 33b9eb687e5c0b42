#pragma once
// The help of a command file: the lines between BEGINHELP (or the label
// :BEGINHELP) and ENDHELP (or :ENDHELP), shown with the file's owner and
// protection in a small window at the lower right of the desktop; a
// "Sorry" notice when the file has no help.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/CommandText.h"
#include "mdos/Security.h"
#include "toolkit/Dialog.h"

namespace command {

inline constexpr std::size_t kMaxHelpLines = 16;
inline constexpr std::size_t kHelpLineRead = 80;  // characters of a line that count

// A comment line "BEGINHELP" (any case) or exactly the label ":BEGINHELP".
bool IsHelpStartLine(std::string_view line, const TEnvLookup& env);

// The help texts of a command file's lines (at most 16, each at most 60
// characters, references expanded). ECHO lines count as comments; the
// file's last line is never shown.
std::vector<std::string> ReadHelpLines(const std::vector<std::string>& lines, const TEnvLookup& env);

// The texts shown when a file has no help lines.
std::vector<std::string> SorryLines(std::string_view name);

// The message box text when there is neither help nor an owner line.
std::string NoHelpMessage(std::string_view name);

// Where each text stands and how big the window is.
struct THelpLayout {
  std::vector<std::string> texts;  // help lines, or the sorry lines
  bool sorry = false;
  std::string owner;               // the owner line, empty for none
  int ownerRow = 0;
  int width = 35;                  // inner width, at most 60
  int rows = 1;                    // the next free row
  toolkit::TRect bounds;           // on the desktop
  bool shown = false;              // the window is shown (help or owner)
};
THelpLayout LayoutCommandHelp(std::string_view name, const std::vector<std::string>& helpLines,
                              std::string_view ownerText, int desktopHeight);

// The help window: any key, mouse button or command that its views leave
// unused closes it as Cancel would; Enter is not offered to buttons first.
class TCommandHelpWindow : public toolkit::TDialog {
 public:
  TCommandHelpWindow(const toolkit::TRect& bounds, std::string aTitle);
  void HandleEvent(toolkit::TEvent& event) override;
  void SizeLimits(toolkit::TPoint& min, toolkit::TPoint& max) const override;
};

// Builds the window of a layout (title "/Help NAME.BAT").
std::unique_ptr<TCommandHelpWindow> MakeCommandHelpWindow(std::string_view name, const THelpLayout& layout);

// Shows the help of a command file whose lines were read (nullopt: the file
// could not be opened) with the owner text given; returns when closed.
void ShowCommandHelpOf(std::string_view name, const std::optional<std::vector<std::string>>& lines,
                       std::string_view ownerText, const TEnvLookup& env);

// The help of catalogue entry NAME in directory commandDir with its
// security record: reads commandDir + "\" + name + ".BAT".
void ShowCommandHelp(std::string_view name, std::string_view commandDir, const mdos::TSecurityRecord& security);

}  // namespace command
