/*
 * Builds the menu screen around a scanned catalogue of .BAT files and turns menu commands and keys
 * into work on it. The TMenuApp constructor sets up bars, information lines, indicators and the
 * list window; after that HandleEvent takes each event through HandleCommand, the quick-select,
 * search and mail keys and the base class, in that order. Which commands are enabled follows from
 * the desktop's current window and the busy flag, and is worked out again after each event. Idle
 * polls the status and mail windows and lengthens its pauses until input or mail resets
 * idleCounter_. System access goes through TMenuHost, whose production version forwards to the
 * other modules.
 */
#include "shell/MenuApp.h"

#include <algorithm>

#include "calc/CalcDialog.h"
#include "command/CommandHelp.h"
#include "command/CommandText.h"
#include "command/ParameterDialogs.h"
#include "command/ProgramLaunch.h"
#include "files/WorkDirDialog.h"
#include "mdos/Mail.h"
#include "session/MailWindow.h"
#include "session/SystatWindow.h"
#include "mdos/OsState.h"
#include "shell/DosCatalogueSource.h"
#include "shell/ListFile.h"
#include "ui/PleaseWait.h"
#include "shell/TitlePatch.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menus.h"
#include "tools/ToolToggle.h"
#include "ui/DosScreen.h"
#include "ui/MessageBox.h"
#include "ui/Pause.h"
#include "ui/StartupSettings.h"

namespace shell {

using namespace toolkit;

namespace {

TCommandSet Set(std::initializer_list<TCommand> commands) {
  TCommandSet s;
  for (TCommand c : commands) s.Enable(c);
  return s;
}

// Commands that act on the list. SetListGroup switches them around a running command, and
// UpdateCommandGroups sets them again from the current window.
const TCommandSet& ListOnlyGroup() {
  static const TCommandSet s = Set({cmExecute, cmHelpSelected, cmDirectCommand, cmRunProgram});
  return s;
}
const TCommandSet& SystatGroup() {
  static const TCommandSet s = Set({cmSystatMode, cmSystatHelp});
  return s;
}
const TCommandSet& ViewerGroup() {
  static const TCommandSet s = Set({cmSearchText, cmLineNumbers});
  return s;
}

}  // namespace

// ---- pure parts -------------------------------------------------------------

const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = {
      "ZELK2.EXE is a tool to easily invoke the application commands of a",
      "Computer running Multiuser DOS. Most application programs need par-",
      "ticular setup like LIMSIZE and CD and a proper cleanup upon exit.",
      "This is defined by the sysop / superuser in a set of .BAT command",
      "files. The user simply selects one of the .BAT files and invokes it",
      "with [F10]. Some application programs may need additional parameters",
      "to know what to do and how. Parameters may consist of filenames and",
      "passwords and /x switches. They are requested in a dialogue and then",
      "the application program is started. The .BAT file may contain /Help",
      "information, if the sysop included it for convenience.",
      "--",
      "Some globally valid keys:",
      "[Tab] ........... TOGGLE: submenu token/button,  move/resize...",
      "[Esc] ........... CANCEL         [Enter] ........ valid, select.",
      "[Alt][M] or [F3][Enter] .. More: various commands submenu.",
  };
  return lines;
}

// Text that is too long loses its front, so the console id at the end survives. With width 10,
// "ABC" and "1" give room 9, and the four characters land in columns 5 to 8 with column 9 blank. A
// width of 0 or less gives an empty string.
std::string TitleLine(std::string_view title, std::string_view consoleId, int width) {
  std::string text = std::string(title) + std::string(consoleId);
  int room = std::max(width - 1, 0);  // the last column stays blank
  if (static_cast<int>(text.size()) > room) text.erase(0, text.size() - static_cast<std::size_t>(room));
  std::string line(static_cast<std::size_t>(std::max(width, 0)), ' ');
  line.replace(static_cast<std::size_t>(room) - text.size(), text.size(), text);
  return line;
}

