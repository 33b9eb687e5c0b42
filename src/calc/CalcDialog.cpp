/*
 * Builds the calculator window and its help window and connects them to the formula evaluation. A
 * cmOK command makes HandleEvent call Evaluate, which reads both input lines as one data record,
 * evaluates the trimmed formula and writes the record back. The angle buttons change the settings
 * object the caller passed in, so the next evaluation uses the new unit. OpenCalculator creates
 * the window once and afterwards brings the same one forward.
 */
#include "calc/CalcDialog.h"

#include <string>

#include "calc/ResultFile.h"

namespace calc {

using namespace toolkit;

namespace {

// Removes characters with codes up to 32 from both ends.
std::string TrimControls(std::string_view s) {
  std::size_t from = 0, to = s.size();
  while (from < to && static_cast<unsigned char>(s[from]) <= 32) ++from;
  while (to > from && static_cast<unsigned char>(s[to - 1]) <= 32) --to;
  return std::string(s.substr(from, to - from));
}

}  // namespace

// The window is 74 columns by 9 rows and ends two rows above the desktop's lower edge. The
// settings and host are held by reference and must outlive the dialog.
TCalcDialog::TCalcDialog(const TRect& desktop, TCalcSettings& settings, TCalcHost& host)
    : TDialog(TRect(3, desktop.b.y - 11, 77, desktop.b.y - 2), "Desktop Calculator"),
      settings_(settings),
      host_(host) {
  flags = wfMove;  // no close icon, no resize, no zoom
  Add(std::make_unique<TButton>(TRect(2, 6, 17, 8), "=", cmOK, bfDefault));
  Add(std::make_unique<TButton>(TRect(20, 6, 30, 8), "~H~elp", cmCalcHelp, bfNormal));
  Add(std::make_unique<TButton>(TRect(32, 6, 38, 8), "\x1A\xF8", cmCalcDegrees, bfNormal));  // arrow, degree
  Add(std::make_unique<TButton>(TRect(38, 6, 44, 8), "\x1A\xE3", cmCalcRadians, bfNormal));  // arrow, pi
  Add(std::make_unique<TButton>(TRect(47, 6, 57, 8), "~Z~ELK", cmCommandList, bfNormal));
  Add(std::make_unique<TButton>(TRect(59, 6, 69, 8), "~S~ystat", cmSystat, bfNormal));
  Add(std::make_unique<TLabel>(TRect(3, 1, 25, 2), "Formula expression:", nullptr));
  Add(std::make_unique<TLabel>(TRect(3, 3, 21, 4), "Result:", nullptr));
  // Evaluate takes the expression as entry 0 and the result as entry 1 of the data record, so
  // these two lines must keep their order.
  expression = Add(std::make_unique<TInputLine>(TRect(3, 2, 68, 3), 127));
  Add(std::make_unique<THistory>(TRect(68, 2, 71, 3), expression, kCalcHistoryId));
  result = Add(std::make_unique<TInputLine>(TRect(3, 4, 68, 5), 127));
  // Clears one option bit and leaves the others, so that the focus cannot move to the result line.
  result->options &= static_cast<std::uint16_t>(~ofSelectable);
  FocusExpression();
  // Sets the unit already in force once more, for the sake of disabling that unit's command and
  // enabling the other.
  SetRadians(settings_.Radians());
}

void TCalcDialog::FocusExpression() { expression->Select(); }

bool TCalcDialog::Evaluate() {
  TDataRecord data = GetDataRecord();  // expression, result
  if (data.size() < 2) data.resize(2);
  const std::string line = TrimControls(data[0].text);
  // Returns before the record is written, so an earlier result stays on display.
  if (line.empty()) return false;
  data[0].text = line;
  data[1].text = EvaluateLine(line, settings_, host_).str();
  SetDataRecord(data);
  return true;
}

void TCalcDialog::SetRadians(bool radians) {
  // The result line is not recomputed; it keeps its text until the next evaluation.
  settings_.AngleFactor = radians ? 1 : settings_.DegToRad;
  if (radians) {
    EnableCommand(cmCalcDegrees);
    DisableCommand(cmCalcRadians);
  } else {
    EnableCommand(cmCalcRadians);
    DisableCommand(cmCalcDegrees);
  }
}

void TCalcDialog::HandleEvent(TEvent& event) {
  // Esc does nothing here: the calculator stays until the program ends.
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
    ClearEvent(event);
    return;
  }
  // The base class goes first; the switch below sees what is still a command or broadcast
  // afterwards.
  TDialog::HandleEvent(event);
  if (event.what != evCommand && event.what != evBroadcast) return;
  switch (event.message.command) {
    case cmOK:
      if (Evaluate()) ClearEvent(event);
      FocusExpression();
      break;
    case cmCalcHelp:
      // Cleared and refocused first, because ShowCalcHelp runs a modal window and comes back when
      // that is closed.
      ClearEvent(event);
      FocusExpression();
      ShowCalcHelp();
      break;
    case cmCalcRadians:
    case cmCalcDegrees:
      SetRadians(event.message.command == cmCalcRadians);
      ClearEvent(event);
      FocusExpression();
      break;
    default:
      break;
  }
}

