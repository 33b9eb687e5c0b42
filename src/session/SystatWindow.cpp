/*
 * Puts the live canvas into a dialog and turns its buttons and clicks into mode changes, screen
 * switches and drive resets. The fixed lines are read once, when the window is built; the list and
 * drive texts pass through the canvas at each Update, and a transparent view shows them. Events
 * mostly change only the state, and the next Update makes the result visible. The desktop owns the
 * window, while the application holds a plain pointer that OpenSystat sets.
 */
#include "session/SystatWindow.h"

#include <memory>

#include "mdos/OsState.h"
#include "toolkit/Controls.h"

namespace session {

using namespace toolkit;

namespace {

// The dialog palette entries of the live texts.
TColorRole RoleOf(std::uint8_t pal) {
  switch (pal) {
    case kSystatPalCells:
      return crScrollBarPage;
    case kSystatPalProcess:
      return crScrollBarIcons;
    default:
      return crFramePassive;
  }
}

// Shows the cells the live part has written; cells it never wrote show the
// dialog beneath. Takes no input.
class TSystatLiveView : public TView {
 public:
  TSystatLiveView(const TRect& bounds, const TSystatCanvas& canvas) : TView(bounds), canvas_(canvas) {
    // Without option bits the view cannot be selected, so the focus stays with the buttons.
    options = 0;
  }
  void Draw() override {
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x) {
        // The canvas uses window coordinates, so the view's origin is added: its cell (0, 0) at
        // origin (2, 2) reads canvas cell (2, 2).
        const TSystatCanvas::TCell& c = canvas_.At(origin.x + x, origin.y + y);
        if (c.pal != 0) WriteChar(x, y, c.ch, GetColor(RoleOf(c.pal)), 1);
      }
    }
  }

 private:
  const TSystatCanvas& canvas_;
};

}  // namespace

TSystatWindow::TSystatWindow(TSystatSource& source)
    : TDialog(TRect(0, 0, kSystatWidth, kSystatHeight), "Systat"), source_(source) {
  options |= ofCentered;
  flags = wfMove;  // no close icon, no zoom, no resizing
  // Later views lie above earlier ones: the drive labels above the two
  // long lines, the live view above all texts, the buttons on top.
  Add(std::make_unique<TStaticText>(TRect(5, 12, 70, 13), source_.StationLine()));
  Add(std::make_unique<TStaticText>(TRect(5, 13, 54, 14), source_.ConsoleFlagsLine()));
  // Without file security the text is empty and row 14 gets no view.
  if (const std::string user = source_.UserLine(); !user.empty()) {
    Add(std::make_unique<TStaticText>(TRect(5, 14, 54, 15), user));
  }
  Add(std::make_unique<TStaticText>(TRect(52, 12, 55, 13), "OF:"));
  Add(std::make_unique<TStaticText>(TRect(52, 13, 55, 14), "LD:"));
  Add(std::make_unique<TStaticText>(TRect(5, 15, 58, 16), source_.PrintMapLine()));
  // The list, the drive texts and the indicator.
  Add(std::make_unique<TSystatLiveView>(TRect(2, 2, kSystatWidth - 2, 16), canvas_));
  Add(std::make_unique<TButton>(TRect(59, 1, 67, 3), "~H~elp", cmSystatHelp, bfNormal));
  auto* mode = Add(std::make_unique<TButton>(TRect(67, 1, 74, 3), "\x11\xC4\xD9", cmSystatMode, bfDefault));
  // Puts the focus on the mode button at the start; as the default button it also answers Enter.
  mode->Select();
}

void TSystatWindow::Update() {
  // Cleared first, so that Changed() speaks for this pass alone and an idle cycle with equal data
  // draws nothing.
  canvas_.ResetCount();
  UpdateSystat(state, source_, canvas_);
  if (canvas_.Changed()) DrawView();
}

void TSystatWindow::HandleEvent(TEvent& event) {
  // The dialog goes first; an event it has used up is cleared and matches neither branch below.
  TDialog::HandleEvent(event);
  if (event.what == evCommand) {
    if (event.message.command == cmSystatMode) {
      // Only the mode is set here. The next Update sees that it differs from prevMode and writes
      // the new list.
      state.mode = NextSystatMode(state.mode);
      ClearEvent(event);
    } else if (event.message.command == cmSystatHelp) {
      ClearEvent(event);
      ShowSystatHelp(source_);
      FullRedraw();
    }
  } else if (event.what == evMouseDown) {
    HandleClick(event);
  }
}

