/*
 * Runs the application: turns raw driver input into events, hands them out and paints what
 * changed. GetEvent serves posted events first, then input that DiscardKey set aside, then the
 * driver, and it calls Idle and FlushScreen before a wait that may block. Fresh keys, and mouse
 * presses on the status line, pass through the status line before the caller gets them. Delay,
 * Ticks and Beep find the driver through the static application pointer, which the constructor
 * sets and the destructor hands back.
 */
#include "toolkit/Program.h"

#include <algorithm>

#include "toolkit/Dialog.h"
#include "toolkit/Memory.h"
#include "toolkit/Menus.h"
#include "toolkit/Window.h"

namespace toolkit {

TProgram* TProgram::application = nullptr;

namespace {
TToolkitTuning gTuning;
constexpr std::uint64_t kDoubleClickTicks = 8;
}  // namespace

TToolkitTuning& Tuning() { return gTuning; }

// Flushing first makes everything drawn so far visible during the pause. Without an application
// the machine's own clock sleeps.
void Delay(unsigned ticks) {
  if (TProgram::application != nullptr) {
    TProgram::application->FlushScreen();
    TProgram::application->Driver().SleepTicks(ticks);
  } else {
    machine::SleepTicks(ticks);
  }
}

std::uint64_t Ticks() {
  return TProgram::application != nullptr ? TProgram::application->Driver().TickCount() : machine::TickCount();
}

void Beep() {
  if (TProgram::application != nullptr) TProgram::application->Driver().Beep();
}

// ---- TBackground / TDesktop -------------------------------------------------

TBackground::TBackground(const TRect& bounds, char p) : TView(bounds), pattern(p) { growMode = gfGrowHiX | gfGrowHiY; }

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, pattern, GetColor(crBackground), size.x);
  WriteLine(0, 0, size.x, size.y, b);
}

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  background = Add(std::make_unique<TBackground>(GetExtent(), '\xB1'));
}

std::vector<TWindow*> TDesktop::Windows() const {
  std::vector<TWindow*> out;
  // Children() runs from back to front, so the reverse walk gives the front window first; the cast
  // leaves out the background.
  for (auto it = Children().rbegin(); it != Children().rend(); ++it) {
    if (auto* w = dynamic_cast<TWindow*>(*it)) out.push_back(w);
  }
  return out;
}

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.what != evCommand) return;
  if (event.message.command == cmNext) {
    // Bring the backmost selectable window to the front.
    for (TView* v : Children()) {
      if (v != background && (v->options & ofSelectable) && v->GetState(sfVisible) && v != Current()) {
        v->Select();
        break;
      }
    }
    // The command counts as handled even when no other window could be selected.
    ClearEvent(event);
  } else if (event.message.command == cmPrev) {
    // Puts the current view behind the other windows but still above the background.
    if (Current() != nullptr && Current() != background) Current()->PutInFrontOf(background);
    ClearEvent(event);
  }
}

// ---- TProgram ---------------------------------------------------------------

TProgram::TProgram(TDisplayDriver& driver) : TGroup(TRect(0, 0, driver.Columns(), driver.Rows())), driver_(&driver) {
  // Keeps the earlier application so that the destructor can put it back.
  previous_ = application;
  application = this;
  state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  options = 0;
  screen_.Resize(size.x, size.y);
  InitMemory();
}

TProgram::~TProgram() {
  // Views may still call back into the application while they go.
  while (!Children().empty()) Delete(Children().back());
  // A program that is no longer the current one must leave the pointer alone.
  if (application == this) application = previous_;
}

// Later calls return at once, so Run may call this after a derived constructor did. The bars are
// made before the desktop because their presence decides its size: on 25 rows with both bars, the
// desktop gets rows 1 to 23. An Init operation may return null, and its row then goes to the
// desktop.
void TProgram::InitViews() {
  if (viewsMade_) return;
  viewsMade_ = true;
  TRect r = GetExtent();
  std::unique_ptr<TMenuBar> mb = InitMenuBar(TRect(r.a.x, r.a.y, r.b.x, r.a.y + 1));
  std::unique_ptr<TStatusLine> sl = InitStatusLine(TRect(r.a.x, r.b.y - 1, r.b.x, r.b.y));
  TRect d = r;
  if (mb) d.a.y += 1;
  if (sl) d.b.y -= 1;
  std::unique_ptr<TDesktop> dt = InitDesktop(d);
  if (dt) desktop = Add(std::move(dt));
  if (sl) statusLine = Add(std::move(sl));
  if (mb) menuBar = Add(std::move(mb));
  if (desktop != nullptr) SetCurrent(desktop, normalSelect);
}

