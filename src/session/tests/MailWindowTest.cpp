// The mailbox chat on a headless desktop over the machine's real queues:
// this program is station 3, station 9 runs the menu (its queue exists),
// station 7 does not.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/TestMachine.h"
#include "mdos/Mail.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "session/MailWindow.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Program.h"

namespace {

using namespace toolkit;
using session::TMailWindow;

// Parses destination texts against a stubbed environment, so the table does not depend on the
// variables of the machine that runs it. A variable's value goes through the same number rules as
// typed text: HEX holds 0x0C and gives 12, while BAD holds a word and gives no station.
TEST(MailDestination, TextsThatNameAStation) {
  auto env = [](std::string_view name) -> std::string {
    if (name == "TOM") return "9";
    if (name == "HEX") return "0x0C";
    if (name == "BAD") return "nine";
    return "";
  };
  struct Case {
    std::string_view text;
    std::optional<std::uint8_t> station;
  };
  // Blanks and control characters around the text are dropped, and a missing closing percent sign
  // is accepted. A trailing H makes the digits hexadecimal, so AH is 10, but H alone has no digit
  // and fails. Results must fit one byte: 256 and 100H (also 256) give no station instead of
  // wrapping to 0.
  const Case cases[] = {
      {"9", 9},          {"%TOM%", 9},       {"%TOM", 9},       {" %TOM% ", 9},
      {"%HEX%", 12},     {"0x0A", 10},       {"0X0a", 10},      {"0AH", 10},
      {"0ah", 10},       {"$A", 10},         {"AH", 10},        {"ffH", 255},
      {"255", 255},      {"0", 0},           {"+5", 5},         {"\x01 5\t\x02", 5},
      {"007", 7},        {"abc", {}},        {"", {}},          {"   ", {}},
      {"%", {}},         {"%%", {}},         {"%UNSET%", {}},   {"%BAD%", {}},
      {"H", {}},         {"0x", {}},         {"$", {}},         {"256", {}},
      {"100H", {}},      {"-1", {}},         {"5 5", {}},       {"0x1G", {}},
      {"12H3", {}},      {"99999999999", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session::ParseMailDestination(c.text, env), c.station) << "'" << c.text << "'";
  }
}

TEST(MailDestination, TheVariableComesFromTheDosEnvironment) {
  // Without a lookup argument the parser reads the process environment. The value 0BH is
  // hexadecimal, hence 11; once the variable is removed the same text gives no station, not
  // station 0.
  setenv("ZELKMAILTEST", "0BH", 1);
  EXPECT_EQ(session::ParseMailDestination("%ZELKMAILTEST%"), 11);
  unsetenv("ZELKMAILTEST");
  EXPECT_EQ(session::ParseMailDestination("%ZELKMAILTEST%"), std::nullopt);
}

// Sets up its views on construction, so tests can use the desktop directly and call the chat
// functions without running the application's event loop.
class TKeyApp : public TApplication {
 public:
  explicit TKeyApp(TDisplayDriver& d) : TApplication(d) { InitViews(); }
};

// Station 3 with its own queue; station 9's queue exists.
struct TMailScreen {
  // Member order matters: the application keeps to a driver that must be built before it and
  // destroyed after it, and the machine outlives both. Reset runs inside the initializer of app,
  // so the toolkit's shared state is clean before the application's constructor starts.
  machine::TTestMachine machine;
  THeadlessDriver driver{80, 25};
  TKeyApp app{Reset(driver)};
  TWindow* received = nullptr;
  TWindow* send = nullptr;
  int bells = 0;
  int dialogs = 0;
  std::string offered;                // the default text the dialog got
  std::optional<std::string> answer = "9";  // nullopt: cancelled
  std::string written;                // the layer's standard output

