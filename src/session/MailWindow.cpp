/*
 * Runs the mail chat between stations: a window for received text, a window for typed text and the
 * dialog that picks the destination. StartMailChat asks for a destination, opens the chat in the
 * OS layer and then inserts the windows, which the desktop owns while the caller keeps plain
 * pointers. From then on MailKeystroke sends and echoes typed keys, and PollMail moves incoming
 * text into the received window. StopMailChat takes the windows down again. The dialog,
 * environment, user lookup and bell are reached through the replaceable entries of MailServices.
 */
#include "session/MailWindow.h"

#include <algorithm>

#include "machine/bios/Console.h"
#include "machine/Env.h"
#include "machine/bios/Ticks.h"
#include "mdos/Limits.h"
#include "mdos/Mail.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "ui/MessageBox.h"

namespace session {

using namespace toolkit;

// ---------------------------------------------------------------- windows --

TMailWindow::TMailWindow(const TRect& bounds, TCommand kind, unsigned destination)
    : TWindow(bounds, kind == cmMailSend ? "Send Mail to Station " + std::to_string(destination) : "Received Mail",
              kind == cmMailSend ? kSendWindowNumber : kReceivedWindowNumber),
      kind_(kind) {
  flags = wfMove | wfGrow | wfZoom;
  palette = kind == cmMailSend ? wpGrayWindow : wpBlueWindow;
  // HandleEvent takes text from broadcasts, so the window has to accept them.
  eventMask |= evBroadcast;
  TScrollBar* bar = StandardScrollBar(true, false);
  TRect inner = GetExtent();
  // One cell on each side stays free for the frame.
  inner.Grow(-1, -1);
  terminal_ = Add(std::make_unique<TMailTerminal>(inner, bar, kMailTerminalBuffer));
  // The device holds a reference to the terminal, so the terminal must exist first.
  device_ = std::make_unique<TTerminalDevice>(*terminal_);
}

// The text device goes before the terminal it writes to.
TMailWindow::~TMailWindow() { device_.reset(); }

void TMailWindow::Write(std::string_view text) { device_->Write(text); }

// The window's kind is also the command it listens for, so a broadcast reaches only the window of
// that kind. infoPtr must point to a std::string. The event is cleared once its text is written.
void TMailWindow::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.what == evBroadcast && event.message.command == kind_ && event.message.infoPtr != nullptr) {
    Write(*static_cast<const std::string*>(event.message.infoPtr));
    ClearEvent(event);
  }
}

// The two windows meet without overlapping. On a desktop of 80 by 23 the received window takes
// rows 0 to 12 and the send window rows 13 to 21, leaving the last row free.
TRect ReceivedMailBounds(TPoint desktopSize) { return TRect(0, 0, desktopSize.x, desktopSize.y - 10); }
TRect SendMailBounds(TPoint desktopSize) { return TRect(3, desktopSize.y - 10, desktopSize.x, desktopSize.y - 1); }

// ------------------------------------------------------- destination text --

std::string DosEnvLookup(std::string_view name) { return machine::GetDosEnv(name).value_or(std::string()); }

namespace {

// The cast keeps bytes from 0x80 up from counting as negative, and so as blanks, where char is
// signed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Digits in the given base, nothing else; at most 8 significant digits
// (a longer number is out of range anyway).
std::optional<unsigned long> ReadNumber(std::string_view s, unsigned base) {
  // Refuses a prefix or suffix without digits, such as "0x" or "H".
  if (s.empty()) return std::nullopt;
  unsigned long value = 0;
  for (char c : s) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > 0xFFFFFFFFul) return std::nullopt;
  }
  return value;
}

}  // namespace