std::unique_ptr<TDesktop> TProgram::InitDesktop(const TRect& r) { return std::make_unique<TDesktop>(r); }

std::unique_ptr<TMenuBar> TProgram::InitMenuBar(const TRect& r) {
  return std::make_unique<TMenuBar>(r, std::make_unique<TMenu>());
}

std::unique_ptr<TStatusLine> TProgram::InitStatusLine(const TRect& r) {
  TStatusDef d;
  d.items.push_back({"~Alt-X~ Exit", kbAltX, cmQuit});
  d.items.push_back({"", kbF10, cmMenu});
  return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{std::move(d)});
}

TCommand TProgram::Run() {
  InitViews();
  return Execute();
}

// Returns true when the input became an event. A resize is carried out on the spot and gives
// false. Mouse input also updates the button state and position that auto-repeat and double clicks
// depend on.
bool TProgram::Translate(const TRawInput& raw, TEvent& e) {
  e = TEvent{};
  switch (raw.kind) {
    case TRawInput::Key:
      e.what = evKeyDown;
      e.keyDown.keyCode = raw.keyCode;
      e.keyDown.shiftState = raw.shiftState;
      return true;
    case TRawInput::MouseDown: {
      std::uint64_t now = driver_->TickCount();
      TPoint where{raw.x, raw.y};
      e.what = evMouseDown;
      e.mouse.where = where;
      // A press without button information counts as the left one, which keeps buttons_ nonzero;
      // GetEvent takes that as a held button.
      e.mouse.buttons = raw.buttons != 0 ? raw.buttons : std::uint8_t{mbLeft};
      // Two presses on the same cell at most 8 ticks apart pair up even if the driver did not say
      // so: ticks 100 and 108 do, 100 and 109 do not.
      e.mouse.doubleClick =
          raw.doubleClick || (lastDownTick_ != 0 && now - lastDownTick_ <= kDoubleClickTicks && where == lastDownWhere_);
      // Zero stands for no earlier press. It is set after a double click so that a third quick
      // press does not pair with the second, and a press at tick 0 is stored as 1 to count as a
      // press.
      lastDownTick_ = e.mouse.doubleClick ? 0 : (now == 0 ? 1 : now);
      lastDownWhere_ = where;
      buttons_ = e.mouse.buttons;
      mouseWhere_ = where;
      buttonDownTick_ = now;
      lastAutoTick_ = now;
      return true;
    }
    case TRawInput::MouseUp:
      e.what = evMouseUp;
      e.mouse.where = {raw.x, raw.y};
      e.mouse.buttons = 0;
      buttons_ = 0;
      mouseWhere_ = e.mouse.where;
      return true;
    case TRawInput::MouseMove:
      e.what = evMouseMove;
      e.mouse.where = {raw.x, raw.y};
      e.mouse.buttons = buttons_;
      mouseWhere_ = e.mouse.where;
      return true;
    case TRawInput::Resize:
      Resized();
      return false;
    case TRawInput::MouseWheelUp:
    case TRawInput::MouseWheelDown:
      e.what = evMouseWheel;
      e.mouse.where = {raw.x, raw.y};
      e.mouse.wheel = raw.kind == TRawInput::MouseWheelUp ? -1 : 1;
      return true;
    case TRawInput::None:
      break;
  }
  return false;
}

// False means a timeout or input that gave no event, such as a resize; callers treat both alike.
bool TProgram::ReadRaw(TEvent& event, long timeoutTicks) {
  TRawInput raw;
  if (!driver_->WaitInputTicks(raw, timeoutTicks)) return false;
  return Translate(raw, event);
}