// The start value 24 gives 24/16 + 2 = 3 ticks with a mouse and 5 without; the resting value 129
// gives 10 and 12.
unsigned IdlePauseTicks(std::uint16_t counter, bool mousePresent) { return counter / 16u + (mousePresent ? 2u : 4u); }

// Grows by 1 below 32, by 2 below 64, by 3 below 96 and by 4 below 128, then stands still. From 24
// the values run through 32, 64, 97 and 125 and stop at 129, so the pause has an upper limit.
std::uint16_t NextIdleCounter(std::uint16_t counter) {
  if (counter < 128) counter = static_cast<std::uint16_t>(counter + counter / 32 + 1);
  return counter;
}

TTitleView::TTitleView(const TRect& bounds, std::string t) : TView(bounds), text(std::move(t)) {
  options &= static_cast<std::uint16_t>(~ofSelectable);
}

void TTitleView::Draw() {
  std::uint8_t color = GetColor(crMenuNormal);
  TDrawBuffer b;
  // The console id argument is empty because InitMenuBar has already joined it to the text.
  // Aligning at draw time with size.x keeps the title at the right edge after the view has grown.
  b.MoveStr(0, TitleLine(text, "", size.x), color);
  WriteLine(0, 0, size.x, 1, b);
}

// ---- the application ----------------------------------------------------------

TMenuApp::TMenuApp(TDisplayDriver& driver, TMenuHost& host)
    : TApplication(driver), host_(host), catalogue_(host.DupMode()) {
  // InitMenuBar reads host_ and stores titleView, so the views can be built only once the members
  // are initialised, not from the base constructor.
  InitViews();
  if (menuBar) menuBar->DrawView();

  // The information lines, behind every window.
  std::string path = InfoLineText(" PATH=", host_.Env("PATH"));
  // One column more than the text, but no wider than the screen: 30 characters take 31 columns,
  // and 100 characters on an 80-column screen take 80.
  int lineWidth = std::min<int>(static_cast<int>(path.size()) + 1, size.x);
  pathLine = desktop->Add(std::make_unique<TStaticText>(TRect(0, 0, lineWidth, 1), path));
  std::string append = host_.AppendPath();
  // The second row is used only when there is an append path. Otherwise appendLine stays null,
  // which the list window's placement below relies on.
  if (!append.empty()) {
    std::string text = InfoLineText(" APPEND=", append);
    lineWidth = std::min<int>(static_cast<int>(text.size()) + 1, size.x);
    appendLine = desktop->Add(std::make_unique<TStaticText>(TRect(0, 1, lineWidth, 2), text));
  }

  ui::TPleaseWaitWindow* wait = ui::ShowPleaseWait("ZELK");
  // A false result is reported but does not stop the start; the menu goes on with the entries the
  // catalogue holds. The pause that follows keeps the wait window readable even when the scan ends
  // at once.
  bool complete = ScanCommandDirs(host_.CatalogueSource(), dirs_, catalogue_);
  ui::Pause(30);
  ui::ClosePleaseWait(wait);
  ui::Pause(10);
  if (!complete) ui::MessageBox("Too many files.", ui::mfSorry | ui::mfOKButton);

  int row = size.y - 1;
  // The lambdas copy this pointer, not a reference to the local variable, because the views call
  // them long after the constructor has returned. The host must therefore outlive the application.
  TMenuHost* h = &host_;
  statusView = Add(std::make_unique<session::TKeyStateView>(
      TRect(session::kKeyStateColumn, row, session::kKeyStateColumn + 13, row + 1),
      [h] { return h->KeyboardFlags(); }, [h] { return h->ConsoleState(); }));
  clockView = Add(std::make_unique<session::TClockView>(
      TRect(session::kClockColumn, row, session::kClockColumn + 10, row + 1), [h] { return h->Now(); },
      [h] { return h->MailIndicator(); }));
  // Both stay on the last row when the screen changes its height.
  statusView->growMode = gfGrowLoY | gfGrowHiY;
  clockView->growMode = gfGrowLoY | gfGrowHiY;

  TCommandListParts parts;
  // The bounds depend on whether the APPEND row is taken. The window goes to the desktop, while
  // parts hands back plain pointers to its inner views, which this class uses but does not own.
  auto window = MakeCommandListWindow(CommandListBounds(size, appendLine != nullptr), catalogue_, dirs_,
                                      host_.DupMode(), host_.UserNo(), host_.GroupNo(), parts);
  listWindow = desktop->Add(std::move(window));
  listBox = parts.listBox;
  pathView = parts.pathView;

  // This command belongs to none of the three groups, so UpdateCommandGroups leaves it alone and
  // its starting state has to be set here.
  DisableCommand(cmCloseTypeWindow);
  DisableCommands(ViewerGroup());
  busy = false;
  UpdateCommandGroups();
}