  // Builds the two-station setup in a fixed order. The layer's state is replaced first, then the
  // station number is set, because opening the own queue works from that state. The hooks come
  // last and capture this object, so it must stay where it is while they are installed.
  TMailScreen() {
    unsetenv("DURARARI");
    mdos::Os() = mdos::TOsState{};
    mdos::Os().StationNo = 3;
    mdos::OpenOwnMailQueue(mdos::Os(), false);
    mdos::TQueueDescriptor qd{};
    mdos::Q_Make(mdos::MailQueueName(9), mdos::kMailMsgLen, mdos::kMailMsgCount, qd);
    mdos::SetOsOutput([this](std::string_view s) { written += s; });
    // Stands in for the destination dialog: it counts the call, records the default it was offered
    // and hands back the prepared answer. On a cancelled answer it returns false and leaves the
    // text as it was.
    session::MailServices().selectDestination = [this](std::string_view def,
                                                       machine::BString<session::kDestinationInputLength>& text) {
      ++dialogs;
      offered = std::string(def);
      if (!answer) return false;
      text = *answer;
      return true;
    };
    session::MailServices().bell = [this] { ++bells; };
  }
  // The hooks hold a pointer to this object, so they have to be removed before its members go;
  // otherwise a later test could call into a destroyed fixture.
  ~TMailScreen() {
    session::ResetMailServices();
    mdos::SetOsOutput({});
  }
  // Puts the toolkit's global commands, history, tuning and simulated memory back to a known
  // state. It returns its argument so that it can sit inside an application's initializer, and it
  // is static so that the dialog tests can use it without a mailbox fixture.
  static THeadlessDriver& Reset(THeadlessDriver& d) {
    TView::SetCommands(TView::DefaultCommands());
    ClearHistory();
    Tuning() = TToolkitTuning{};
    SimulateAvailableMemory(std::nullopt);
    return d;
  }

