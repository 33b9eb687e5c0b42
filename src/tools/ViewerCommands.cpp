/*
 * Carries out the commands of the text viewer: choosing and opening a file, closing it, switching
 * line numbers and searching. TViewerState remembers the window, and Current clears that pointer
 * once the desktop no longer holds the window, so the commands go through it first. Opening and
 * closing also switch the viewer's commands on and off. The search dialog and the continue key
 * both end in FindText, which moves the viewer to the line found. The file prompt, pauses, bell
 * and wait windows come from TViewerServices, whose entries are tested before use.
 */
#include "tools/ViewerCommands.h"

#include <algorithm>

#include "files/FileCommands.h"
#include "files/FilePrompts.h"
#include "files/FileSelectDialog.h"
#include "machine/BString.h"
#include "machine/Env.h"
#include "mdos/OsState.h"
#include "mdos/Text.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/History.h"
#include "tools/ViewerText.h"
#include "ui/DosScreen.h"
#include "ui/MessageBox.h"
#include "ui/PleaseWait.h"

namespace tools {

using namespace toolkit;

namespace {

bool IsActive(const TView& v) { return (v.state & (sfActive | sfSelected | sfFocused)) != 0; }

// ContinueSearch tests cmSearchText too, so switching the commands off also stops the continue
// key.
void ViewerCommandsOn(bool on) {
  for (TCommand c : {cmCloseTypeWindow, cmSearchText, cmLineNumbers}) {
    if (on) {
      TView::EnableCommand(c);
    } else {
      TView::DisableCommand(c);
    }
  }
}

// The window of `state` if it is still on the desktop.
TTextViewerWindow* Current(TDesktop& desktop, TViewerState& state) {
  if (state.window != nullptr && !desktop.Contains(state.window)) state.window = nullptr;
  return state.window;
}

TDesktop* AppDesktop() {
  return TProgram::application != nullptr ? TProgram::application->desktop : nullptr;
}

// Shows a wait window centred on the desktop at once; nullptr without one.
TView* ShowWait(const TViewerServices& services, std::string_view text) {
  TDesktop* desk = AppDesktop();
  if (desk == nullptr || !services.makeWait) return nullptr;
  std::unique_ptr<TWindow> w = services.makeWait(text);
  if (!w) return nullptr;
  // On a desktop 80 columns wide, a window of 30 starts at column 25.
  w->MoveTo((desk->size.x - w->size.x) / 2, (desk->size.y - w->size.y) / 2);
  TView* raw = desk->Add(std::move(w));
  // The caller goes straight on to load or search without returning to the event loop, so the
  // screen is brought up to date here.
  TProgram::application->FlushScreen();
  return raw;
}

void RemoveWait(TView* wait) {
  TDesktop* desk = AppDesktop();
  // A null pointer, or a window that has already left the desktop, is passed over.
  if (wait != nullptr && desk != nullptr && desk->Contains(wait)) desk->Delete(wait);
}

void Pause(const TViewerServices& services, unsigned ticks) {
  if (services.hooks.pause) services.hooks.pause(ticks);
}

}  // namespace

TViewerServices DefaultViewerServices() {
  TViewerServices s;
  s.askFile = AskViewerFile;
  s.makeWait = MakeViewerWaitWindow;
  s.flushKeyboard = ui::FlushKeyboard;
  s.env = [](std::string_view name) { return machine::GetDosEnv(name); };
  s.appendPath = [] { return mdos::Os().AppendPath.str(); };
  s.bell = Beep;
  s.hooks = DefaultViewerHooks();
  return s;
}

std::unique_ptr<TTextViewerWindow> OpenTextViewer(const TRect& bounds, std::string_view wildcard,
                                                  std::string_view title, TViewerState& state,
                                                  const TViewerServices& services) {
  std::string name;
  // On a cancelled prompt or an empty name the state is untouched, and lastTextFile keeps its
  // former value.
  if (!services.askFile || !services.askFile(wildcard, title, name) || name.empty()) return nullptr;
  state.lastTextFile = name;
  TView* wait = ShowWait(services, "   reading textfile ... ");
  const std::string append = services.appendPath ? services.appendPath() : std::string();
  auto window = std::make_unique<TTextViewerWindow>(bounds, name, append, services.hooks);
  // Taken down before the result is tested, so a failed load leaves no wait window behind.
  RemoveWait(wait);
  // The window may have found the file through the append path, so its name replaces the chosen
  // one. This happens even when the load failed, and the next wildcard is built with that name.
  state.lastTextFile = window->fileName;
  if (!window->valid) return nullptr;
  return window;
}

// A viewer that is open but not active is only brought to the front. An active one is closed
// before the next file is asked for, so cancelling the prompt then leaves no viewer open. Null is
// returned when no window results.
TTextViewerWindow* ShowTextFile(TDesktop& desktop, TViewerState& state, std::string_view defaultMask,
                                const TViewerServices& services) {
  if (services.flushKeyboard) services.flushKeyboard();
  std::string f7wild;
  if (services.env) f7wild = services.env("F7WILD").value_or("");
  // Built before the prompt, while lastTextFile still names the previous file.
  const std::string wildcard = ViewerWildcard(f7wild, defaultMask, state.lastTextFile);
  std::string_view title = "Textfile to display";
  if (TTextViewerWindow* open = Current(desktop, state)) {
    if (!IsActive(*open)) {
      open->Select();
      return open;
    }
    desktop.Delete(open);
    state.window = nullptr;
    ViewerCommandsOn(false);
    title = "Text file to display";
  } else if (services.flushKeyboard) {
    services.flushKeyboard();
  }
  std::unique_ptr<TTextViewerWindow> made = OpenTextViewer(ViewerBounds(), wildcard, title, state, services);
  if (!made) return nullptr;
  made->flags = wfMove | wfGrow | wfZoom;
  state.window = desktop.Add(std::move(made));
  ViewerCommandsOn(true);
  return state.window;
}

// With no window open this still clears the pointer and switches the commands off.
void CloseTextViewer(TDesktop& desktop, TViewerState& state) {
  if (TTextViewerWindow* open = Current(desktop, state)) desktop.Delete(open);
  state.window = nullptr;
  ViewerCommandsOn(false);
}

void ToggleLineNumbers(TDesktop& desktop, TViewerState& state) {
  TTextViewerWindow* open = Current(desktop, state);
  if (open == nullptr || open->viewer == nullptr) return;
  open->viewer->lineNumbers = !open->viewer->lineNumbers;
  // Only the viewer needs redrawing, since its scroll position and limits do not change.
  open->viewer->DrawView();
}

// The text has to arrive in upper case, and both callers convert it. The search gets the viewer's
// top line as its starting point, not the place of the last match.
void FindText(std::string_view upperText, TTextViewer& viewer, const TViewerServices& services) {
  const int count = viewer.lines.Count();
  const int top = viewer.delta.y;
  // Text that gives a line number jumps there and returns, so it is not searched for as text.
  if (std::optional<long> n = GotoLineNumber(upperText)) {
    const TGotoTarget t = GotoTarget(*n, count);
    if (t.bell && services.bell) services.bell();
    viewer.PlaceTop(viewer.delta.x, t.topIndex);
    return;
  }
  TView* wait = SearchShowsWait(count, top) ? ShowWait(services, "             searching...") : nullptr;
  const std::optional<TTextMatch> match = SearchLines(
      count, [&viewer](int i) { return viewer.lines.At(i); }, upperText, top, [&services] { Pause(services, 2); });
  // The wait window goes before the outcome is shown, so it does not stand over the line found or
  // the message.
  if (wait != nullptr) {
    Pause(services, 10);
    RemoveWait(wait);
    Pause(services, 5);
  }
  if (match) {
    // The view moves left if the match needs it, but not right: scrolled to column 40, a match at
    // column 10 brings it to 10, while one at column 60 leaves it at 40.
    viewer.PlaceTop(std::min(match->column, viewer.delta.x), match->line);
  } else if (services.hooks.message) {
    services.hooks.message(NotFoundText(upperText), ui::mfSorry | ui::mfOKButton);
  }
}

void SearchTextDialog(TDesktop& desktop, TViewerState& state, const TViewerServices& services) {
  TTextViewerWindow* open = Current(desktop, state);
  if (open == nullptr || open->viewer == nullptr || !IsActive(*open)) return;
  TDialog d(TRect(0, 0, 68, 12), "Textfile string search");
  // Repeats the 68 by 12 of the rectangle above, so the two have to change together.
  d.MoveTo((desktop.size.x - 68) / 2, (desktop.size.y - 12) / 2);
  // Controls in the dialog's order: label, buttons, input line, history.
  auto line = std::make_unique<TInputLine>(TRect(3, 3, 63, 4), static_cast<int>(kMaxSearchText));
  // The label and the history need the input line before it is added, and its text is read after
  // the dialog closes. The plain pointer serves for both, as the dialog owns the line from the Add
  // below and lives until this function ends.
  TInputLine* input = line.get();
  d.Add(std::make_unique<TLabel>(TRect(3, 2, 66, 3), "Search string or ###linenumber", input));
  d.Add(std::make_unique<TButton>(TRect(12, 5, 22, 7), "O~K~", cmOK, bfDefault));
  d.Add(std::make_unique<TButton>(TRect(43, 5, 55, 7), "Cancel", cmCancel, bfNormal));
  d.Add(std::move(line));
  d.Add(std::make_unique<THistory>(TRect(63, 3, 66, 4), input, kSearchHistory));
  d.Add(std::make_unique<TStaticText>(TRect(4, 8, 66, 9), "Searching from top of screen to bottom, case insensitive."));
  d.Add(std::make_unique<TStaticText>(TRect(34, 9, 66, 10), "Continue search: ^[L]"));
  d.Add(std::make_unique<TStaticText>(TRect(4, 10, 66, 11), "Special: '###nnn{;COMMENT}' -> goto line # nnn.  {opt}"));
  input->SetText(state.searchText);
  input->Select();
  // The previous text is offered selected, so typing replaces it and OK searches for it again.
  input->SelectAll(true);
  // Leaving the dialog any other way keeps the previous search text.
  if (desktop.ExecView(d) != cmOK) return;
  state.searchText = input->Text().substr(0, kMaxSearchText);
  if (!state.searchText.empty()) HistoryAdd(kSearchHistory, state.searchText);
  // The message boxes of the search may have closed the window meanwhile.
  open = Current(desktop, state);
  if (!state.searchText.empty() && open != nullptr && open->viewer != nullptr) {
    FindText(mdos::UpperCase(state.searchText), *open->viewer, services);
  }
}

// Returns true when the key was used up. The tests at the top leave the event as it is, so a
// different key, a disabled search command or an empty search text lets it pass on to others.
bool ContinueSearch(TDesktop& desktop, TViewerState& state, TEvent& event, const TViewerServices& services) {
  if (event.what != evKeyDown || event.keyDown.CharCode() != kContinueSearchChar) return false;
  if (!TView::CommandEnabled(cmSearchText) || state.searchText.empty()) return false;
  // Cleared before the viewer is looked at, so the key counts as handled even when the viewer is
  // not active and nothing is searched.
  event.what = evNothing;
  TTextViewerWindow* open = Current(desktop, state);
  if (open != nullptr && open->viewer != nullptr && IsActive(*open)) {
    FindText(mdos::UpperCase(state.searchText), *open->viewer, services);
  }
  return true;
}

// fullName is written only at the end, so each refusal leaves it as it was.
bool AskViewerFile(std::string_view wildcard, std::string_view title, std::string& fullName) {
  TDesktop* desk = AppDesktop();
  if (desk == nullptr) return false;
  files::TFileSelectDialog d(wildcard, title, "~N~ame", files::foOkButton | files::foHelpButton, kViewerFileHistory,
                             files::hkViewFile);
  const TCommand c = desk->ExecView(d);
  if (c == cmCancel || c == cmInputEnded) return false;
  machine::PathStr name;
  if (!d.ResultFileName(name, true)) return false;
  // An empty name, or one that is just the marker character, counts as no choice.
  if (name.empty() || (name.size() == 1 && name[0] == files::kNoFileMarker)) return false;
  fullName = name.str();
  return true;
}

std::unique_ptr<TWindow> MakeViewerWaitWindow(std::string_view text) {
  return std::make_unique<ui::TPleaseWaitWindow>(text);
}

}  // namespace tools