TMenuApp::~TMenuApp() = default;

// Builds the two submenus first, since each is moved into the bar. As a side effect it also adds
// the title view, which shares the top row with the bar.
std::unique_ptr<TMenuBar> TMenuApp::InitMenuBar(const TRect& r) {
  auto more = std::make_unique<TMenu>();
  more->Item("~Z~ELK2 usage", "[F1]", kbF1, cmHelp)
      .Separator()
      .Item("~/~Help sel. .BAT", "[Alt][F1]", kbAltF1, cmHelpSelected)
      .Item("~E~xec selected .BAT", "^[Enter]+[F10]", kbF10, cmExecute)
      .Item("exec Tm~p~ C>", "[F9]", kbF9, cmDirectCommand)
      .Item("exec .CM~D~ .COM .EXE", "^[F9]", kbCtrlF9, cmRunProgram)
      .Separator()
      .Item("search Text    (^[L])", "^[F7]", kbCtrlF7, cmSearchText)
      .Item("line # on/off", "[Alt][F7]", kbAltF7, cmLineNumbers)
      .Item("close type-~W~indow  ", "[Shft][F7]", kbShiftF7, cmCloseTypeWindow)
      .Separator()
      .Item("~C~D CHDIR", "[Shft][F3]", kbShiftF3, cmChangeDir)
      .Item("generate ~@~Filelist", "^[F3]", kbCtrlF3, cmFileList);
  auto window = std::make_unique<TMenu>();
  window->Item("~Z~oom Window", "[Alt][F5]", kbAltF5, cmZoom)
      .Item("~M~ove\x18\x19/Resize\x12 [\x1ATab]", "^[F5]", kbCtrlF5, cmResize)
      .Item("~N~ext Window", "[F6]", kbF6, cmNext)
      .Separator()
      .Item("Mailb~o~x chat", "^[F4]", kbCtrlF4, cmMailChat)
      .Item("Mailbox of~f~", "[Alt][F4]", kbAltF4, cmMailOff)
      .Separator()
      .Item("~S~how CRT screen \xDB\xDB\xDB", "[F5]", kbF5, cmShowScreen)
      .Item("C~a~lendar      on/off", "", kbNoKey, cmCalendar)
      .Item("PC C~h~ar table on/off", "", kbNoKey, cmCharTable);
  auto bar = std::make_unique<TMenu>();
  bar->SubMenu("~M~ore", std::move(more)).SubMenu("~W~indow", std::move(window));

  // The title beside the bar, not selectable.
  titleView = Add(std::make_unique<TTitleView>(TRect(18, r.a.y, r.b.x, r.a.y + 1),
                                               TitleText() + host_.ConsoleId()));
  titleView->growMode = gfGrowHiX;
  // The bar takes columns 0 to 17 and the title starts at column 18, so the two numbers have to
  // change together.
  return std::make_unique<TMenuBar>(TRect(0, r.a.y, 18, r.a.y + 1), std::move(bar));
}

