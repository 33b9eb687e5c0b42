#pragma once
// The application: desktop, background, menu bar and status line on one
// screen, the event loop that blocks on the display driver while nothing is
// waiting, idle work, and the toolkit's pauses and keyboard draining.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "toolkit/Driver.h"
#include "toolkit/View.h"

namespace toolkit {

class TMenuBar;
class TStatusLine;
class TWindow;
class TDialog;

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, char pattern);
  void Draw() override;
  char pattern = '\xB1';  // medium shade
};

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  void HandleEvent(TEvent& event) override;
  TBackground* background = nullptr;
  // Windows, front first.
  std::vector<TWindow*> Windows() const;
};

class TProgram : public TGroup {
 public:
  explicit TProgram(TDisplayDriver& driver);
  ~TProgram() override;

  // The one application (set by the constructor, cleared by the destructor).
  static TProgram* application;

  // Builds desktop, status line and menu bar through the Init* operations.
  // A derived application calls it first in its constructor; Run calls it
  // when nobody did.
  void InitViews();
  virtual std::unique_ptr<TDesktop> InitDesktop(const TRect& r);
  virtual std::unique_ptr<TMenuBar> InitMenuBar(const TRect& r);
  virtual std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r);

  TDisplayDriver& Driver() { return *driver_; }
  TCommand Run();

  void GetEvent(TEvent& event) override;
  void PutEvent(const TEvent& event) override;
  void HandleEvent(TEvent& event) override;
  TWindowPalette Palette() const override { return wpNone; }

  // Called whenever no event is waiting, before the loop blocks.
  virtual void Idle();
  // Asks the loop to wake after this many ticks even without input (for the
  // next wait only; Idle asks again each time it wants it).
  void WakeAfter(unsigned ticks);
  // Called for every key and mouse event as it arrives.
  virtual void InputArrived(const TEvent& event);

  // Paints what changed and hands the screen to the driver.
  void FlushScreen();
  // Leaves the toolkit's screen (the terminal shows what it showed before)
  // and takes it back, repainting everything.
  void SuspendScreen();
  void ResumeScreen();
  // Where the hardware cursor stands while no focused view shows one
  // (screen coordinates); without it the cursor is hidden then.
  void ParkCursor(int x, int y, bool visible = true);
  void UnparkCursor() { parked_.reset(); }
  // Discards one waiting keystroke; false when none was waiting.
  bool DiscardKey();
  // Discards every waiting keystroke; returns how many.
  int DrainKeys();
  bool EventWaiting();
  bool InputEnded() const { return driver_->InputClosed(); }

  // Validates a new view: nullptr (and the view disposed) when memory is low
  // or the view is not valid.
  std::unique_ptr<TView> ValidView(std::unique_ptr<TView> view);
  virtual void OutOfMemory();
  // Validates, inserts into the desktop and returns the window (or nullptr).
  TWindow* InsertWindow(std::unique_ptr<TWindow> window);
  // Runs a dialog modally on the desktop with optional data in and out, and
  // disposes it; returns the ending command.
  TCommand ExecuteDialog(std::unique_ptr<TDialog> dialog, TDataRecord* data = nullptr);

  TDesktop* desktop = nullptr;
  TMenuBar* menuBar = nullptr;
  TStatusLine* statusLine = nullptr;
  const TScreenBuffer& Screen() const { return screen_; }
  unsigned long FlushCount() const { return flushes_; }

 private:
  bool ReadRaw(TEvent& event, long timeoutTicks);
  bool Translate(const TRawInput& raw, TEvent& event);
  void Resized();
  void UpdateCursor();

  TDisplayDriver* driver_;
  TProgram* previous_ = nullptr;  // the application before this one, if any
  TScreenBuffer screen_;
  std::deque<TEvent> pending_;
  std::deque<TEvent> backlog_;
  bool waitedEmpty_ = false;  // the last wait for input timed out with nothing
  std::optional<unsigned> wakeTicks_;
  struct TParked {
    TPoint at;
    bool visible = true;
  };
  std::optional<TParked> parked_;
  bool viewsMade_ = false;
  unsigned long flushes_ = 0;
  // Mouse state for auto-repeat and double clicks.
  std::uint8_t buttons_ = 0;
  TPoint mouseWhere_;
  std::uint64_t lastDownTick_ = 0;
  TPoint lastDownWhere_;
  std::uint64_t buttonDownTick_ = 0;
  std::uint64_t lastAutoTick_ = 0;
};

class TApplication : public TProgram {
 public:
  explicit TApplication(TDisplayDriver& driver) : TProgram(driver) {}
};

// Pauses of the toolkit and the program: the screen is brought up to date
// first, then the driver's clock sleeps.
void Delay(unsigned ticks);
std::uint64_t Ticks();
void Beep();

// Behaviour the program tunes: pauses in tracking loops, key draining and the
// keyboard press of buttons. All off (zero) by default.
struct TToolkitTuning {
  unsigned mouseWaitTicks = 1;      // a held button waits this long for the next event
  unsigned mouseAutoDelayTicks = 8;  // before the first automatic repeat
  unsigned windowDragTicks = 0;     // per turn while dragging or resizing with the mouse
  unsigned listViewerTicks = 0;     // per turn while tracking in a list viewer
  unsigned scrollBarTicks = 0;      // per turn while tracking in a scroll bar
  unsigned inputSelectTicks = 0;    // per turn while selecting in an input line
  unsigned buttonHoldTicks = 0;     // per turn while a button is held down
  bool drainKeysInScrollBar = false;
  bool drainKeysInListViewer = false;
  bool drainKeysInMoveResize = false;
  unsigned moveResizeStepTicks = 0;  // pause after each keyboard move/resize step
  // Pressing a button from the keyboard: show it pressed, drain keys with a
  // pause after each, pause, drain again while keys keep coming.
  bool buttonKeyDrain = false;
  unsigned buttonDrainPauseTicks = 0;
  unsigned buttonRepeatPauseTicks = 0;
  unsigned defaultButtonLookTicks = 0;  // pressed look of the default button before it acts
};
TToolkitTuning& Tuning();

}  // namespace toolkit
