#pragma once
// A headless application for the tool windows' screen tests. It records
// the key events that came back from the views unhandled.

#include <optional>
#include <vector>

#include "toolkit/HeadlessDriver.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace tools::testing {

class TRecordingApp : public toolkit::TApplication {
 public:
  explicit TRecordingApp(toolkit::TDisplayDriver& driver) : TApplication(driver) { InitViews(); }
  void HandleEvent(toolkit::TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.what == toolkit::evKeyDown) unhandledKeys.push_back(event.keyDown.keyCode);
  }
  std::vector<toolkit::TKeyCode> unhandledKeys;
};

struct TToolScreen {
  toolkit::THeadlessDriver driver;
  TRecordingApp app;
  explicit TToolScreen(bool mono = false) : driver(80, 25, mono), app(Reset(driver)) {}
  ~TToolScreen() { toolkit::SimulateAvailableMemory(std::nullopt); }
  static toolkit::THeadlessDriver& Reset(toolkit::THeadlessDriver& d) {
    toolkit::SimulateAvailableMemory(std::nullopt);
    return d;
  }
  // Runs the event loop until the script is done, then shows the screen as
  // the loop would before its next wait.
  void Run() {
    app.Run();
    app.FlushScreen();
  }
  // Paints and flushes without running the loop.
  void Show() { app.FlushScreen(); }
};

}  // namespace tools::testing