// Accepts decimal and three hex spellings: "12" gives 12, while "12H", "0x12" and "$12" give 18.
// Input that is empty, malformed or above 255 gives nullopt, which StartMailChat takes as a cue to
// try a user name.
std::optional<std::uint8_t> ParseMailDestination(std::string_view input, const TEnvLookup& env) {
  std::string text(Trim(input));
  if (text.empty()) return std::nullopt;
  if (text.front() == '%') {
    // The closing percent sign is optional: "%TOM%" and "%TOM" both look up TOM. A lone "%" or
    // "%%" leaves no name and is refused. The value found is parsed as a number and not expanded
    // again.
    if (text.size() > 1 && text.back() == '%') text.pop_back();
    text.erase(0, 1);
    if (text.empty()) return std::nullopt;
    text = env ? env(text) : std::string();
    if (text.empty()) return std::nullopt;
  }
  std::optional<unsigned long> value;
  std::string_view t = text;
  // The suffix is tested before the prefixes, so "0x12H" is refused: its x is no hex digit.
  if (t.back() == 'H' || t.back() == 'h') {
    t.remove_suffix(1);
    value = ReadNumber(t, 16);
  } else if (t.starts_with("0x") || t.starts_with("0X")) {
    value = ReadNumber(t.substr(2), 16);
  } else if (t.starts_with('$')) {
    value = ReadNumber(t.substr(1), 16);
  } else {
    if (t.starts_with('+')) t.remove_prefix(1);
    value = ReadNumber(t, 10);
  }
  // Stations are numbered 0-255; a larger number names none of them.
  if (!value || *value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// A non-empty MailSender goes before the number in MailDest. The text may therefore be something
// other than a number, which StartMailChat can still resolve as a user name.
std::string DefaultMailDestination() {
  const mdos::TOsState& os = mdos::Os();
  if (!os.MailSender.empty()) return std::string(os.MailSender.view());
  return std::to_string(os.MailDest);
}

// ------------------------------------------------------------------ dialog --

std::unique_ptr<TDialog> MakeMailDestinationDialog(std::string_view defaultText) {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 68, 15), "Select Terminal to send Mail to");
  d->options |= ofCentered;
  // Created before its label, which needs the pointer to link to it.
  auto* input = d->Add(std::make_unique<TInputLine>(TRect(4, 3, 19, 4), kDestinationInputLength));
  input->SetText(defaultText);
  d->Add(std::make_unique<TLabel>(TRect(4, 2, 66, 3), "E~n~ter dest. PC:", input));
  d->Add(std::make_unique<TButton>(TRect(32, 3, 42, 5), "O~K~", cmOK, bfDefault));
  d->Add(std::make_unique<TButton>(TRect(48, 3, 58, 5), "Cancel", cmCancel, bfNormal));
  static constexpr std::string_view kLines[] = {
      "The Physical Console (PC number) which you select here, must",
      "  run the ZELK2 menu in the foreground. So the user can read",
      "  the message texts, which you will send to him.",
      "The text is sent line by line with [Enter].",
      "You can enter a HEX value here with 0xnn or nnH, and you can",
      "  specify a %ENVIRON% variable: C>SET TOM=9",
  };
  int y = 5;
  for (std::string_view line : kLines) {
    d->Add(std::make_unique<TStaticText>(TRect(2, y, 66, y + 1), line));
    ++y;
  }
  d->Add(std::make_unique<TStaticText>(TRect(2, 12, 66, 13),
                                       "Window select: [Alt][1] + [Alt][2]      End: [Alt][F4]"));
  // Selected after all controls are in, so that typing goes to the input line.
  input->Select();
  return d;
}

// Returns true only when text holds a choice. It returns false without an application or desktop,
// when the validity check fails, or on Cancel, and then leaves text untouched.
bool SelectMailDestination(std::string_view defaultText, machine::BString<kDestinationInputLength>& text) {
  if (TProgram::application == nullptr || TProgram::application->desktop == nullptr) return false;
  std::unique_ptr<TDialog> dialog = MakeMailDestinationDialog(defaultText);
  std::unique_ptr<TView> valid = TProgram::application->ValidView(std::move(dialog));
  if (!valid) return false;
  auto* d = static_cast<TDialog*>(valid.get());
  TInputLine* input = nullptr;
  // The factory returns only the dialog, so its input line is searched for here.
  d->ForEach([&](TView& v) {
    if (input == nullptr) input = dynamic_cast<TInputLine*>(&v);
  });
  TCommand end = TProgram::application->desktop->ExecView(*d);
  // No more input from the terminal is no choice of the user's: like Cancel.
  if (end == cmCancel || end == cmInputEnded) return false;
  // An end other than OK that was not filtered out above chooses the default text. The text is
  // copied here because the dialog is destroyed on return.
  text = end == cmOK && input != nullptr ? std::string_view(input->Text()) : defaultText;
  return true;
}

