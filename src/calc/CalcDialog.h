#pragma once
// The desktop calculator: a modeless dialog with a formula line, a result
// line, the "=" button, help, the two angle-unit buttons and two buttons
// that hand over to the shell; and its help window.

#include <memory>

#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Program.h"

namespace calc {

// Commands of the calculator's buttons. cmSystat and cmCommandList are the
// shell's commands; the dialog leaves them to the shell.
enum : toolkit::TCommand {
  cmSystat = 202,
  cmCommandList = 203,
  cmCalculator = 204,
  cmCalcHelp = 217,
  cmCalcRadians = 218,
  cmCalcDegrees = 219,
};

// History list of the formula line.
inline constexpr std::uint8_t kCalcHistoryId = 100;

class TCalcDialog : public toolkit::TDialog {
 public:
  // Stands near the bottom of a desktop of the given extent.
  TCalcDialog(const toolkit::TRect& desktopExtent, TCalcSettings& settings, TCalcHost& host);

  void HandleEvent(toolkit::TEvent& event) override;
  // Gives the formula line the focus.
  void FocusExpression();

  toolkit::TInputLine* expression = nullptr;
  toolkit::TInputLine* result = nullptr;

 private:
  // "=": evaluates the formula line; false when it held only blanks.
  bool Evaluate();
  void SetRadians(bool radians);

  TCalcSettings& settings_;
  TCalcHost& host_;
};

// The help window (a dialog, not yet run).
std::unique_ptr<toolkit::TDialog> MakeCalcHelpDialog();
// Runs the help window modally on the application's desktop.
void ShowCalcHelp();

// What the shell calls on cmCalculator: creates the calculator on the first
// call (with the process-wide settings and host) and inserts it into the
// desktop, then selects it and focuses its formula line. `window` is the
// shell's pointer to the calculator, nullptr until the first call; it stays
// nullptr when the window could not be made (low memory). Returns window.
// Unless the machine host's beforeExit is set already, it is set to leave the
// toolkit's screen before a recursive macro ends the program.
TCalcDialog* OpenCalculator(toolkit::TDesktop& desktop, TCalcDialog*& window);
// The same with the settings and host given (tests).
TCalcDialog* OpenCalculator(toolkit::TDesktop& desktop, TCalcDialog*& window, TCalcSettings& settings,
                            TCalcHost& host);

}  // namespace calc