// Delivers one event, or evNothing when the wait brought none. Posted events return at once,
// without passing InputArrived or the status line.
void TProgram::GetEvent(TEvent& event) {
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
    return;
  }
  TEvent e;
  bool got = false;
  // Events in the backlog were read before anything still in the driver, so they go first to keep
  // the order.
  if (!backlog_.empty()) {
    e = backlog_.front();
    backlog_.pop_front();
    got = true;
  } else if (!waitedEmpty_) {
    got = ReadRaw(e, 0);
  }
  // A wait that just ended with nothing needs no second look before Idle:
  // the next wait sees anything that came since at once.
  waitedEmpty_ = false;
  if (!got) {
    if (buttons_ != 0 && !InputEnded()) {
      // A held button: wait briefly for the next mouse event, else repeat.
      FlushScreen();
      // At least one tick, so that a tuning value of 0 does not make a held button spin without
      // pause.
      got = ReadRaw(e, std::max(1u, gTuning.mouseWaitTicks));
      if (!got) {
        std::uint64_t now = driver_->TickCount();
        // With the default tuning, repeats begin 8 ticks after the press and come at most once per
        // tick.
        if (now - buttonDownTick_ >= gTuning.mouseAutoDelayTicks && now != lastAutoTick_) {
          lastAutoTick_ = now;
          e = TEvent{};
          e.what = evMouseAuto;
          e.mouse.where = mouseWhere_;
          e.mouse.buttons = buttons_;
          got = true;
        }
      }
    } else {
      Idle();
      // Idle may have posted an event, which must go out now instead of sitting in the queue
      // during the wait below.
      if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
        return;
      }
      FlushScreen();
      // Without a wake request the wait has no time limit (-1). A request serves one wait only.
      long timeout = wakeTicks_ ? static_cast<long>(*wakeTicks_) : -1;
      wakeTicks_.reset();
      // Closed input cannot end a wait, so this only takes a look.
      if (InputEnded()) timeout = 0;
      got = ReadRaw(e, timeout);
      waitedEmpty_ = !got && timeout > 0;
    }
  }
  if (!got) {
    event = TEvent{};
    return;
  }
  if (e.what & (evKeyDown | evMouseDown | evMouseUp | evMouseMove | evMouseWheel)) InputArrived(e);
  // The event is passed by reference, so the status line can change or clear it before the caller
  // sees it.
  if (statusLine != nullptr &&
      (e.what == evKeyDown || (e.what == evMouseDown && statusLine->MouseInView(e.mouse.where)))) {
    statusLine->HandleEvent(e);
  }
  event = e;
}

void TProgram::PutEvent(const TEvent& event) { pending_.push_back(event); }

void TProgram::HandleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    char c = AltCharOf(event.keyDown.keyCode);
    if (c >= '1' && c <= '9' && desktop != nullptr) {
      // Alt-3 broadcasts the number 3. The key is cleared only when a view answers, so an unused
      // number goes on as an ordinary key.
      if (Message(desktop, evBroadcast, cmSelectWindowNum, nullptr, c - '0') != nullptr) ClearEvent(event);
    }
  }
  TGroup::HandleEvent(event);
  // Comes after the views had their turn, so a view can clear cmQuit and keep the program running.
  if (event.what == evCommand && event.message.command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

void TProgram::Idle() {
  if (statusLine != nullptr) statusLine->Update();
  if (CommandSetChanged()) {
    // Cleared before the broadcast, so that a command change made by a receiver is announced at
    // the next Idle.
    ClearCommandSetChanged();
    Message(this, evBroadcast, cmCommandSetChanged, nullptr);
  }
}

void TProgram::WakeAfter(unsigned ticks) {
  // The shortest request wins: 18 followed by 5 leaves 5, and a later 10 changes nothing.
  if (!wakeTicks_ || ticks < *wakeTicks_) wakeTicks_ = ticks;
}

void TProgram::InputArrived(const TEvent&) {}

void TProgram::Resized() {
  int w = driver_->Columns();
  int h = driver_->Rows();
  if (w == size.x && h == size.y && screen_.Width() == w && screen_.Height() == h) return;
  screen_.Resize(w, h);
  ChangeBounds(TRect(0, 0, w, h));
  SetScreenDirty(true);
}

void TProgram::FlushScreen() {
  // The driver's size may have changed before a resize input was read, and the buffer has to match
  // it before painting.
  if (screen_.Width() != driver_->Columns() || screen_.Height() != driver_->Rows()) Resized();
  if (!ScreenDirty()) return;
  TRect area = DirtyArea(GetExtent());
  // Cleared before painting, so that a change made while painting still counts for the next flush.
  SetScreenDirty(false);
  PaintView(*this, {0, 0}, area, screen_, driver_->IsMonochrome());
  driver_->Flush(screen_);
  ++flushes_;
  UpdateCursor();
}

void TProgram::SuspendScreen() {
  FlushScreen();
  driver_->Suspend();
}

void TProgram::ResumeScreen() {
  driver_->Resume();
  // Marked dirty because FlushScreen would otherwise return early when no view has changed.
  SetScreenDirty(true);
  FlushScreen();
}

// Follows the current views down to the innermost one. Its cursor shows only if that view is
// focused, wants a cursor, has it within its bounds and is exposed; otherwise the parked position
// applies, or the cursor is hidden.
void TProgram::UpdateCursor() {
  TView* v = this;
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (g->Current() == nullptr) break;
    v = g->Current();
  }
  if (v != this && v->GetState(sfFocused) && v->GetState(sfCursorVis) && v->GetExtent().Contains(v->cursor) &&
      v->Exposed()) {
    TPoint p = v->MakeGlobal(v->cursor);
    driver_->SetCursor(p.x, p.y, true, v->GetState(sfCursorIns));
  } else if (parked_) {
    driver_->SetCursor(parked_->at.x, parked_->at.y, parked_->visible, false);
  } else {
    driver_->SetCursor(0, 0, false, false);
  }
}