std::unique_ptr<TDialog> MakeCalcHelpDialog() {
  auto d = std::make_unique<TDialog>(TRect(21, 0, 79, 17), "Help Calculator");
  struct TLine {
    int row;
    int column;
    const char* text;
  };
  // Rows 7 to 9 start at column 18 to leave space for the button at the left. The angle text is
  // split after \xF8, because a hex escape would take the digits 36 into itself.
  static constexpr TLine kLines[] = {
      {1, 2, "Enter a formula expression, then press [Enter]."},
      {2, 2, "Operators:"},
      {3, 2, " + - * / ^ % ( ) MOD RMOD AND OR PHI DIAG PAR QAR"},
      {4, 2, "Functions (1 parameter):"},
      {5, 2, " ROUND RNDG FRAC INT    ABS SIGN PLUS    SQR SQRT"},
      {6, 2, " SIN SINH ASIN    COS COSH ACOS    TAN TANH ATAN"},
      {7, 18, "   LN EXP     LOG GOL     ARC DEG"},
      {8, 18, "Numbers, Constants:   PI  R2 R3"},
      {9, 18,
       "Angle number: 42\xF8"
       "36'45\" == 42.6125\xF8"},
      {10, 2, "    $=last result from file CALC.$$$"},
      {11, 2, "C>SET CALC=PI to use ARC values \x1A\xE3 at trigonometrics."},
      {12, 2, "Mult. expr.: 20*LOG(125/6); 20*LOG(1.5E3/2); ..."},
      {13, 2, "-> POLAR: POL a b    eg. POL 3 4"},
      {14, 2, "-> RECT:  REC v \xE0    eg. REC 5 53.13"},  // alpha
      {15, 2, "    >>>---> More: invoke C>CALC /H      with CALC.EXE"},
  };
  for (const TLine& l : kLines)
    d->Add(std::make_unique<TStaticText>(TRect(l.column, l.row, 56, l.row + 1), l.text));
  d->Add(std::make_unique<TButton>(TRect(1, 8, 15, 10), "O~K~", cmOK, bfDefault));
  return d;
}

void ShowCalcHelp() {
  if (TProgram::application != nullptr) TProgram::application->ExecuteDialog(MakeCalcHelpDialog());
}

TCalcDialog* OpenCalculator(TDesktop& desktop, TCalcDialog*& window, TCalcSettings& settings,
                            TCalcHost& host) {
  // Once the window exists, the settings and host passed in are ignored.
  if (window == nullptr) {
    auto dialog = std::make_unique<TCalcDialog>(desktop.GetExtent(), settings, host);
    // Taken before the move: ownership passes through ValidView to the desktop, and the typed
    // pointer is still needed for window.
    TCalcDialog* raw = dialog.get();
    std::unique_ptr<TView> valid = TProgram::application != nullptr
                                       ? TProgram::application->ValidView(std::move(dialog))
                                       : std::unique_ptr<TView>(std::move(dialog));
    // window is still nullptr here, so the next call tries again.
    if (!valid) return nullptr;
    desktop.Insert(std::move(valid));
    window = raw;
  }
  window->Select();
  window->FocusExpression();
  return window;
}

TCalcDialog* OpenCalculator(TDesktop& desktop, TCalcDialog*& window) {
  // A macro that names itself ends the program with a message on standard
  // output: leave the toolkit's screen first, so that the message stays
  // readable on the terminal.
  TMachineCalcHost& machineHost = MachineCalcHost();
  if (&CalcHost() == &machineHost && !machineHost.beforeExit) {
    // Looks up the application when the program ends, not now, so it also works after the
    // application is gone.
    machineHost.beforeExit = [] {
      if (TProgram::application != nullptr) TProgram::application->Driver().Suspend();
    };
  }
  return OpenCalculator(desktop, window, CalcSettings(), CalcHost());
}

}  // namespace calc