// Items without text are there for their key alone. They give some commands a second key, such as
// Ctrl+Enter for cmExecute beside F10 in the menu.
std::unique_ptr<TStatusLine> TMenuApp::InitStatusLine(const TRect& r) {
  TStatusDef def;
  def.items = {
      {"~Alt: Z~elk~F2~", kbAltZ, cmCommandList},
      {"~S~ystat~F4~", kbAltS, cmSystat},
      {"~T~ype~F7~", kbAltT, cmTypeFile},
      {"~C~alc~F8~", kbAltC, cmCalculator},
      {"E~X~IT", kbAltX, cmQuit},
      {"", kbAltH, cmHelpSelected},
      {"", kbF2, cmCommandList},
      {"", kbF3, cmMenu},
      {"", kbF4, cmSystat},
      {"", kbF7, cmTypeFile},
      {"", kbF8, cmCalculator},
      {"", kbCtrlEnter, cmExecute},
      {"", kbAltF4, cmMailOff},
  };
  return std::make_unique<TStatusLine>(TRect(r.a.x, r.b.y - 1, r.b.x, r.b.y), std::vector<TStatusDef>{def});
}

// A direct switch for the command being handled. HandleEvent ends with UpdateCommandGroups, which
// decides the same group afresh, so a value set here does not outlast that call.
void TMenuApp::SetListGroup(bool enable) {
  if (enable) {
    EnableCommands(ListOnlyGroup());
  } else {
    DisableCommands(ListOnlyGroup());
  }
}

// Stores the focused entry for RunCommandFile and the help command. The focus is clamped to the
// catalogue: 7 with five entries becomes 4. An empty catalogue leaves the earlier selection as it
// was.
void TMenuApp::CopySelection() {
  if (!listBox || catalogue_.Count() == 0) return;
  int i = std::clamp(listBox->focused, 0, catalogue_.Count() - 1);
  selectedName = catalogue_.At(i).name.view();
  selectedIndex = static_cast<std::uint16_t>(i);
}

// Selects the window first and then the list box inside it, so that keys reach the list whichever
// control of the window was selected before.
void TMenuApp::SelectCommandList() {
  if (!listWindow) return;
  listWindow->Select();
  if (listBox) listBox->Select();
}

// Needs a catalogue that is not empty, because CopySelection would otherwise leave selectedIndex
// pointing at no entry; HandleCommand checks this before the call.
void TMenuApp::RunCommandFile() {
  CopySelection();
  SetListGroup(false);
  const TCommandItem& item = catalogue_.At(selectedIndex);
  command::TCommandFileChoice choice;
  choice.selectedName = selectedName;
  choice.excluded = item.excluded;
  // dirIndex is a position in dirs_, which the same scan filled together with the catalogue, so
  // neither may be replaced without the other.
  choice.commandDir = dirs_[item.dirIndex];
  command::ExecuteCommandFile(choice, host_.ExecuteServices());
  SetListGroup(true);
  // Reached when ExecuteCommandFile comes back to the menu: the list commands are on again, and
  // the list becomes the selected view.
  busy = false;
  SelectCommandList();
}

void TMenuApp::ShowUsage() {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 74, 20), "ZELK2 menu usage");
  const auto& lines = UsageLines();
  // The 15 strings fill rows 1 to 15. The button and the right-hand texts begin on row 17, so
  // there is space for one more line before they overlap.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    d->Add(std::make_unique<TStaticText>(TRect(2, 1 + i, 70, 2 + i), lines[static_cast<std::size_t>(i)]));
  }
  d->Add(std::make_unique<TStaticText>(TRect(34, 17, 72, 18), "ZELK2 for Linux on the mdos machine"));
  d->Add(std::make_unique<TStaticText>(TRect(34, 18, 72, 19), "Report faults to your system operator"));
  d->Add(std::make_unique<TButton>(TRect(12, 17, 28, 19), "O~K~", cmOK, bfDefault));
  d->SelectNext(false);
  ExecuteDialog(std::move(d));
}