  // Both window pointers are handed over as variables that the chat functions update: starting
  // fills them in, and closing a window sets its pointer to null.
  void Start() { session::StartMailChat(*app.desktop, received, send); }
  void Stop() { session::StopMailChat(*app.desktop, received, send); }
  // Sends one key to the send window as the shell does; true when consumed.
  bool Press(TKeyCode code) {
    // The event goes straight to the mail handler, not through the application. A consumed key is
    // reported twice, by the return value and by the event turning into evNothing, and the check
    // below holds the two together.
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    bool used = session::MailKeystroke(e, send);
    EXPECT_EQ(used, e.what == evNothing) << code;
    return used;
  }
  void Type(std::string_view text) {
    // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended into a
    // different key code.
    for (char c : text) Press(static_cast<TKeyCode>(static_cast<unsigned char>(c)));
  }
  std::string Show() {
    app.FlushScreen();
    return driver.Dump();
  }
  // The next message in a station's queue ("" when none).
  static std::string Take(unsigned station) {
    // Reading removes the message and so makes room in the queue, which the full-queue test relies
    // on. A queue that cannot be opened gives "?", to keep that failure apart from an empty queue.
    mdos::TQueueBlock b{};
    if (mdos::Q_Open(station, b) != 0) return "?";
    mdos::TMailMessage m{};
    if (mdos::Q_CRead(m, false, b) != 0) return "";
    return mdos::MailTextOf(m);
  }
  // Plays the other station by writing into station 3's queue. The text goes in as given, so
  // callers supply the sender prefix and the CR LF themselves. A failed ASSERT leaves this helper
  // but does not end the calling test.
  static void Arrive(std::string_view text) {
    mdos::TQueueBlock b{};
    ASSERT_EQ(mdos::Q_Open(3, b), 0);
    ASSERT_EQ(mdos::Q_CWrite(mdos::MailMessageOf(text), b), 0);
  }
  TMailWindow* Mail(TWindow* w) { return dynamic_cast<TMailWindow*>(w); }
};

TEST(MailChat, OpensBothWindowsForAReadyStation) {
  TMailScreen s;
  ASSERT_EQ(mdos::Os().MailQueueStatus, 0);
  s.Start();
  ASSERT_NE(s.received, nullptr);
  ASSERT_NE(s.send, nullptr);
  // The fixture's fresh state names no waiting sender, so the dialog is offered the current
  // destination, which is still 0.
  EXPECT_EQ(s.offered, "0");  // nothing seen waiting: the destination so far
  EXPECT_EQ(mdos::Os().MailDest, 9);
  // The send line starts with the own station number in two columns and a blank, so an empty line
  // already holds three characters.
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ");

  EXPECT_EQ(s.Mail(s.received)->Kind(), session::cmMailReceived);
  EXPECT_EQ(s.Mail(s.send)->Kind(), session::cmMailSend);
  EXPECT_EQ(s.received->title, "Received Mail");
  EXPECT_EQ(s.send->title, "Send Mail to Station 9");
  EXPECT_EQ(s.received->number, 1);
  EXPECT_EQ(s.send->number, 2);
  EXPECT_EQ(s.received->palette, wpBlueWindow);
  EXPECT_EQ(s.send->palette, wpGrayWindow);
  // The desktop is 23 rows high.
  EXPECT_EQ(s.received->GetBounds(), TRect(0, 0, 80, 13));
  EXPECT_EQ(s.send->GetBounds(), TRect(3, 13, 80, 22));
  for (TWindow* w : {s.received, s.send}) {
    EXPECT_EQ(w->flags & wfClose, 0);
    EXPECT_NE(w->flags & wfMove, 0);
    EXPECT_NE(w->flags & wfGrow, 0);
    EXPECT_NE(w->flags & wfZoom, 0);
    session::TMailTerminal* t = s.Mail(w)->Terminal();
    EXPECT_EQ(t->Buffer().Size(), session::kMailTerminalBuffer);
    TRect inner = w->GetExtent();
    inner.Grow(-1, -1);
    EXPECT_EQ(t->GetBounds(), inner);
    ASSERT_NE(t->vScrollBar, nullptr);
    EXPECT_EQ(t->vScrollBar->options & ofPostProcess, 0);  // the keys stay with the line
  }
  EXPECT_EQ(s.app.desktop->Current(), s.send);
  EXPECT_TRUE(session::MailSendWindowActive(s.send));
  const std::string screen = s.Show();
  EXPECT_NE(screen.find("Received Mail"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Send Mail to Station 9"), std::string::npos) << screen;
  // The cursor waits in the send window behind the margin.
  EXPECT_EQ(s.driver.CursorX(), 5);
  // Column 5 is the window's left edge at 3 plus one for the frame and one for the margin. Row 15
  // is the desktop row 13 plus one for the row above the desktop and one for the frame.
  EXPECT_EQ(s.driver.CursorY(), 15);
}

TEST(MailChat, TheRealDialogAndAnEnvironmentVariableNameTheStation) {
  TMailScreen s;
  session::ResetMailServices();
  setenv("ZELKMAILTOM", "9", 1);
  std::string dialog;
  // The script has to be queued before Start, since the dialog runs inside that call. Backspace
  // clears the offered "0". The typed text has 13 characters and the field takes 12, so the
  // closing percent sign is lost; the name still resolves because the parser does not require it.
  s.driver.Call([&] { dialog = s.driver.Dump(); }).Key(kbBack).Keys("%ZELKMAILTOM%").Key(kbEnter);
  s.Start();
  unsetenv("ZELKMAILTOM");
  EXPECT_NE(dialog.find("Select Terminal to send Mail to"), std::string::npos) << dialog;
  ASSERT_NE(s.send, nullptr) << s.Show();
  EXPECT_EQ(s.send->title, "Send Mail to Station 9");
  EXPECT_EQ(mdos::Os().MailDest, 9);
  // Esc in the dialog opens nothing, and the chat command stays harmless.
  s.Stop();
  // One call closes one window, the send window first, so the second call is needed to close the
  // received window.
  s.Stop();
  s.driver.Key(kbEsc);
  s.Start();
  EXPECT_EQ(s.send, nullptr);
  EXPECT_EQ(s.received, nullptr);
}

TEST(MailChat, TypedLinesGoToTheDestinationAndEchoInTheSendWindow) {
  TMailScreen s;
  s.Start();
  ASSERT_NE(s.send, nullptr);
  s.Type("HELLO");
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 HELLO");
  s.Show();
  // The echo shows the typed text without the station prefix: column 4 is the margin and HELLO
  // fills columns 5 to 9, which leaves the cursor at 10.
  EXPECT_EQ(s.driver.Text(4, 15, 7), " HELLO ");
  EXPECT_EQ(s.driver.CursorX(), 10);
  EXPECT_TRUE(s.Press(kbEnter));
  EXPECT_EQ(s.Take(9), " 3 HELLO\r\n");
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ");
  s.Type("A\tB\x07");
  EXPECT_TRUE(s.Press(kbCtrlEnter));  // LF sends as well
  // The message carries TAB and BEL unchanged, with the prefix in front and CR LF behind; they are
  // converted for display alone.
  EXPECT_EQ(s.Take(9), " 3 A\tB\x07\r\n");
  s.Show();
  EXPECT_EQ(s.driver.Text(4, 15, 7), " HELLO ");
  // TAB stops are counted from the text's start, not from the margin or the window edge: A takes
  // column 0, seven blanks follow, and B lands on column 8. BEL appears as character 0x0E.
  EXPECT_EQ(s.driver.Text(4, 16, 12), " A       B\x0E ");
  EXPECT_EQ(s.driver.CursorY(), 17);
  EXPECT_EQ(s.driver.CursorX(), 5);
  // Nothing of this reaches the received window.
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), "");
}

TEST(MailChat, KeysThatAreNoTextGoOnToTheApplication) {
  TMailScreen s;
  s.Start();
  const TKeyCode ignored[] = {kbEsc, kbCtrlA, kbF1, kbAltF4, kbCtrlF4, kbAlt1, kbUp, kbDel, 0x00FF};
  for (TKeyCode k : ignored) {
    // An unconsumed key keeps its event, which lets the caller pass it on, for example to close a
    // window or open a menu.
    EXPECT_FALSE(s.Press(k)) << k;
  }
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ");
  // With another window active, not even text is taken.
  s.received->Select();
  EXPECT_FALSE(session::MailSendWindowActive(s.send));
  EXPECT_FALSE(s.Press('x'));
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ");
  TEvent mouse;
  mouse.what = evMouseDown;
  // Selecting the send window again makes sure the mouse event is refused for its kind and not
  // because another window is active.
  s.send->Select();
  EXPECT_FALSE(session::MailKeystroke(mouse, s.send));
  EXPECT_FALSE(session::MailKeystroke(mouse, nullptr));
}

TEST(MailChat, LineLengthBackspaceAndThePrefix) {
  TMailScreen s;
  s.Start();
  std::string eighty(80, 'x');
  int taken = 0;
  // Counts the keys that were consumed; those past the limit are refused one by one and do not
  // alter the line.
  for (char c : eighty) taken += s.Press(static_cast<TKeyCode>(c)) ? 1 : 0;
  // The line holds 76 characters with its prefix, and 76 - 3 leaves 73 to type. The seven left
  // over are refused, and CR LF brings the sent message to 78.
  EXPECT_EQ(taken, 73);
  EXPECT_EQ(mdos::Os().MailSendLine.size(), 76u);  // prefix included
  EXPECT_TRUE(s.Press(kbEnter));
  std::string sent = s.Take(9);
  EXPECT_EQ(sent.size(), 78u);
  EXPECT_EQ(sent, " 3 " + std::string(73, 'x') + "\r\n");

  // After Enter there is nothing sent to take back: Backspace eats the prefix.
  EXPECT_TRUE(s.Press(kbBack));
  EXPECT_EQ(mdos::Os().MailSendLine, " 3");
  EXPECT_TRUE(s.Press(kbBack));
  EXPECT_TRUE(s.Press(kbBack));
  EXPECT_EQ(mdos::Os().MailSendLine, "");
  EXPECT_TRUE(s.Press(kbBack));  // still echoed on an empty line
  EXPECT_EQ(mdos::Os().MailSendLine, "");
  // With the prefix erased, the text goes out without one. Sending then starts the next line with
  // a fresh prefix, as the later check for " 3 ab" shows.
  s.Type("ok");
  s.Press(kbEnter);
  // The receiver's copy of the layer puts the true prefix back.
  EXPECT_EQ(s.Take(9), "ok\r\n");

  // Backspace in a typed line erases on the screen.
  s.Type("abc");
  s.Press(kbBack);
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ab");
  s.Show();
  // The row is taken from the cursor because the lines sent before have already moved it down.
  const int row = s.driver.CursorY();
  // The cell of the erased c is blank again, and the cursor stands at 5 + 2 = 7.
  EXPECT_EQ(s.driver.Text(5, row, 4), "ab  ");
  EXPECT_EQ(s.driver.CursorX(), 7);
}

TEST(MailChat, FullDestinationKeepsTheLine) {
  TMailScreen s;
  s.Start();
  // ONE and TWO stay unread and fill station 9's queue, so the third line finds no room.
  s.Type("ONE");
  s.Press(kbEnter);
  s.Type("TWO");
  s.Press(kbEnter);
  s.Type("THREE");
  bool sawMessage = false;
  // The message box opens inside the key press below, so its script must be queued first: look at
  // the screen while the box is up, then close it with Enter.
  s.driver.Call([&] { sawMessage = s.driver.Contains("does not receive"); }).Key(kbEnter);
  EXPECT_FALSE(s.Press(kbEnter));  // the echo is cancelled
  EXPECT_TRUE(sawMessage) << s.driver.Dump();
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 THREE");
  // A full queue is an expected outcome: nothing on standard output.
  EXPECT_EQ(s.written, "");
  EXPECT_EQ(s.Take(9), " 3 ONE\r\n");
  // Reading ONE freed a single place. The kept line can now be sent without typing it again, and
  // it arrives behind TWO, since the queue keeps the order of sending.
  EXPECT_TRUE(s.Press(kbEnter));  // room again: the same line goes
  EXPECT_EQ(s.Take(9), " 3 TWO\r\n");
  EXPECT_EQ(s.Take(9), " 3 THREE\r\n");
  EXPECT_EQ(mdos::Os().MailSendLine, " 3 ");
  s.Show();
  // THREE is the third echoed line, at 15 + 2 = 17. The refused Enter added no line break,
  // otherwise the text or the cursor would have moved on.
  EXPECT_EQ(s.driver.Text(4, 17, 7), " THREE ");
}

TEST(MailChat, StationWithoutQueueIsNotReady) {
  TMailScreen s;
  s.answer = "7";
  bool sawMessage = false;
  std::string screen;
  // Starting the chat shows the error box before it returns, so the driver must already know how
  // to capture and close it.
  s.driver.Call([&] {
    screen = s.driver.Dump();
    sawMessage = s.driver.Contains("Error") && s.driver.Contains("ready to receive");
  }).Key(kbEnter);
  s.Start();
  EXPECT_TRUE(sawMessage) << screen;
  EXPECT_NE(screen.find("Physical Console 7"), std::string::npos) << screen;
  EXPECT_EQ(s.received, nullptr);
  EXPECT_EQ(s.send, nullptr);
  EXPECT_EQ(mdos::Os().MailDest, 3);  // back to the own station
  // The failed start leaves no half-open chat: neither window was added to the desktop.
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  // The next dialog offers the own station.
  s.answer = std::nullopt;
  s.Start();
  EXPECT_EQ(s.offered, "3");
}

TEST(MailChat, InvalidCancelledOrOffTextsOpenNothing) {
  for (std::optional<std::string> answer : {std::optional<std::string>("abc"), std::optional<std::string>(""),
                                            std::optional<std::string>("%NOSUCHVARIABLE%"),
                                            std::optional<std::string>()}) {
    TMailScreen s;
    s.answer = answer;
    s.Start();
    // A text that names no station ends the attempt after one dialog; the user is not asked again.
    EXPECT_EQ(s.dialogs, 1);
    EXPECT_EQ(s.received, nullptr);
    EXPECT_EQ(s.send, nullptr);
    EXPECT_TRUE(s.app.desktop->Windows().empty());
    EXPECT_EQ(s.driver.ScriptLeft(), 0u);
  }
  // Without a usable own queue not even the dialog comes.
  TMailScreen s;
  // Set after the fixture opened its queue with status 0. Any chat needs the own queue for its
  // replies, so the start is refused before a destination is asked for.
  mdos::Os().MailQueueStatus = 9;
  s.Start();
  EXPECT_EQ(s.dialogs, 0);
  EXPECT_EQ(s.send, nullptr);
}

TEST(MailChat, ALoggedInUsersNameNamesTheStationThatUserHolds) {
  TMailScreen s;
  std::string asked;
  // Replaces the user lookup; -1 stands for a name that holds no station. The recorded name shows
  // that the blanks around the typed text are removed before the lookup.
  session::MailServices().stationOfUser = [&](std::string_view name) {
    asked = std::string(name);
    return name == "clerk" ? 9 : -1;
  };
  s.answer = "  clerk ";
  s.Start();
  EXPECT_EQ(asked, "clerk");
  ASSERT_NE(s.send, nullptr);
  EXPECT_EQ(s.send->title, "Send Mail to Station 9");
  EXPECT_EQ(mdos::Os().MailDest, 9);
  // A number is a station even where a user has that name; no user, nothing.
  TMailScreen t;
  asked.clear();
  // This lookup would answer 3 for every name. The title still says station 9 and the recorded
  // name stays empty, which proves that a number is taken as a station before users are consulted.
  session::MailServices().stationOfUser = [&](std::string_view name) {
    asked = std::string(name);
    return 3;
  };
  t.answer = "9";
  t.Start();
  EXPECT_EQ(asked, "");
  ASSERT_NE(t.send, nullptr);
  EXPECT_EQ(t.send->title, "Send Mail to Station 9");
}

TEST(MailChat, DefaultIsTheLastSenderSeenWaiting) {
  TMailScreen s;
  // A waiting sender takes precedence over the last destination and is offered as stored, leading
  // blank included. The answer is a cancel, so the first start leaves the state alone for the
  // second half.
  mdos::Os().MailSender = " 5";
  s.answer = std::nullopt;
  s.Start();
  EXPECT_EQ(s.offered, " 5");
  mdos::Os().MailSender.clear();
  // With no sender left, the destination is offered as plain decimal text.
  mdos::Os().MailDest = 12;
  s.Start();
  EXPECT_EQ(s.offered, "12");
}

TEST(MailChat, SecondChatCommandOnlyBringsTheWindowsForward) {
  TMailScreen s;
  s.Start();
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(10, 2, 40, 10), "Other", 3));
  other->Select();
  EXPECT_FALSE(session::MailSendWindowActive(s.send));
  // The pointers are saved to show that the second start reuses the windows instead of building
  // new ones.
  TWindow* const r = s.received;
  TWindow* const w = s.send;
  s.Start();
  EXPECT_EQ(s.dialogs, 1);
  EXPECT_EQ(s.received, r);
  EXPECT_EQ(s.send, w);
  EXPECT_EQ(s.app.desktop->Current(), s.send);
  std::vector<TWindow*> order = s.app.desktop->Windows();
  ASSERT_EQ(order.size(), 3u);
  // The list runs from front to back: the send window is on top, the received window directly
  // behind it, and the other window last.
  EXPECT_EQ(order[0], s.send);
  EXPECT_EQ(order[1], s.received);
}