void TSystatWindow::HandleClick(TEvent& event) {
  const TSystatPlace place = source_.Place();
  // Terminal stations and the printer and aux lists take no clicks here; the event is left
  // uncleared.
  if (!place.MainConsole() || (state.mode != kSystatApplic && state.mode != kSystatAll)) return;
  const TPoint local = MakeLocal(event.mouse.where);
  const int vc = ProcessClickVC(place, local);
  if (vc >= 0) {
    // Keys typed ahead are dropped before the question opens, so that none of them can answer it.
    source_.DiscardKeys();
    ClearEvent(event);
    // A click on the own console is used up without a question, since there is nothing to switch
    // to.
    if (vc != place.ownVC) {
      if (source_.Confirm(SwitchQuestion(static_cast<unsigned>(vc))) == cmYes) {
        source_.Pause(10);
        source_.SwitchScreen(static_cast<std::uint8_t>(vc));
        source_.Pause(30);
      } else {
        source_.Pause(30);
      }
    }
  } else if (const char letter = DriveClickLetter(local); letter != 0) {
    const std::uint16_t bit = mdos::DriveBit(letter);
    // Only a removable drive that is logged in may be reset. The login test also rejects columns
    // where the line shows no letter.
    if (source_.DriveKind(letter) == 0 && (source_.LoginVector() & bit) != 0) {
      ClearEvent(event);
      if (source_.Confirm(ResetQuestion(letter)) == cmYes) source_.ResetDrives(bit);
    }
  }
  // Clicks that hit nothing useful are used up as well once the mode and console allow clicks.
  ClearEvent(event);
}

void ShowSystatHelp(TSystatSource& source) {
  TProgram* app = TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return;
  auto dialog = std::make_unique<TDialog>(TRect(6, 2, 80, 22), "Help SYSTAT");
  const std::vector<std::string> rows =
      SystatHelpRows(source.TimeOfDayTicks(), source.Place().MainConsole(), source.MousePresent(), source.Place().userNo);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An empty text gets no view but keeps its place, because the row comes from the index: entry
    // 10 stands on row 11.
    if (rows[i].empty()) continue;
    const int y = static_cast<int>(i) + 1;
    dialog->Add(std::make_unique<TStaticText>(TRect(2, y, 70, y + 1), rows[i]));
  }
  dialog->Add(std::make_unique<TStaticText>(TRect(30, 17, 72, 18), "ZELK2 menu shell for multi-user DOS"));
  dialog->Add(std::make_unique<TStaticText>(TRect(30, 18, 72, 19), "published by the ZELK2 developers"));
  dialog->Add(std::make_unique<TButton>(TRect(2, 17, 28, 19), "O~K~", cmOK, bfDefault))->Select();
  // The dialog is handed over here, so the OK button had to be added and selected before.
  app->ExecuteDialog(std::move(dialog));
}

void ShowSystatHelp() { ShowSystatHelp(MachineSystatSource()); }

TSystatWindow* OpenSystat(TDesktop& desktop, TSystatWindow*& window, TSystatSource& source) {
  if (window == nullptr) {
    auto made = std::make_unique<TSystatWindow>(source);
    // Kept because ownership moves into ValidView and then to the desktop, while the caller still
    // needs the window's own type.
    TSystatWindow* raw = made.get();
    // ValidView may return null, which ends the call with `window` unchanged. Without an
    // application the view is used unchecked.
    std::unique_ptr<TView> valid = TProgram::application != nullptr
                                       ? TProgram::application->ValidView(std::move(made))
                                       : std::unique_ptr<TView>(std::move(made));
    if (!valid) return nullptr;
    desktop.Insert(std::move(valid));
    window = raw;
    window->state.mode = kSystatApplic;
    window->Update();  // shows the list at once, before the next idle pass
  }
  // For an existing window this takes effect at the next Update; a new one has already been drawn
  // in this mode.
  window->state.mode = kSystatApplic;
  window->Select();
  return window;
}

TSystatWindow* OpenSystat(TDesktop& desktop, TSystatWindow*& window) {
  return OpenSystat(desktop, window, MachineSystatSource());
}

TSystatWindow* OpenSystat(TDesktop& desktop, TWindow*& window) {
  auto* systat = dynamic_cast<TSystatWindow*>(window);
  // A window of another kind is neither replaced nor reported as the status window.
  if (window != nullptr && systat == nullptr) return nullptr;
  TSystatWindow* result = OpenSystat(desktop, systat);
  if (result != nullptr) window = result;
  return result;
}

void UpdateSystat(TWindow* window) {
  // The cast also gives null for a null pointer, so no separate test is needed before the window
  // is first opened.
  if (auto* systat = dynamic_cast<TSystatWindow*>(window)) systat->Update();
}

}  // namespace session