// Keys are drained first, so that one still queued from before the command does not end the look
// at once.
void TMenuApp::ShowDosScreen() {
  DrainKeys();
  ui::Pause(2);
  ui::RestoreDosScreen();
  // Any key ends the look, and none shows on the DOS screen.
  Driver().HoldKeyboard();
  ui::Pause(30);
  // Drops what was typed during the pause; a key after this point ends the look. The loop below
  // also stops when input has ended, as it would otherwise wait for a key that cannot come.
  DrainKeys();
  while (!Driver().InputPending() && !InputEnded()) ui::Pause(20);
  // Swallows the key that ended the look, which would otherwise act on the menu as a command.
  DrainKeys();
  ui::ResumeToolkitScreen();
  DrawView();
}

// Returns true and clears the event for each command listed here, even when its conditions are not
// met and nothing runs. Others, such as cmQuit or cmZoom, stay untouched for the base class.
// HandleEvent ignores the result and relies on the cleared event.
bool TMenuApp::HandleCommand(TEvent& e) {
  switch (e.message.command) {
    case cmExecute:
      if (CommandEnabled(cmExecute) && catalogue_.Count() > 0) RunCommandFile();
      break;
    case cmHelp:
      SetListGroup(false);
      ShowUsage();
      SetListGroup(true);
      SelectCommandList();
      break;
    case cmHelpSelected:
      // The command can also come from the event queue, where HandleEvent puts it for a
      // quick-select key, so its state is tested again here. The count test protects the At call
      // below from an empty catalogue.
      if (CommandEnabled(cmHelpSelected) && catalogue_.Count() > 0) {
        CopySelection();
        SetListGroup(false);
        const TCommandItem& item = catalogue_.At(selectedIndex);
        host_.ShowCommandHelp(item.name, dirs_[item.dirIndex], item.security);
        SetListGroup(true);
        SelectCommandList();
      }
      break;
    case cmCommandList:
      SelectCommandList();
      SetListGroup(true);
      break;
    case cmCalculator:
      // The group is not switched back on in this case; UpdateCommandGroups does so once the list
      // is the current window again. Systat and the text viewer work the same way.
      SetListGroup(false);
      calc::OpenCalculator(*desktop, calcWindow);
      break;
    case cmShowScreen:
      busy = true;
      SetListGroup(false);
      ShowDosScreen();
      busy = false;
      break;
    case cmNext:
      desktop->SelectNext(false);
      break;
    case cmCalendar:
      tools::ToggleCalendar(*desktop, calendarWindow);
      break;
    case cmCharTable:
      tools::ToggleCharTable(*desktop, charTableWindow);
      break;
    case cmChangeDir:
      // busy keeps UpdateCommandGroups from enabling the list commands if it runs while the dialog
      // is open, even though the list may still be the current window.
      busy = true;
      SetListGroup(false);
      host_.WorkDirDialog();
      SetListGroup(true);
      busy = false;
      break;
    case cmDirectCommand:
    case cmRunProgram:
      // Tests the command that actually arrived, as both share this case, and the inner test then
      // picks the host call.
      if (CommandEnabled(e.message.command)) {
        busy = true;
        SetListGroup(false);
        if (e.message.command == cmDirectCommand) {
          host_.DirectCommand();
        } else {
          host_.RunProgram();
        }
        busy = false;
        SetListGroup(true);
      }
      break;
    case cmSystat:
      SetListGroup(false);
      host_.OpenSystat(*desktop, systatWindow);
      break;
    case cmTypeFile:
      SetListGroup(false);
      host_.ShowTextFile(*desktop, viewer, PatchedViewerMask());
      // Keys still queued when the call returns are dropped, so they do not act on the window that
      // is current by then.
      DrainKeys();
      break;
    case cmCloseTypeWindow:
      host_.CloseTextViewer(*desktop, viewer);
      break;
    case cmSearchText:
      if (CommandEnabled(cmSearchText)) host_.SearchText(*desktop, viewer);
      break;
    case cmLineNumbers:
      // Asks for an open viewer and not for the enabled state, unlike the search above, because
      // the call needs a window to work on.
      if (viewer.window) host_.ToggleLineNumbers(*desktop, viewer);
      break;
    case cmMailChat:
      busy = true;
      SetListGroup(false);
      host_.StartMailChat(*desktop, receivedMailWindow, mailChatWindow);
      busy = false;
      break;
    case cmMailOff:
      host_.StopMailChat(*desktop, receivedMailWindow, mailChatWindow);
      // With the chat stopped, the list is selected explicitly so that the user is back at the
      // menu's main window.
      SelectCommandList();
      SetListGroup(true);
      break;
    case cmFileList:
      busy = true;
      SetListGroup(false);
      host_.MakeListFile();
      busy = false;
      SetListGroup(true);
      break;
    default:
      return false;
  }
  ClearEvent(e);
  return true;
}