TEST(MailChat, AltF4ClosesSendThenReceivedThenNothing) {
  TMailScreen s;
  s.Start();
  ASSERT_EQ(s.app.desktop->Windows().size(), 2u);
  s.Stop();
  EXPECT_EQ(s.send, nullptr);
  ASSERT_NE(s.received, nullptr);
  EXPECT_EQ(s.app.desktop->Windows().size(), 1u);
  // Closing the send window leaves the received window on the desktop and its pointer valid, so
  // text that arrived earlier is still there for a later chat.
  EXPECT_TRUE(s.app.desktop->Contains(s.received));
  s.Stop();
  EXPECT_EQ(s.received, nullptr);
  EXPECT_TRUE(s.app.desktop->Windows().empty());
  s.Stop();
  EXPECT_TRUE(s.app.desktop->Windows().empty());

  // A new chat after the send window alone was closed keeps the received text.
  s.Start();
  s.Arrive(" 9 kept\r\n");
  EXPECT_TRUE(session::PollMail(s.received));
  s.Stop();
  TWindow* const r = s.received;
  s.Start();
  // The surviving window is taken over, with its buffer, and a new send window is opened in front
  // of it.
  EXPECT_EQ(s.received, r);
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), " 9 kept\n");
  ASSERT_NE(s.send, nullptr);
  EXPECT_EQ(s.app.desktop->Current(), s.send);
}

