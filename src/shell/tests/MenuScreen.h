/*
 * A test fills a TFakeHost, builds a TMenuScreen on it, queues keys and calls on the driver and
 * then calls Run. The application asks the host for its data and reports its actions there, so
 * afterwards the test compares the host's records and the driver's screen text with what it
 * expects. Scripted calls may change host fields in mid-run, because the host's getters read them
 * afresh at each call. The host is held by reference and must outlive the screen.
 */
#pragma once
// A headless menu application over a fake system: command directories and
// files, environment, clock, keyboard flags and a recording start of
// command files.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/MenuApp.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Memory.h"
#include "ui/ToolkitBehaviour.h"

namespace shell::testing {

struct TFakeFile {
  std::string name;
  std::vector<std::string> lines;
};

class TFakeCatalogue : public TCatalogueSource {
 public:
  // The transparent comparator lets GetEnv look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> env;
  // Keys are matched exactly, so a directory must be spelled here just as the search path in env
  // spells it.
  std::map<std::string, std::vector<TFakeFile>> dirs;

  std::string GetEnv(std::string_view name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  machine::PathStr FullPath(std::string_view d) override { return d.empty() ? std::string_view("C:\\CUR") : d; }
  // Only the part before the last backslash counts: "C:\ZELK\*.BAT" searches the entry "C:\ZELK".
  // The mask is ignored, so the directory's files are all returned, in the order listed.
  bool FindFirst(std::string_view pattern, TFoundFile& found) override {
    std::string dir(pattern.substr(0, pattern.rfind('\\')));
    // Indexing creates an empty entry for an unknown directory, so the search then simply finds
    // nothing. Map entries do not move, so the pointer survives later insertions.
    current_ = &dirs[dir];
    pos_ = 0;
    return FindNext(found);
  }
  bool FindNext(TFoundFile& found) override {
    if (!current_ || pos_ >= current_->size()) return false;
    found.name = (*current_)[pos_++].name;
    found.security = {};
    return true;
  }
  // The result tells whether the file exists, not whether it was read to the end: a callback that
  // returns false stops the reading, but the result is still true.
  bool ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) override {
    std::string p(path);
    for (const auto& f : dirs[p.substr(0, p.rfind('\\'))]) {
      if (f.name != p.substr(p.rfind('\\') + 1)) continue;
      for (const auto& l : f.lines)
        if (!line(l)) break;
      return true;
    }
    return false;
  }

 private:
  // There is one search position per catalogue, so a new FindFirst drops the search in progress.
  // Null means no search was begun, and FindNext then fails.
  std::vector<TFakeFile>* current_ = nullptr;
  std::size_t pos_ = 0;
};

class TRecordingExecute : public command::TExecuteServices {
 public:
  std::vector<command::TCommandFileStart> started;
  // Keyed by full path and separate from the catalogue's files; a path not entered here makes
  // ReadLines fail and leaves the caller's lines untouched.
  std::map<std::string, std::vector<std::string>> files;
  std::string GetEnv(std::string_view) override { return {}; }
  machine::PathStr CurrentDir() override { return "C:\\MENU"; }
  bool ChangeDir(std::string_view) override { return true; }
  bool ReadLines(std::string_view path, std::vector<std::string>& lines) override {
    auto it = files.find(std::string(path));
    if (it == files.end()) return false;
    lines = it->second;
    return true;
  }
  bool RunInstructions(const std::vector<std::string>&, std::size_t, command::TCommandFileStart&) override {
    return false;
  }
  bool ParameterLineDialog(machine::LineStr&, std::string_view, std::string_view) override { return false; }
  // Nothing is run; the copy kept here is what tests examine.
  void HandOver(const command::TCommandFileStart& start) override { started.push_back(start); }
};

class TFakeHost : public TMenuHost {
 public:
  TFakeCatalogue catalogue;
  TRecordingExecute execute;
  std::string append;
  bool dup = false;
  std::string console = "1";
  std::uint8_t userNo = 255;
  std::uint8_t groupNo = 255;
  session::TWallTime now{9, 5, 8};
  std::string mail;
  std::uint8_t keys = 0;
  std::uint16_t consoleState = 0;
  bool mouse = true;