// Each step may clear the event, which is why the later ones test e.what again. What is left at
// the end goes to the base class.
void TMenuApp::HandleEvent(TEvent& e) {
  if (e.what == evCommand) HandleCommand(e);
  // Quick select works only while the list window is current and its commands are enabled. A low
  // byte of zero means a key without a character, such as a function key, which must pass on to
  // the menu and status line.
  if (e.what == evKeyDown && listWindow && listBox && desktop->Current() == listWindow &&
      CommandEnabled(cmExecute) && catalogue_.Count() > 0 && (e.keyDown.keyCode & 0xFF) != 0) {
    TQuickSelect q = QuickSelect(catalogue_, listBox->focused, e.keyDown.CharCode());
    switch (q.action) {
      case TQuickSelect::Focus:
        listBox->FocusItemNum(q.index);
        listBox->Select();
        // Cleared so that the list box does not handle the same key a second time after the focus
        // has moved.
        ClearEvent(e);
        break;
      case TQuickSelect::Consume:
        ClearEvent(e);
        break;
      case TQuickSelect::Help: {
        ClearEvent(e);
        TEvent help;
        help.what = evCommand;
        help.message.command = cmHelpSelected;
        // Help is queued, not called from here, so this key event is finished first and the
        // request then passes the same checks as one from the menu.
        PutEvent(help);
        break;
      }
      case TQuickSelect::Pass:
        break;
    }
  }
  if (e.what == evKeyDown && CommandEnabled(cmSearchText)) host_.ContinueSearch(*desktop, viewer, e);
  // Contains comes before MailSendWindowActive, so that a window no longer on the desktop is not
  // looked into.
  if (e.what == evKeyDown && mailChatWindow && desktop->Contains(mailChatWindow) &&
      session::MailSendWindowActive(mailChatWindow)) {
    host_.MailKeystroke(e, mailChatWindow);
    // Typing in the chat keeps the pauses short, so answers are polled for quickly.
    idleCounter_ = kIdleCounterStart;
  }
  TApplication::HandleEvent(e);
  // Comes last because the base class may have changed the current window while handling the
  // event.
  UpdateCommandGroups();
}

void TMenuApp::UpdateCommandGroups() {
  TView* current = desktop ? desktop->Current() : nullptr;
  // Each group is set both ways on every call, so no earlier state lingers. The test of current
  // for null matters: with no current window and no Systat window, two null pointers would compare
  // equal and enable the Systat group.
  auto set = [](const TCommandSet& s, bool on) {
    if (on) {
      EnableCommands(s);
    } else {
      DisableCommands(s);
    }
  };
  set(SystatGroup(), current && current == systatWindow);
  set(ListOnlyGroup(), current && current == listWindow && !busy);
  set(ViewerGroup(), current && current == viewer.window);
}

void TMenuApp::Idle() {
  TApplication::Idle();
  if (systatWindow) host_.UpdateSystat(systatWindow);
  // A message taken resets the counter, since more may follow soon; the pause chosen below is then
  // already the short one.
  if (receivedMailWindow && host_.PollMail(receivedMailWindow)) idleCounter_ = kIdleCounterStart;
  if (clockView) clockView->Update();
  if (statusView) statusView->Update();
  // The pause uses the counter before it is advanced, so the first idle call after input waits 3
  // ticks with a mouse, and an undisturbed menu reaches 10.
  WakeAfter(IdlePauseTicks(idleCounter_, host_.MousePresent()));
  idleCounter_ = NextIdleCounter(idleCounter_);
}