TEST(MailChat, ReceivedLinesOnePerPollWithTabAndBell) {
  TMailScreen s;
  s.Start();
  EXPECT_FALSE(session::PollMail(s.received));  // nothing waiting
  s.Arrive(" 5 a\tb\r\n");
  s.Arrive(" 5 ring\x07\r\n");
  // One poll takes one message although two are waiting; the bell count below stays 0 until the
  // message with BEL is read.
  EXPECT_TRUE(session::PollMail(s.received));
  EXPECT_EQ(s.bells, 0);
  s.Show();
  // The received window starts at the desktop's corner, so its first text row is screen row 2 and
  // column 1 is the margin. The text " 5 a" has four characters, and TAB adds four blanks to reach
  // column 8.
  EXPECT_EQ(s.driver.Text(1, 2, 12), "  5 a    b  ");
  EXPECT_TRUE(session::PollMail(s.received));
  EXPECT_EQ(s.bells, 1);
  EXPECT_FALSE(session::PollMail(s.received));
  EXPECT_EQ(s.bells, 1);
  s.Show();
  EXPECT_EQ(s.driver.Text(1, 3, 10), "  5 ring\x0E ");
  // The buffer keeps TAB and BEL as received and drops CR; expansion happens when a line is shown.
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), " 5 a\tb\n 5 ring\x07\n");
  EXPECT_FALSE(session::PollMail(nullptr));
  EXPECT_FALSE(session::IdlePollMail(nullptr));
}