  TCatalogueSource& CatalogueSource() override { return catalogue; }
  std::string Env(std::string_view name) override { return catalogue.GetEnv(name); }
  std::string AppendPath() override { return append; }
  bool DupMode() override { return dup; }
  std::string ConsoleId() override { return console; }
  std::uint8_t UserNo() override { return userNo; }
  std::uint8_t GroupNo() override { return groupNo; }
  session::TWallTime Now() override { return now; }
  std::string MailIndicator() override { return mail; }
  std::uint8_t KeyboardFlags() override { return keys; }
  std::uint16_t ConsoleState() override { return consoleState; }
  bool MousePresent() override { return mouse; }
  command::TExecuteServices& ExecuteServices() override { return execute; }
  std::vector<std::string> helpShown;  // "NAME in DIR"
  void ShowCommandHelp(std::string_view name, std::string_view dir, const mdos::TSecurityRecord&) override {
    helpShown.push_back(std::string(name) + " in " + std::string(dir));
  }
  std::vector<std::string> launches;  // "direct" / "program", with the list commands' state
  void DirectCommand() override { launches.push_back(Launch("direct")); }
  void RunProgram() override { launches.push_back(Launch("program")); }
  // Reads the command state at the moment of the call, so the record shows whether the list
  // commands were switched off before the host was called.
  static std::string Launch(std::string what) {
    return what + (toolkit::TView::CommandEnabled(cmExecute) ? " (list on)" : " (list off)");
  }
  // Stand-ins for the tool windows: plain windows, and a record of what the
  // application asked of them.
  std::vector<std::string> calls;
  int systatUpdates = 0;
  int mailPolls = 0;
  bool mailArrives = false;
  void OpenSystat(toolkit::TDesktop& desktop, toolkit::TWindow*& window) override {
    calls.push_back("systat");
    // The desktop owns the window and the caller's pointer only refers to it. A second call finds
    // the pointer set and just selects the existing window.
    if (!window) window = desktop.Add(std::make_unique<toolkit::TWindow>(toolkit::TRect(5, 3, 60, 15), "Systat", 0));
    window->Select();
  }
  void UpdateSystat(toolkit::TWindow*) override { ++systatUpdates; }
  void ShowTextFile(toolkit::TDesktop&, tools::TViewerState&, std::string_view mask) override {
    calls.push_back("type " + std::string(mask));
  }
  void CloseTextViewer(toolkit::TDesktop&, tools::TViewerState&) override { calls.push_back("close viewer"); }
  void SearchText(toolkit::TDesktop&, tools::TViewerState&) override { calls.push_back("search"); }
  void ToggleLineNumbers(toolkit::TDesktop&, tools::TViewerState&) override { calls.push_back("line numbers"); }
  bool ContinueSearch(toolkit::TDesktop&, tools::TViewerState&, toolkit::TEvent&) override { return false; }
  void StartMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& received, toolkit::TWindow*& send) override {
    calls.push_back("mail chat");
    received = desktop.Add(std::make_unique<toolkit::TWindow>(toolkit::TRect(0, 10, 80, 18), "Received Mail", 1));
    send = desktop.Add(std::make_unique<toolkit::TWindow>(toolkit::TRect(0, 18, 80, 23), "Send Mail", 2));
    send->Select();
  }
  void StopMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& received, toolkit::TWindow*& send) override {
    calls.push_back("mail off");
    // Closes one window per call, the send window first, so ending a chat takes two calls. The
    // pointers are cleared because the application tests them to see what is open.
    if (send) {
      desktop.Delete(send);
      send = nullptr;
    } else if (received) {
      desktop.Delete(received);
      received = nullptr;
    }
  }
  std::string mailKeys;
  bool MailKeystroke(toolkit::TEvent& event, toolkit::TWindow*) override {
    mailKeys.push_back(event.keyDown.CharCode());
    // Clearing the event marks the key as used; otherwise the "h" of "hi" would go on to other
    // views.
    event.what = toolkit::evNothing;
    return true;
  }
  bool PollMail(toolkit::TWindow*) override {
    ++mailPolls;
    // An arrival is reported by one poll only, then the flag is down again.
    bool taken = mailArrives;
    mailArrives = false;
    return taken;
  }
  int workDirDialogs = 0;
  // Starts as true so that a test expecting false also fails when the dialog was never called.
  bool executeOnDuringDialog = true;
  void WorkDirDialog() override {
    ++workDirDialogs;
    executeOnDuringDialog = toolkit::TView::CommandEnabled(cmExecute);
  }
};

// The demo-like catalogue most screen tests use.
inline void StandardCatalogue(TFakeHost& host) {
  // PATH is in lower case so that the upper-casing of the shown line can be tested.
  host.catalogue.env = {{"ZELK", "C:\\ZELK;D:\\TOOLS"}, {"PATH", "c:\\osutils;c:\\zelk"}};
  host.catalogue.dirs["C:\\ZELK"] = {
      {"ALPHA.BAT", {"REM First in the list"}}, {"MAIL.BAT", {"REM Mail reader"}},
      {"MAKE.BAT", {"REM Build"}},              {"MOVE.BAT", {"REM Move files"}},
      {"WORD.BAT", {"@ECHO OFF", "REM Text editor"}}, {"ZULU.BAT", {"REM Last one"}},
  };
  // The second WORD.BAT is a duplicate: the catalogue counts 6 items without DUP mode and 7 with
  // it.
  host.catalogue.dirs["D:\\TOOLS"] = {{"WORD.BAT", {"REM second word"}}};
}

struct TMenuScreen {
  // Declared before app, which uses it, so that it is built first and destroyed last.
  toolkit::THeadlessDriver driver;
  std::optional<TMenuApp> app;
  explicit TMenuScreen(TFakeHost& host, int rows = 25) : driver(80, rows) {
    // The simulated memory is global state, so it is reset before the application is built and
    // again in the destructor, to keep tests independent.
    toolkit::SimulateAvailableMemory(std::nullopt);
    ui::InstallToolkitBehaviour();
    app.emplace(driver, host);
    // Lets a test read the start screen without calling Run.
    app->FlushScreen();
  }
  ~TMenuScreen() { toolkit::SimulateAvailableMemory(std::nullopt); }
  void Run() {
    app->Run();
    // Brings changes made since the last screen update to the driver before the test reads it.
    app->FlushScreen();
  }
  std::string Row(int y) const { return driver.Row(y); }
  std::string Text(int x, int y, int w) const { return driver.Text(x, y, w); }
};

}  // namespace shell::testing
