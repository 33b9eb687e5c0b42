#pragma once
// The status window ("Systat"): a modeless dialog listing the processes of
// the terminal's virtual consoles, or its printers and aux ports, with the
// terminal's settings below. It is created once by the command cmSystat and
// stays for the rest of the run; the application's idle handler calls
// Update on every idle cycle.

#include "session/Systat.h"
#include "toolkit/Dialog.h"
#include "toolkit/Program.h"

namespace session {

class TSystatWindow : public toolkit::TDialog {
 public:
  explicit TSystatWindow(TSystatSource& source);
  void HandleEvent(toolkit::TEvent& event) override;

  // Reads the live data once and redraws what changed.
  void Update();
  // The next update writes the header, the blank rows and the drive lines
  // again, whatever the mode.
  void FullRedraw() { state.prevMode = kSystatNoMode; }

  TSystatState state;
  const TSystatCanvas& Canvas() const { return canvas_; }

 private:
  void HandleClick(toolkit::TEvent& event);

  TSystatSource& source_;
  TSystatCanvas canvas_;
};

// The help window, run modally on the application's desktop.
void ShowSystatHelp(TSystatSource& source);
void ShowSystatHelp();

// cmSystat: creates the window on first use (centred on the desktop,
// selected), or brings the existing one to the front; the list mode goes
// back to applic. either way. Returns the window, nullptr when it could not
// be made (low memory). `window` is the application's pointer to it.
TSystatWindow* OpenSystat(toolkit::TDesktop& desktop, TSystatWindow*& window, TSystatSource& source);
TSystatWindow* OpenSystat(toolkit::TDesktop& desktop, TSystatWindow*& window);
// The same for an application that keeps the window as a plain window
// pointer.
TSystatWindow* OpenSystat(toolkit::TDesktop& desktop, toolkit::TWindow*& window);

// The idle step: updates the window when it exists (a window of another
// kind is left alone).
void UpdateSystat(toolkit::TWindow* window);

}  // namespace session