TEST(MailChat, EightKilobytesOfReceivedTextDropTheOldestLines) {
  TMailScreen s;
  s.Start();
  for (int i = 0; i < 300; ++i) {
    // Every message is polled before the next arrives, because the queue would be full after a
    // few. A stored line takes 40 bytes with its LF, so 300 of them bring 12000 bytes.
    s.Arrive(" 5 message number " + std::to_string(1000 + i) + " of the long talk\r\n");
    ASSERT_TRUE(session::PollMail(s.received));
  }
  const auto& b = s.Mail(s.received)->Terminal()->Buffer();
  EXPECT_LE(b.Used(), session::kMailTerminalBuffer - 1);
  // Lines leave whole and just as far as the next one needs, so the free room stays below one
  // 40-byte line.
  EXPECT_GT(b.Used(), session::kMailTerminalBuffer - 40);
  EXPECT_EQ(b.Line(0).substr(0, 18), " 5 message number ");
  EXPECT_NE(b.Line(0), " 5 message number 1000 of the long talk");
  // The text ends with LF, which makes the last line an empty one; the newest message is the line
  // before it.
  EXPECT_EQ(b.Line(b.LineCount() - 2), " 5 message number 1299 of the long talk");
  s.Show();
  // The received window's last text row shows the newest line.
  EXPECT_EQ(s.driver.Text(1, 11, 41), "  5 message number 1299 of the long talk ");
  EXPECT_EQ(s.driver.Text(1, 10, 41), "  5 message number 1298 of the long talk ");
  // The bottom text row belongs to that empty last line, which is why the newest message stands
  // one row higher.
  EXPECT_EQ(s.driver.Text(1, 12, 41), std::string(41, ' '));
}