// ------------------------------------------------------------------- bell --

void MailBell() {
  // Stations other than 0 get a BEL character through the OS output; station 0 plays two tones on
  // the speaker.
  if (mdos::Os().StationNo != 0) {
    mdos::OsWrite("\x07");
    return;
  }
  // Converts ticks to milliseconds, rounding down: at 18 ticks a second, 10 ticks give 555. The
  // max prevents a division by zero. The delays below take the tick counts themselves.
  auto ms = [](unsigned ticks) { return ticks * 1000u / std::max(1u, machine::TicksPerSecond()); };
  machine::Bios_Beep(440, ms(10));
  mdos::P_Delay(10);
  machine::Bios_Beep(880, ms(15));
  mdos::P_Delay(15);
}

// The table is filled on the first call and shared from then on. It is returned by reference, so a
// caller can replace single entries, and the chat functions use the replacement from their next
// call.
TMailServices& MailServices() {
  static TMailServices services = [] {
    TMailServices s;
    s.selectDestination = SelectMailDestination;
    s.env = DosEnvLookup;
    s.stationOfUser = mdos::StationOfLoggedInUser;
    s.bell = MailBell;
    return s;
  }();
  return services;
}

// Restores the entries in place, so references to the table obtained earlier stay valid.
void ResetMailServices() {
  MailServices().selectDestination = SelectMailDestination;
  MailServices().env = DosEnvLookup;
  MailServices().stationOfUser = mdos::StationOfLoggedInUser;
  MailServices().bell = MailBell;
}

// ------------------------------------------------------------------- chat --

namespace {

// The window on the desktop after the toolkit's memory check; nullptr when
// memory is too low.
TMailWindow* InsertMailWindow(TDesktop& desktop, std::unique_ptr<TMailWindow> window) {
  // Taken before the move, which empties window. It is returned only once the desktop owns the
  // window; if the check fails, the object may be gone.
  TMailWindow* raw = window.get();
  std::unique_ptr<TView> valid = TProgram::application != nullptr
                                     ? TProgram::application->ValidView(std::move(window))
                                     : std::unique_ptr<TView>(std::move(window));
  if (!valid) return nullptr;
  desktop.Insert(std::move(valid));
  return raw;
}

// Takes the caller's pointer by reference and clears it, so it cannot dangle. A window the desktop
// no longer holds is only forgotten, not deleted a second time.
void CloseWindow(TDesktop& desktop, TWindow*& window) {
  if (window == nullptr) return;
  if (desktop.Contains(window)) desktop.Delete(window);
  window = nullptr;
}

}  // namespace

// Does nothing while MailQueueStatus is nonzero. The caller's pointers change only after the OS
// layer has accepted the destination, so a cancelled dialog, an unknown destination or a refusal
// leaves them as they were.
void StartMailChat(TDesktop& desktop, TWindow*& receivedWindow, TWindow*& sendWindow) {
  mdos::TOsState& os = mdos::Os();
  if (os.MailQueueStatus != 0) return;
  // A chat is already open, so its windows are only brought forward, the send window last so that
  // it takes the keys.
  if (sendWindow != nullptr) {
    if (receivedWindow != nullptr) receivedWindow->Select();
    sendWindow->Select();
    return;
  }
  TMailServices& services = MailServices();
  const std::string defaultText = DefaultMailDestination();
  machine::BString<kDestinationInputLength> text;
  if (!services.selectDestination || !services.selectDestination(defaultText, text)) return;
  std::optional<std::uint8_t> destination = ParseMailDestination(text.view(), services.env);
  // Login stations change with every login: a text that is no number may
  // name a logged-in user instead.
  if (!destination && services.stationOfUser) {
    // A result outside 0 to 255 counts as no such user.
    int station = services.stationOfUser(Trim(text.view()));
    if (station >= 0 && station <= 0xFF) destination = static_cast<std::uint8_t>(station);
  }
  if (!destination) return;
  if (!mdos::StartMailChat(*destination)) {
    ui::MessageBox("The destination Physical Console " + std::to_string(*destination) + " is not ready to receive.",
                   ui::mfError | ui::mfOKButton);
    return;
  }
  // The received window can be left from an earlier chat, since StopMailChat closes the send
  // window first; it is then used again with its text.
  if (receivedWindow != nullptr) {
    receivedWindow->Select();
  } else {
    receivedWindow = InsertMailWindow(
        desktop, std::make_unique<TMailWindow>(ReceivedMailBounds(desktop.size), cmMailReceived));
    if (receivedWindow == nullptr) return;
  }
  sendWindow = InsertMailWindow(
      desktop, std::make_unique<TMailWindow>(SendMailBounds(desktop.size), cmMailSend, *destination));
  if (sendWindow != nullptr) sendWindow->Select();
}

