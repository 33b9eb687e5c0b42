/*
 * Finds the help section in a command file's lines, lays it out and shows it as a modal window.
 * ShowCommandHelp reads the file and passes its lines, the owner text and the DOS environment to
 * ShowCommandHelpOf. There ReadHelpLines picks out the texts, LayoutCommandHelp does the sizing,
 * and MakeCommandHelpWindow turns the finished layout into views. An empty help list is the sign
 * for "no help" throughout; without an owner text as well, a message box takes the window's place.
 */
#include "command/CommandHelp.h"

#include <algorithm>
#include <memory>

#include "command/ParameterDialogs.h"
#include "mdos/Text.h"
#include "toolkit/Controls.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"

namespace command {

using namespace toolkit;

namespace {

constexpr int kHelpStartWidth = 35;
constexpr int kHelpMaxWidth = 60;
constexpr std::size_t kOwnerMax = 80;
constexpr int kOwnerLineMax = 127;

// The line as the help reads it: ECHO counts as a comment ("ECHO." does
// not, as "REM." is none) and the label :ENDHELP as the end line.
std::string PrepareHelpLine(std::string_view raw) {
  std::string line(raw.substr(0, kHelpLineRead));
  std::string upper = mdos::UpperCase(line);
  if (upper.starts_with("ECHO")) {
    // "ECHO Hello" becomes "REM Hello" and passes ExtractRemText, while "ECHO." becomes "REM." and
    // is skipped there.
    line = "REM" + line.substr(4);
  } else if (upper == ":ENDHELP") {
    line = "REM ENDHELP";
  }
  return line;
}

}  // namespace

// The label must fill the whole line exactly, since nothing trims it; the comment form may have
// blanks around it, because ExtractRemText trims.
bool IsHelpStartLine(std::string_view line, const TEnvLookup& env) {
  if (mdos::UpperCase(line) == ":BEGINHELP") return true;
  machine::CommentStr text;
  return ExtractRemText(line, text, env) && mdos::UpperCase(text.view()) == "BEGINHELP";
}

// Without a start line the first loop runs to the end, the second never starts, and the empty
// result leads to the sorry texts.
std::vector<std::string> ReadHelpLines(const std::vector<std::string>& lines, const TEnvLookup& env) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < lines.size() && !IsHelpStartLine(lines[i], env)) ++i;
  // The file's last line is never shown, the start line included.
  for (++i; i + 1 < lines.size() && out.size() < kMaxHelpLines; ++i) {
    machine::CommentStr text;
    // Lines that are no comment do not count towards the limit; a bare "REM" does, as an empty
    // row.
    if (!ExtractRemText(PrepareHelpLine(lines[i]), text, env)) continue;
    if (mdos::UpperCase(text.view()) == "ENDHELP") break;
    out.push_back(text.str());
  }
  return out;
}

std::vector<std::string> SorryLines(std::string_view name) {
  const std::string shade45(45, '\xB1');  // B1h: medium shade
  // 20 + 7 + 18 characters make the heading 45 wide, the same as the closing shade line.
  return {
      std::string(20, '\xB1') + " Sorry " + std::string(18, '\xB1'),
      " for " + std::string(name) + ".BAT is no /help available",
      "     For general information press [F1]",
      shade45,
  };
}

std::string NoHelpMessage(std::string_view name) {
  return "For " + std::string(name) +
         ".BAT is no help text available. For general information press [F1] and [F3][Enter]";
}

// Example: help lines of 20 and 50 characters and a 30-character owner on a desktop 23 high give
// width 50, ownerRow 3 and rows 4, so the bounds are (24, 16, 78, 21).
THelpLayout LayoutCommandHelp(std::string_view name, const std::vector<std::string>& helpLines,
                              std::string_view ownerText, int desktopHeight) {
  THelpLayout l;
  l.width = kHelpStartWidth;
  l.sorry = helpLines.empty();
  l.texts = l.sorry ? SorryLines(name) : helpLines;
  l.rows = 1 + static_cast<int>(l.texts.size());
  for (const std::string& t : l.texts) l.width = std::max(l.width, static_cast<int>(t.size()));
  l.owner = std::string(ownerText.substr(0, kOwnerMax));
  if (!l.owner.empty()) {
    l.ownerRow = l.rows;
    // The two extra columns match the input line that MakeCommandHelpWindow makes two wider than
    // its text.
    l.width = std::max(l.width, static_cast<int>(l.owner.size()) + 2);
    ++l.rows;
  }
  l.width = std::min(l.width, kHelpMaxWidth);
  l.bounds = TRect(74 - l.width, desktopHeight - 3 - l.rows, 78, desktopHeight - 2);
  // The sorry texts alone never open the window; they only accompany an owner text.
  l.shown = !l.sorry || !l.owner.empty();
  return l;
}