// Any input brings back the short pauses, whatever the event turns out to do.
void TMenuApp::InputArrived(const TEvent&) { idleCounter_ = kIdleCounterStart; }

// ---- the program's host ------------------------------------------------------

namespace {

// Holds no state but the catalogue source and the execute services. Both are handed out by
// reference, so they are valid only as long as this object.
class TDosMenuHost : public TMenuHost {
 public:
  TCatalogueSource& CatalogueSource() override { return source_; }
  std::string Env(std::string_view name) override { return command::DosEnv(name); }
  std::string AppendPath() override { return mdos::Os().AppendPath.str(); }
  bool DupMode() override { return ui::Startup().dupMode; }
  std::string ConsoleId() override { return ui::Startup().consoleId.str(); }
  std::uint8_t UserNo() override { return mdos::Os().UserNo; }
  std::uint8_t GroupNo() override { return mdos::Os().GroupNo; }
  session::TWallTime Now() override { return session::LocalWallTime(); }
  std::string MailIndicator() override { return mdos::MailIndicator(); }
  std::uint8_t KeyboardFlags() override { return session::BiosKeyboardFlags(); }
  std::uint16_t ConsoleState() override { return session::OwnConsoleState(); }
  // With this host the idle pause is therefore always built on the base of 2 ticks, not 4.
  bool MousePresent() override { return true; }
  command::TExecuteServices& ExecuteServices() override { return execute_; }
  void ShowCommandHelp(std::string_view name, std::string_view dir, const mdos::TSecurityRecord& security) override {
    command::ShowCommandHelp(name, dir, security);
  }
  void WorkDirDialog() override { files::RunWorkDirDialog(); }
  void DirectCommand() override { command::DirectCommand(); }
  void RunProgram() override { command::RunProgram(); }
  // The namespace is needed: without it the name would find this member and call itself without
  // end. The same holds for the other forwards of equal name.
  void MakeListFile() override { shell::MakeListFile(); }
  void OpenSystat(TDesktop& desktop, TWindow*& window) override { session::OpenSystat(desktop, window); }
  void UpdateSystat(TWindow* window) override { session::UpdateSystat(window); }
  void ShowTextFile(TDesktop& desktop, tools::TViewerState& v, std::string_view mask) override {
    tools::ShowTextFile(desktop, v, mask);
  }
  void CloseTextViewer(TDesktop& desktop, tools::TViewerState& v) override { tools::CloseTextViewer(desktop, v); }
  void SearchText(TDesktop& desktop, tools::TViewerState& v) override { tools::SearchTextDialog(desktop, v); }
  void ToggleLineNumbers(TDesktop& desktop, tools::TViewerState& v) override { tools::ToggleLineNumbers(desktop, v); }
  bool ContinueSearch(TDesktop& desktop, tools::TViewerState& v, TEvent& event) override {
    return tools::ContinueSearch(desktop, v, event);
  }
  void StartMailChat(TDesktop& desktop, TWindow*& received, TWindow*& send) override {
    session::StartMailChat(desktop, received, send);
  }
  void StopMailChat(TDesktop& desktop, TWindow*& received, TWindow*& send) override {
    session::StopMailChat(desktop, received, send);
  }
  bool MailKeystroke(TEvent& event, TWindow* send) override { return session::MailKeystroke(event, send); }
  bool PollMail(TWindow* received) override { return session::IdlePollMail(received); }

 private:
  TDosCatalogueSource source_;
  command::TDosExecuteServices execute_;
};

}  // namespace

std::unique_ptr<TMenuHost> MakeDosMenuHost() { return std::make_unique<TDosMenuHost>(); }

void RunMenuApp(TDisplayDriver& driver) {
  // Declared before the application so that it is destroyed after it; app keeps a reference, and
  // the indicator views keep a pointer.
  auto host = MakeDosMenuHost();
  TMenuApp app(driver, *host);
  app.Run();
}

}  // namespace shell
