// The event loop: it blocks on the driver while nothing is waiting, runs the
// idle handler first, wakes after the ticks the handler asks for, flushes at
// most once per pass, and routes events through the phases.

#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/tests/ScreenFixture.h"

namespace toolkit {
namespace {

// With a wake_ of 0 the handler never calls WakeAfter, so the loop may sleep until input comes. A
// positive value is asked for again in each Idle pass, and that renewal gives the steady period
// which the tick test measures. The tick is noted before the wake is requested.
class TIdleApp : public TApplication {
 public:
  TIdleApp(TDisplayDriver& d, long wake) : TApplication(d), wake_(wake) { InitViews(); }
  void Idle() override {
    TApplication::Idle();
    ++idleCalls;
    idleTicks.push_back(Driver().TickCount());
    if (wake_ > 0) WakeAfter(static_cast<unsigned>(wake_));
  }
  // Keeps only the event type, which is enough to compare the kinds and their order.
  void InputArrived(const TEvent& e) override { arrived.push_back(e.what); }
  int idleCalls = 0;
  std::vector<std::uint64_t> idleTicks;
  std::vector<std::uint16_t> arrived;

 private:
  long wake_;
};

TEST(EventLoop, BlocksWithoutPollingWhenIdleAsksForNothing) {
  THeadlessDriver d(80, 25);
  TScreenFixture::Reset(d);
  TIdleApp app(d, 0);
  // The second argument is the delay in ticks after the previous script entry, so the loop runs
  // dry before each key and has to wait twice.
  d.Key('a', 500).Key(kbAltX, 500);
  app.Run();
  // One idle pass before each blocking wait; never a timed wait.
  EXPECT_EQ(d.TimedWaits(), 0u);
  EXPECT_GE(d.BlockingWaits(), 2u);
  // The upper limit catches polling: a loop that woke on every tick would reach hundreds of idle
  // calls here.
  EXPECT_LE(app.idleCalls, 3);
  EXPECT_EQ(d.LastWaitTicks(), -1);
}

TEST(EventLoop, IdleHandlerIsWokenAfterTheTicksItAsksFor) {
  struct TCase {
    long wake;
    std::uint64_t keyAt;
  };
  // Idle runs at 0, 10, ... 90 for the first case, at 0, 3, ... 27 for the second and at 0, 25,
  // 50, 75 for the third. In each case the key falls on a multiple of the wake time, and no idle
  // pass is counted at that tick.
  for (TCase c : {TCase{10, 100}, TCase{3, 30}, TCase{25, 100}}) {
    THeadlessDriver d(80, 25);
    TScreenFixture::Reset(d);
    TIdleApp app(d, c.wake);
    d.Key(kbAltX, static_cast<unsigned>(c.keyAt));
    app.Run();
    SCOPED_TRACE(c.wake);
    // Woken every `wake` ticks until the key came.
    ASSERT_GE(app.idleTicks.size(), 2u);
    // Starts at 1 to compare neighbours. With fewer than two entries it would check nothing, hence
    // the size assertion before it.
    for (std::size_t i = 1; i < app.idleTicks.size(); ++i) {
      EXPECT_EQ(app.idleTicks[i] - app.idleTicks[i - 1], static_cast<std::uint64_t>(c.wake));
    }
    // Idle at 0, wake, 2 wake ... while before the key.
    auto w = static_cast<std::uint64_t>(c.wake);
    // Division rounded up: (100 + 9) / 10 = 10, (30 + 2) / 3 = 10 and (100 + 24) / 25 = 4.
    EXPECT_EQ(static_cast<std::uint64_t>(app.idleCalls), (c.keyAt + w - 1) / w);
    // Every idle pass asks for a wake, so each wait has a time limit, including the one that the
    // key cuts short.
    EXPECT_EQ(d.BlockingWaits(), 0u);
  }
}

TEST(EventLoop, InputArrivedSeesEveryKeyAndMouseEvent) {
  THeadlessDriver d(80, 25);
  TScreenFixture::Reset(d);
  TIdleApp app(d, 0);
  d.Key('x').Click(40, 10).MouseDown(5, 5).MouseMove(6, 6).MouseUp(6, 6).Key(kbAltX);
  app.Run();
  // Click yields a press and a release. The last entry is Alt+X, so the hook also sees the key
  // that ends the run.
  std::vector<std::uint16_t> want = {evKeyDown, evMouseDown, evMouseUp, evMouseDown, evMouseMove, evMouseUp,
                                     evKeyDown};
  EXPECT_EQ(app.arrived, want);
}

TEST(EventLoop, TypedAheadKeysAreDrawnWithOneFlush) {
  TScreenFixture f;
  TDialog dlg(TRect(0, 0, 40, 7), "Typing");
  auto* line = dlg.Add(std::make_unique<TInputLine>(TRect(2, 2, 30, 3), 30));
  line->Select();
  unsigned long before = 0;
  unsigned long after = 0;
  // The counts are sampled by script callbacks on either side of the keys, so flushes from opening
  // and closing the dialog stay out of the difference.
  f.driver.Call([&] { before = f.driver.Flushes(); })
      .Keys("0123456789")  // all waiting at once
      .Call([&] { after = f.driver.Flushes(); })
      .Key(kbEsc);
  f.app.desktop->ExecView(dlg);
  EXPECT_EQ(line->Text(), "0123456789");
  EXPECT_EQ(after - before, 1u);
}

TEST(EventLoop, KeysSpacedInTimeFlushOncePerPass) {
  TScreenFixture f;
  TDialog dlg(TRect(0, 0, 40, 7), "Typing");
  auto* line = dlg.Add(std::make_unique<TInputLine>(TRect(2, 2, 30, 3), 30));
  line->Select();
  unsigned long before = 0;
  unsigned long after = 0;
  f.driver.Call([&] { before = f.driver.Flushes(); });
  // Three ticks between keys let the loop empty its input and flush before the next one. The
  // closing callback is delayed likewise, so that the flush for 'e' is already counted.
  for (char c : std::string("abcde")) f.driver.Key(static_cast<TKeyCode>(c), 3);
  f.driver.Call([&] { after = f.driver.Flushes(); }, 3).Key(kbEsc);
  f.app.desktop->ExecView(dlg);
  EXPECT_EQ(after - before, 5u);
}

// Records what it sees and may clear it.
struct TProbe : TView {
  // opts chooses the phase in which a group offers the key to this probe; eat makes it clear what
  // it has logged.
  TProbe(std::vector<std::string>* l, std::string n, std::uint16_t opts, bool eat)
      : TView(TRect(0, 0, 1, 1)), log(l), name(std::move(n)), clear(eat) {
    options |= opts;
    eventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& e) override {
    TView::HandleEvent(e);
    if (e.what == evKeyDown || e.what == evBroadcast) {
      // Logged before clearing, so the view that eats an event still appears in the log as the
      // last name.
      log->push_back(name);
      if (clear) ClearEvent(e);
    }
  }
  std::vector<std::string>* log;
  std::string name;
  bool clear;
};

TEST(EventLoop, PhasesPreProcessFocusedPostProcess) {
  struct TCase {
    bool preEats;
    bool focusedEats;
    std::vector<std::string> want;
  };
  const TCase cases[] = {
      {false, false, {"pre", "focused", "post"}},
      {false, true, {"pre", "focused"}},
      {true, false, {"pre"}},
  };
  for (const TCase& c : cases) {
    TGroup g(TRect(0, 0, 10, 10));
    std::vector<std::string> log;
    // Added in the order post, pre, focused, which differs from the expected log, so a group that
    // merely followed insertion order would fail.
    auto* post = g.Add(std::make_unique<TProbe>(&log, "post", ofPostProcess, false));
    auto* pre = g.Add(std::make_unique<TProbe>(&log, "pre", ofPreProcess, c.preEats));
    // The focused probe has neither phase option; it gets the key only because Select makes it the
    // current view.
    auto* focused = g.Add(std::make_unique<TProbe>(&log, "focused", ofSelectable, c.focusedEats));
    (void)post;
    (void)pre;
    focused->Select();
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = 'k';
    g.HandleEvent(e);
    EXPECT_EQ(log, c.want);
  }
}

TEST(EventLoop, BroadcastsReachEveryViewUntilOneClearsIt) {
  TGroup g(TRect(0, 0, 10, 10));
  std::vector<std::string> log;
  g.Add(std::make_unique<TProbe>(&log, "a", 0, false));
  g.Add(std::make_unique<TProbe>(&log, "b", 0, true));
  g.Add(std::make_unique<TProbe>(&log, "c", 0, false));
  int token = 7;
  // Message returns non-null when some view cleared the event. Here b does, so c is never asked;
  // the group h below has no such view and the result is null.
  void* answer = Message(&g, evBroadcast, 999, &token);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(answer, nullptr) << "a view answered the broadcast";
  log.clear();
  TGroup h(TRect(0, 0, 10, 10));
  h.Add(std::make_unique<TProbe>(&log, "a", 0, false));
  EXPECT_EQ(Message(&h, evBroadcast, 999, &token), nullptr);
}

TEST(EventLoop, PutEventComesBackInOrder) {
  TScreenFixture f;
  // All three are queued before the first is read, so a stack, or a slot for a single event, would
  // fail.
  for (TCommand c : {TCommand{300}, TCommand{301}, TCommand{302}}) {
    TEvent e;
    e.what = evCommand;
    e.message.command = c;
    f.app.PutEvent(e);
  }
  std::vector<TCommand> got;
  for (int i = 0; i < 3; ++i) {
    TEvent e;
    f.app.GetEvent(e);
    got.push_back(e.message.command);
  }
  EXPECT_EQ(got, (std::vector<TCommand>{300, 301, 302}));
}

TEST(EventLoop, DrainKeysKeepsMouseEvents) {
  TScreenFixture f;
  f.driver.Key('a').Click(3, 3).Key('b').Key('c');
  // Counts the three keys, although the click lies between the first and the second; its press and
  // release stay queued in their order.
  EXPECT_EQ(f.app.DrainKeys(), 3);
  TEvent e;
  f.app.GetEvent(e);
  EXPECT_EQ(e.what, evMouseDown);
  f.app.GetEvent(e);
  EXPECT_EQ(e.what, evMouseUp);
}

TEST(EventLoop, HeldMouseButtonRepeatsAutomatically) {
  TScreenFixture f;
  f.driver.MouseDown(10, 10).MouseUp(10, 10, 30);
  TEvent e;
  f.app.GetEvent(e);
  ASSERT_EQ(e.what, evMouseDown);
  int autos = 0;
  // MouseEvent returns true for each repeat and false at the release, which ends the loop below.
  TView* v = f.app.desktop;
  while (v->MouseEvent(e, evMouseAuto)) ++autos;
  // First repeat after the delay, then one per tick until the release.
  EXPECT_GE(autos, 20);
  // The button is held for 30 ticks. With one repeat per tick, 20 to 23 repeats leave 7 to 10
  // ticks for the initial delay.
  EXPECT_LE(autos, 23);
  EXPECT_EQ(f.driver.Now(), 30u);
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

TEST(EventLoop, CursorFollowsTheFocusedViewOrIsParked) {
  TScreenFixture f;
  f.app.FlushScreen();
  EXPECT_FALSE(f.driver.CursorVisible()) << "no view shows a cursor";
  f.app.ParkCursor(0, 24);
  f.app.FlushScreen();
  EXPECT_TRUE(f.driver.CursorVisible());
  EXPECT_EQ(f.driver.CursorX(), 0);
  EXPECT_EQ(f.driver.CursorY(), 24);
  TDialog dlg(TRect(10, 5, 50, 12), "Cursor");
  auto* line = dlg.Add(std::make_unique<TInputLine>(TRect(2, 2, 30, 3), 30));
  line->Select();
  f.driver.Keys("abc").Call([&] {
    // Dialog at (10, 6) of the screen; the line's text from column 13.
    EXPECT_EQ(f.driver.CursorX(), 13 + 3);
    EXPECT_EQ(f.driver.CursorY(), 8);
  });
  // The script holds no Esc; the modal loop ends when the input runs out.
  f.app.desktop->ExecView(dlg);
  f.app.FlushScreen();
  EXPECT_EQ(f.driver.CursorY(), 24) << "parked again once the dialog is gone";
}

}  // namespace
}  // namespace toolkit