// Closes one window per call: the send window if it is open, otherwise the received one. Ending
// everything takes two calls.
void StopMailChat(TDesktop& desktop, TWindow*& receivedWindow, TWindow*& sendWindow) {
  if (sendWindow != nullptr) {
    CloseWindow(desktop, sendWindow);
  } else {
    CloseWindow(desktop, receivedWindow);
  }
}

// Any one of the three state bits is enough.
bool MailSendWindowActive(const TWindow* sendWindow) {
  return sendWindow != nullptr && (sendWindow->state & (sfActive | sfSelected | sfFocused)) != 0;
}

// Returns true when the key was used and its event cleared. With false the event stays as it is,
// for others to handle.
bool MailKeystroke(TEvent& event, TWindow* sendWindow) {
  if (event.what != evKeyDown || !MailSendWindowActive(sendWindow)) return false;
  auto* window = dynamic_cast<TMailWindow*>(sendWindow);
  if (window == nullptr) return false;
  mdos::TOsState& os = mdos::Os();
  // Unsigned, so that characters from 0x80 up pass the range test below.
  const auto c = static_cast<unsigned char>(event.keyDown.CharCode());
  std::string echo;
  if (c == 0x07 || c == '\t' || (c >= 0x20 && c <= 0xFE)) {
    // Once the line is longer than the limit, further characters are neither stored nor echoed,
    // while backspace and Enter still work.
    if (os.MailSendLine.size() <= mdos::kMailLineLimit) {
      mdos::TypeMailChar(static_cast<char>(c));
      echo = static_cast<char>(c);
    }
  } else if (c == '\b') {
    // The terminal stores this byte like any other; the character disappears when
    // RebuildTerminalLine next builds the line.
    echo = "\b";
    mdos::MailBackspace();
  } else if (c == '\n' || c == '\r') {
    echo = "\r\n";
    // The line is sent before its end is echoed. If sending fails, the echo is cleared and the
    // cursor stays on the typed line.
    if (mdos::SendTypedMailLine() != 0) {
      echo.clear();
      ui::MessageBox("The destination Physical Console does not receive the messages.", ui::mfSorry | ui::mfOKButton);
    }
  }
  if (echo.empty()) return false;
  window->Write(echo);
  sendWindow->ClearEvent(event);
  return true;
}

bool PollMail(TWindow* receivedWindow) {
  auto* window = dynamic_cast<TMailWindow*>(receivedWindow);
  // The window is checked before ReceiveMail is called, so no message is fetched without a place
  // to show it. A null pointer passes through the cast as null.
  if (window == nullptr || !mdos::ReceiveMail()) return false;
  const mdos::TOsState& os = mdos::Os();
  // Rings once for a message, however many BELs it holds. The BELs are still written to the
  // window, where each shows as a character.
  if (os.MailRecvBuffer.view().find('\x07') != std::string_view::npos && MailServices().bell) MailServices().bell();
  window->Write(os.MailRecvBuffer.view());
  return true;
}

bool IdlePollMail(TWindow* receivedWindow) {
  // The order matters: in the background the test stops before PollMail, so no mail is fetched
  // there.
  return receivedWindow != nullptr && mdos::IsForeground() && PollMail(receivedWindow);
}

}  // namespace session
