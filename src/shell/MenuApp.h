#pragma once
// The application object: menu bar with title, status line with the two
// indicators, the information lines, the command list window, the tool
// windows, the command dispatcher with its command groups, and the idle
// throttle that keeps an unattended menu almost free of processor time.

#include <cstdint>
#include <memory>
#include <string>

#include "command/ExecuteCommandFile.h"
#include "session/IndicatorViews.h"
#include "shell/Catalogue.h"
#include "shell/CommandList.h"
#include "shell/Commands.h"
#include "toolkit/Controls.h"
#include "toolkit/Program.h"
#include "tools/ViewerCommands.h"

namespace calc {
class TCalcDialog;
}
namespace tools {
class TCalendarPanel;
class TCharTableWindow;
}

namespace shell {

// Everything the application reads from the system, so that a screen test
// can give its own.
class TMenuHost {
 public:
  virtual ~TMenuHost() = default;
  virtual TCatalogueSource& CatalogueSource() = 0;
  virtual std::string Env(std::string_view name) = 0;
  virtual std::string AppendPath() = 0;
  virtual bool DupMode() = 0;
  virtual std::string ConsoleId() = 0;
  virtual std::uint8_t UserNo() = 0;
  virtual std::uint8_t GroupNo() = 0;
  virtual session::TWallTime Now() = 0;
  virtual std::string MailIndicator() = 0;
  virtual std::uint8_t KeyboardFlags() = 0;
  virtual std::uint16_t ConsoleState() = 0;
  virtual bool MousePresent() = 0;
  virtual command::TExecuteServices& ExecuteServices() = 0;
  // The help window of a catalogue entry; returns when it is closed.
  virtual void ShowCommandHelp(std::string_view name, std::string_view dir, const mdos::TSecurityRecord& security) = 0;
  // The work-directory dialog, run modally.
  virtual void WorkDirDialog() = 0;
  // A direct command line (F9) and a program file launch (Ctrl+F9); they
  // return only when nothing was started.
  virtual void DirectCommand() = 0;
  virtual void RunProgram() = 0;
  // The @-list file command, run modally; returns when the user is done.
  virtual void MakeListFile() {}

  // The status window: created on first use or brought to the front, and
  // its idle update.
  virtual void OpenSystat(toolkit::TDesktop& desktop, toolkit::TWindow*& window) = 0;
  virtual void UpdateSystat(toolkit::TWindow* window) = 0;
  // The text viewer's commands.
  virtual void ShowTextFile(toolkit::TDesktop& desktop, tools::TViewerState& viewer, std::string_view mask) = 0;
  virtual void CloseTextViewer(toolkit::TDesktop& desktop, tools::TViewerState& viewer) = 0;
  virtual void SearchText(toolkit::TDesktop& desktop, tools::TViewerState& viewer) = 0;
  virtual void ToggleLineNumbers(toolkit::TDesktop& desktop, tools::TViewerState& viewer) = 0;
  // Ctrl+L: true (event cleared) when it continued a search.
  virtual bool ContinueSearch(toolkit::TDesktop& desktop, tools::TViewerState& viewer, toolkit::TEvent& event) = 0;
  // The mail chat: its windows, the keys of the send window and the idle
  // poll of the own queue (true when a message was taken).
  virtual void StartMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& received, toolkit::TWindow*& send) = 0;
  virtual void StopMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& received, toolkit::TWindow*& send) = 0;
  virtual bool MailKeystroke(toolkit::TEvent& event, toolkit::TWindow* send) = 0;
  virtual bool PollMail(toolkit::TWindow* received) = 0;
};

// The host of the running program: the machine, the OS layer and the
// start-up settings.
std::unique_ptr<TMenuHost> MakeDosMenuHost();

// The usage window's rows (static texts at column 2, rows 1-15).
const std::vector<std::string>& UsageLines();

// Title text + console id, right-aligned so that its last character stands
// one column before the right edge of a view `width` wide.
std::string TitleLine(std::string_view title, std::string_view consoleId, int width);

class TTitleView : public toolkit::TView {
 public:
  TTitleView(const toolkit::TRect& bounds, std::string text);
  void Draw() override;
  std::string text;
};

inline constexpr std::uint16_t kIdleCounterStart = 24;

// Ticks of one idle pause for the idle counter, and the counter after it.
unsigned IdlePauseTicks(std::uint16_t counter, bool mousePresent);
std::uint16_t NextIdleCounter(std::uint16_t counter);

class TMenuApp : public toolkit::TApplication {
 public:
  TMenuApp(toolkit::TDisplayDriver& driver, TMenuHost& host);
  ~TMenuApp() override;

  std::unique_ptr<toolkit::TMenuBar> InitMenuBar(const toolkit::TRect& r) override;
  std::unique_ptr<toolkit::TStatusLine> InitStatusLine(const toolkit::TRect& r) override;
  void HandleEvent(toolkit::TEvent& event) override;
  void Idle() override;
  void InputArrived(const toolkit::TEvent& event) override;

  // The list-only, Systat and viewer groups from the desktop's current window.
  void UpdateCommandGroups();
  void ShowDosScreen();
  void ShowUsage();

  // ---- state, read by tests ----
  const TCommandCollection& Catalogue() const { return catalogue_; }
  const TCommandDirs& Dirs() const { return dirs_; }
  TCommandListBox* listBox = nullptr;
  toolkit::TDialog* listWindow = nullptr;
  TCommandPathView* pathView = nullptr;
  TTitleView* titleView = nullptr;
  session::TClockView* clockView = nullptr;
  session::TKeyStateView* statusView = nullptr;
  toolkit::TStaticText* pathLine = nullptr;
  toolkit::TStaticText* appendLine = nullptr;
  toolkit::TWindow* systatWindow = nullptr;
  calc::TCalcDialog* calcWindow = nullptr;
  tools::TViewerState viewer;
  tools::TCalendarPanel* calendarWindow = nullptr;
  tools::TCharTableWindow* charTableWindow = nullptr;
  toolkit::TWindow* TextViewerWindow() const { return viewer.window; }
  toolkit::TWindow* receivedMailWindow = nullptr;
  toolkit::TWindow* mailChatWindow = nullptr;
  machine::Str255 selectedName = command::kNoneSelected;
  std::uint16_t selectedIndex = 0;
  bool busy = false;
  std::uint16_t IdleCounter() const { return idleCounter_; }

 private:
  void CopySelection();
  void SelectCommandList();
  void SetListGroup(bool enable);
  bool HandleCommand(toolkit::TEvent& event);
  void RunCommandFile();

  TMenuHost& host_;
  TCommandCollection catalogue_;
  TCommandDirs dirs_;
  std::uint16_t idleCounter_ = kIdleCounterStart;
};

// Creates the application on `driver` and runs it until the user quits.
void RunMenuApp(toolkit::TDisplayDriver& driver);

}  // namespace shell