TCommandHelpWindow::TCommandHelpWindow(const TRect& bounds, std::string aTitle) : TDialog(bounds, std::move(aTitle)) {}

void TCommandHelpWindow::HandleEvent(TEvent& event) {
  // No view here takes keys (the owner line cannot be selected): every key
  // closes, Enter included, before any button could see it.
  if (event.what == evKeyDown) {
    EndModal(cmCancel);
    ClearEvent(event);
    return;
  }
  TDialog::HandleEvent(event);
  // A click, or a key the status line turned into a command.
  if (event.what == evMouseDown || event.what == evCommand) {
    EndModal(cmCancel);
    ClearEvent(event);
  }
}

// Goes straight to TView, so limits set by a class in between do not apply to this small window.
void TCommandHelpWindow::SizeLimits(TPoint& min, TPoint& max) const { TView::SizeLimits(min, max); }

std::unique_ptr<TCommandHelpWindow> MakeCommandHelpWindow(std::string_view name, const THelpLayout& layout) {
  auto w = std::make_unique<TCommandHelpWindow>(layout.bounds, "/Help " + std::string(name) + ".BAT");
  // Row 0 belongs to the frame; LayoutCommandHelp counts from 1 too, which puts ownerRow directly
  // below the last text.
  int row = 1;
  for (const std::string& t : layout.texts) {
    w->Add(std::make_unique<TStaticText>(TRect(2, row, 2 + static_cast<int>(t.size()), row + 1), t));
    ++row;
  }
  if (!layout.owner.empty()) {
    int wide = static_cast<int>(layout.owner.size()) + 2;
    auto* line = w->Add(std::make_unique<TInputLine>(TRect(2, layout.ownerRow, 2 + wide, layout.ownerRow + 1),
                                                     kOwnerLineMax));
    line->SetText(layout.owner);
    // Without the focus the input line only displays the owner text and cannot be edited.
    line->options &= static_cast<std::uint16_t>(~ofSelectable);
  }
  return w;
}

void ShowCommandHelpOf(std::string_view name, const std::optional<std::vector<std::string>>& lines,
                       std::string_view ownerText, const TEnvLookup& env) {
  // Any key closes the help window, so a key left waiting would shut it before it could be read.
  DiscardTypedKeys();
  TProgram* app = TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return;
  std::vector<std::string> help;
  // An unreadable file and one without a help section both leave the list empty and are treated
  // alike.
  if (lines) help = ReadHelpLines(*lines, env);
  THelpLayout layout = LayoutCommandHelp(name, help, ownerText, app->desktop->size.y);
  if (!layout.shown) {
    ui::MessageBox(NoHelpMessage(name), ui::mfSorry | ui::mfOKButton);
    return;
  }
  std::unique_ptr<TCommandHelpWindow> w = MakeCommandHelpWindow(name, layout);
  app->desktop->ExecView(*w);
}

void ShowCommandHelp(std::string_view name, std::string_view commandDir, const mdos::TSecurityRecord& security) {
  std::vector<std::string> lines;
  std::string path = std::string(commandDir) + "\\" + std::string(name) + ".BAT";
  bool read = ReadTextLines(path, [&lines](std::string_view l) {
    lines.emplace_back(l);
    return true;
  });
  std::optional<std::vector<std::string>> got;
  // A read error halfway also gives false, and the lines gathered until then are dropped.
  if (read) got = std::move(lines);
  ShowCommandHelpOf(name, got, mdos::OwnerText(security), DosEnv);
}

}  // namespace command
