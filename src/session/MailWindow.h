#pragma once
// The mailbox chat: the "Received Mail" window, the send window below it,
// the destination dialog, the typed keys, and the idle poll of the own
// station's mail queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/BString.h"
#include "session/MailTerminal.h"
#include "toolkit/Dialog.h"
#include "toolkit/Program.h"
#include "toolkit/Window.h"

namespace session {

// Menu commands (the same values as the shell's command table).
enum : toolkit::TCommand {
  cmMailChat = 225,  // Ctrl-F4
  cmMailOff = 226,   // Alt-F4
};
// Window kinds; also the broadcast commands that append a text to a window
// of that kind (infoPtr: a const std::string*).
enum : toolkit::TCommand {
  cmMailReceived = 1001,
  cmMailSend = 1002,
};

inline constexpr int kReceivedWindowNumber = 1;
inline constexpr int kSendWindowNumber = 2;
inline constexpr int kDestinationInputLength = 12;

class TMailWindow : public toolkit::TWindow {
 public:
  // kind: cmMailReceived or cmMailSend; destination: the station in the
  // send window's title.
  TMailWindow(const toolkit::TRect& bounds, toolkit::TCommand kind, unsigned destination = 0);
  ~TMailWindow() override;

  void HandleEvent(toolkit::TEvent& event) override;
  // Appends text to the terminal through the window's text device.
  void Write(std::string_view text);

  toolkit::TCommand Kind() const { return kind_; }
  TMailTerminal* Terminal() const { return terminal_; }

 private:
  toolkit::TCommand kind_;
  TMailTerminal* terminal_ = nullptr;
  std::unique_ptr<TTerminalDevice> device_;
};

// Where the two windows stand on a desktop of the given size.
toolkit::TRect ReceivedMailBounds(toolkit::TPoint desktopSize);
toolkit::TRect SendMailBounds(toolkit::TPoint desktopSize);

// ---- the destination text ----

// Looks up a DOS environment variable (empty when unset).
using TEnvLookup = std::function<std::string(std::string_view name)>;
std::string DosEnvLookup(std::string_view name);

// The station a destination text names: blanks and control characters at
// both ends are trimmed; "%NAME%" (or "%NAME") takes the variable's value;
// "nnH", "0xnn" and "$nn" are hexadecimal, other texts decimal. Empty for
// an empty text, an unset variable, a text that is no number, and for
// numbers outside the station range 0-255.
std::optional<std::uint8_t> ParseMailDestination(std::string_view text, const TEnvLookup& env = DosEnvLookup);

// The text the destination dialog starts with: the sender of the last
// message seen waiting when known, else the current destination.
std::string DefaultMailDestination();

// The modal dialog "Select Terminal to send Mail to" on the application's
// desktop. False when cancelled; OK gives the typed text, any other end of
// the dialog the default text.
bool SelectMailDestination(std::string_view defaultText, machine::BString<kDestinationInputLength>& text);
// Builds the dialog (for the screen tests).
std::unique_ptr<toolkit::TDialog> MakeMailDestinationDialog(std::string_view defaultText);

// ---- the chat ----

// What the chat asks of its surroundings; tests replace it.
struct TMailServices {
  // The destination dialog (SelectMailDestination by default).
  std::function<bool(std::string_view defaultText, machine::BString<kDestinationInputLength>& text)> selectDestination;
  TEnvLookup env;
  // The station a logged-in user holds, by user name; -1 when none
  // (mdos::StationOfLoggedInUser by default).
  std::function<int(std::string_view userName)> stationOfUser;
  // Sounds the bell for a received BEL (MailBell by default).
  std::function<void()> bell;
};
TMailServices& MailServices();
void ResetMailServices();

// The bell for a received BEL: on a terminal station one BEL character on
// standard output, on the main console two tones on the speaker.
void MailBell();

// cmMailChat: asks for the destination and opens the two windows (the send
// window only when the destination's queue exists). Does nothing while the
// own queue is not usable; while the send window is open it only brings
// both windows to the front. receivedWindow and sendWindow are the
// application's references, set here.
void StartMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& receivedWindow, toolkit::TWindow*& sendWindow);

// cmMailOff: closes the send window when it is open, else the received
// window.
void StopMailChat(toolkit::TDesktop& desktop, toolkit::TWindow*& receivedWindow, toolkit::TWindow*& sendWindow);

// Whether the send window is there and the active window (active, selected
// or focused): then every key-down event goes to MailKeystroke first.
bool MailSendWindowActive(const toolkit::TWindow* sendWindow);

// A key-down event for the send window: extends, shortens or sends the
// line and echoes it in the window. Returns true when it echoed something;
// the event is then cleared. The caller sets its idle pause counter back to
// its start after every call.
bool MailKeystroke(toolkit::TEvent& event, toolkit::TWindow* sendWindow);

// One look at the own queue for the idle handler (call it while the
// received window exists and the program is in the foreground): a taken
// message rings the bell when it holds a BEL and is written to the received
// window. True when a message was taken; the caller then sets its idle
// pause counter back to its start.
bool PollMail(toolkit::TWindow* receivedWindow);
// PollMail when the received window exists and the program owns the
// foreground of its console.
bool IdlePollMail(toolkit::TWindow* receivedWindow);

}  // namespace session