TEST(MailChat, ZoomAndResizeKeepTheLastLineAndTheCursorInSight) {
  TMailScreen s;
  s.Start();
  for (int i = 0; i < 12; ++i) {
    s.Type("line " + std::to_string(i));
    s.Press(kbEnter);
    // Emptying station 9's queue after each line keeps Enter from running into a full queue.
    s.Take(9);
  }
  s.Type("now");
  s.Show();
  // Seven text rows: the last one holds the typed text and the cursor.
  EXPECT_EQ(s.driver.CursorY(), 21);
  EXPECT_EQ(s.driver.Text(5, 21, 4), "now ");
  EXPECT_EQ(s.driver.Text(5, 20, 8), "line 11 ");
  s.send->Zoom();
  // Zoomed, the window covers the 23 desktop rows and has 21 for text. The 13 lines then start at
  // screen row 2 and end at row 14.
  EXPECT_EQ(s.send->GetBounds(), TRect(0, 0, 80, 23));
  s.Show();
  EXPECT_EQ(s.driver.Text(2, 14, 4), "now ");  // all 13 lines fit into 21 rows
  EXPECT_EQ(s.driver.Text(2, 2, 7), "line 0 ");
  EXPECT_EQ(s.driver.CursorY(), 14);
  // The zoomed window begins at column 0, so text starts at 2 and the cursor stands behind "now"
  // at 5.
  EXPECT_EQ(s.driver.CursorX(), 5);
  s.send->Zoom();
  s.send->Locate(TRect(3, 16, 60, 22));  // the smallest window: four text rows
  s.Show();
  EXPECT_EQ(s.driver.Text(5, 21, 4), "now ");
  EXPECT_EQ(s.driver.Text(5, 18, 8), "line 9  ");
  EXPECT_EQ(s.driver.CursorY(), 21);
  EXPECT_EQ(s.driver.CursorX(), 8);
}

