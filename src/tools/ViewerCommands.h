#pragma once
// The text viewer's commands: open, replace or select the viewer (206),
// close it (207), the search dialog (221), line numbers on or off (222)
// and Ctrl-L, which continues the last search.
//
// The shell keeps one TViewerState for the whole run and calls these from
// its dispatcher:
//
//   case cmTypeFile:        tools::ShowTextFile(*desktop, viewer, PatchedViewerMask()); break;
//   case cmCloseTypeWindow: tools::CloseTextViewer(*desktop, viewer); break;
//   case cmSearchText:      tools::SearchTextDialog(*desktop, viewer); break;
//   case cmLineNumbers:     tools::ToggleLineNumbers(*desktop, viewer); break;
//   key events:             if (tools::ContinueSearch(*desktop, viewer, event)) ...;

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/Program.h"
#include "toolkit/Window.h"
#include "tools/TextViewer.h"

namespace tools {

// The viewer's command codes (the values of the program's command table).
inline constexpr toolkit::TCommand cmTypeFile = 206;
inline constexpr toolkit::TCommand cmCloseTypeWindow = 207;
inline constexpr toolkit::TCommand cmSearchText = 221;
inline constexpr toolkit::TCommand cmLineNumbers = 222;
// The key that continues the search (Ctrl-L, character code 12).
inline constexpr char kContinueSearchChar = '\x0C';
// History lists of the file question and of the search dialog.
inline constexpr std::uint8_t kViewerFileHistory = 101;
inline constexpr std::uint8_t kSearchHistory = 105;

// What lives for the whole run: the window (nullptr when there is none),
// the file chosen last (it also gives the next question's directory) and
// the last search text.
struct TViewerState {
  TTextViewerWindow* window = nullptr;
  std::string lastTextFile;
  std::string searchText;
};

// What the commands use around them; tests replace single entries.
struct TViewerServices {
  // Asks for the file: wildcard and title in, the full name (with a
  // ";password" kept) out; false when cancelled.
  std::function<bool(std::string_view wildcard, std::string_view title, std::string& fullName)> askFile;
  // Makes the please-wait window with a text (inserted, centred and
  // removed by the caller).
  std::function<std::unique_ptr<toolkit::TWindow>(std::string_view text)> makeWait;
  std::function<void()> flushKeyboard;
  std::function<std::optional<std::string>(std::string_view name)> env;  // the DOS environment
  std::function<std::string()> appendPath;                                 // the APPEND path
  std::function<void()> bell;
  TViewerHooks hooks;  // message boxes and pauses
};
// The program's own: the file selection dialog, the viewer's wait window,
// ui::FlushKeyboard, the machine's environment, mdos::Os().AppendPath, the
// toolkit's bell, ui::MessageBox and ui::Pause.
TViewerServices DefaultViewerServices();

// Command 206 with the default mask of the program file (used when F7WILD
// is unset). Returns the window shown (nullptr when none remains).
TTextViewerWindow* ShowTextFile(toolkit::TDesktop& desktop, TViewerState& state, std::string_view defaultMask,
                                const TViewerServices& services = DefaultViewerServices());

// Asks for a file and builds its window (not yet inserted); nullptr when
// the question was cancelled or the file could not be read.
std::unique_ptr<TTextViewerWindow> OpenTextViewer(const toolkit::TRect& bounds, std::string_view wildcard,
                                                  std::string_view title, TViewerState& state,
                                                  const TViewerServices& services);

// Command 207: disposes the window and disables 207, 221 and 222.
void CloseTextViewer(toolkit::TDesktop& desktop, TViewerState& state);
// Command 222: line numbers on or off.
void ToggleLineNumbers(toolkit::TDesktop& desktop, TViewerState& state);
// Command 221: the search dialog, while the viewer is the active window.
void SearchTextDialog(toolkit::TDesktop& desktop, TViewerState& state,
                      const TViewerServices& services = DefaultViewerServices());
// Ctrl-L: true (and the event cleared) when it was the viewer's key.
bool ContinueSearch(toolkit::TDesktop& desktop, TViewerState& state, toolkit::TEvent& event,
                    const TViewerServices& services = DefaultViewerServices());

// Searches the upper-cased text, or goes to the line of "###nnn".
void FindText(std::string_view upperText, TTextViewer& viewer, const TViewerServices& services);

// The file question: the file selection dialog with the wildcard and the
// title, the label "~N~ame", OK and Help buttons, history 101 and the help
// of the text viewer; a protected file is asked for its password, which
// comes back after ";" with the name. False when cancelled.
bool AskViewerFile(std::string_view wildcard, std::string_view title, std::string& fullName);

// The viewer's please-wait window: the program's one please-wait window.
std::unique_ptr<toolkit::TWindow> MakeViewerWaitWindow(std::string_view text);

}  // namespace tools