void TProgram::ParkCursor(int x, int y, bool visible) {
  parked_ = TParked{{x, y}, visible};
  // The cursor is placed only as part of a flush, and a flush does nothing on an unmarked screen.
  SetScreenDirty(true);
}

// Reads without blocking until a key turns up. Other events move to backlog_ in their order for
// GetEvent to deliver later, so the backlog never holds keys. The discarded key still reaches
// InputArrived.
bool TProgram::DiscardKey() {
  for (;;) {
    TRawInput raw;
    if (!driver_->WaitInputTicks(raw, 0)) return false;
    TEvent e;
    if (!Translate(raw, e)) continue;
    if (e.what == evKeyDown) {
      InputArrived(e);
      return true;
    }
    backlog_.push_back(e);
  }
}

int TProgram::DrainKeys() {
  int n = 0;
  while (DiscardKey()) ++n;
  return n;
}

bool TProgram::EventWaiting() { return !pending_.empty() || !backlog_.empty() || driver_->InputPending(); }

std::unique_ptr<TView> TProgram::ValidView(std::unique_ptr<TView> view) {
  if (!view) return nullptr;
  if (LowMemory()) {
    // Freed before OutOfMemory runs, so that the handler already has the view's memory back.
    view.reset();
    OutOfMemory();
    return nullptr;
  }
  if (!view->Valid(cmValid)) return nullptr;
  return view;
}

void TProgram::OutOfMemory() {}

TWindow* TProgram::InsertWindow(std::unique_ptr<TWindow> window) {
  // Ownership moves on in the next line, so the pointer is kept for the return value.
  TWindow* raw = window.get();
  std::unique_ptr<TView> v = ValidView(std::move(window));
  if (!v || desktop == nullptr) return nullptr;
  desktop->Insert(std::move(v));
  return raw;
}

// The dialog stays owned by v while it runs and is destroyed on return. If it fails validation or
// there is no desktop, the result is cmCancel and data stays untouched.
TCommand TProgram::ExecuteDialog(std::unique_ptr<TDialog> dialog, TDataRecord* data) {
  TDialog* raw = dialog.get();
  std::unique_ptr<TView> v = ValidView(std::move(dialog));
  if (!v || desktop == nullptr) return cmCancel;
  if (data != nullptr) raw->SetDataRecord(*data);
  TCommand c = desktop->ExecView(*raw);
  // Read while the dialog still exists; cancelling leaves the caller's record as it was.
  if (c != cmCancel && data != nullptr) *data = raw->GetDataRecord();
  return c;
}

}  // namespace toolkit