TEST(MailChat, BroadcastOfTheKindAppendsToThatWindow) {
  TMailScreen s;
  s.Start();
  std::string text = "from elsewhere\r\n";
  // The broadcast carries a pointer to the string, so the string must live until the call returns.
  // A window answers when the command equals its own kind; the result is non-null if one did.
  EXPECT_NE(Message(s.app.desktop, evBroadcast, session::cmMailSend, &text), nullptr);
  EXPECT_EQ(s.Mail(s.send)->Terminal()->Buffer().Contents(), "from elsewhere\n");
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), "");
  std::string other = "in\r\n";
  EXPECT_NE(Message(s.app.desktop, evBroadcast, session::cmMailReceived, &other), nullptr);
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), "in\n");
  // The code 1003 is neither window's kind, so nobody takes the text and both buffers stay as they
  // were.
  EXPECT_EQ(Message(s.app.desktop, evBroadcast, 1003, &other), nullptr);
  EXPECT_EQ(s.Mail(s.received)->Terminal()->Buffer().Contents(), "in\n");
}

TEST(MailBell, TerminalStationWritesOneBel) {
  TMailScreen s;
  // Removes the counting bell but leaves the output hook in place, so what the real bell writes to
  // the layer's output ends up in written.
  session::ResetMailServices();
  session::MailBell();
  EXPECT_EQ(s.written, "\x07");
}

// The destination dialog itself, driven by keys.
struct TDialogCase {
  std::string keys;  // typed after the default text
  TKeyCode end;
  bool result;
  std::string text;
};

TEST(MailDestinationDialog, LayoutDefaultAndEnds) {
  // The default " 5" has two characters, so two backspaces clear it before new text is typed.
  // Sixteen typed digits are cut to the field's 12, and Esc returns false.
  const TDialogCase cases[] = {
      {"", kbEnter, true, " 5"},
      {"\b\b7", kbEnter, true, "7"},
      {"\b\b0x0A", kbEnter, true, "0x0A"},
      {"\b\b1234567890123456", kbEnter, true, "123456789012"},
      {"9", kbEsc, false, "unchanged"},
  };
  for (const TDialogCase& c : cases) {
    THeadlessDriver driver(80, 25);
    TKeyApp app(TMailScreen::Reset(driver));
    std::string screen;
    // Queued ahead of the keys so that the screen is captured with the dialog open and still
    // untouched.
    driver.Call([&] { screen = driver.Dump(); });
    for (char k : c.keys) driver.Key(static_cast<TKeyCode>(static_cast<unsigned char>(k)));
    driver.Key(c.end);
    // A marker value: after Esc it must still be there, which shows that a cancelled dialog does
    // not write to the caller's text.
    machine::BString<session::kDestinationInputLength> text = "unchanged";
    EXPECT_EQ(session::SelectMailDestination(" 5", text), c.result) << c.keys;
    EXPECT_EQ(text.view(), c.text) << c.keys;
    for (std::string_view line : {"Select Terminal to send Mail to", "Enter dest. PC:", "OK", "Cancel",
                                  "run the ZELK2 menu in the foreground", "[Enter].", "0xnn or nnH", "C>SET TOM=9",
                                  "Window select: [Alt][1] + [Alt][2]      End: [Alt][F4]"}) {
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
  }
}

TEST(MailDestinationDialog, Geometry) {
  auto d = session::MakeMailDestinationDialog("12");
  EXPECT_EQ(d->size, (TPoint{68, 15}));
  EXPECT_EQ(d->title, "Select Terminal to send Mail to");
  EXPECT_EQ(d->options & ofCentered, ofCentered);
  TInputLine* input = nullptr;
  std::vector<TButton*> buttons;
  // Finds the controls by type, so the test does not depend on the order in which the dialog holds
  // them. The collected pointers belong to the dialog and are valid as long as d lives.
  d->ForEach([&](TView& v) {
    if (auto* i = dynamic_cast<TInputLine*>(&v)) input = i;
    if (auto* b = dynamic_cast<TButton*>(&v)) buttons.push_back(b);
  });
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetBounds(), TRect(4, 3, 19, 4));
  EXPECT_EQ(input->MaxLength(), 12);
  EXPECT_EQ(input->Text(), "12");
  ASSERT_EQ(buttons.size(), 2u);
  TRect okBounds(32, 3, 42, 5), cancelBounds(48, 3, 58, 5);
  // Accepts the two buttons in either order, since the position matters here and not the sequence
  // of insertion.
  EXPECT_TRUE((buttons[0]->GetBounds() == okBounds && buttons[1]->GetBounds() == cancelBounds) ||
              (buttons[1]->GetBounds() == okBounds && buttons[0]->GetBounds() == cancelBounds));
}

}  // namespace
