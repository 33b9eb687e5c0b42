#pragma once
// The bytes that put a terminal back in its ordinary state, whatever a
// program that ended without tidying up (killed, crashed) left it in.

#include <string>

namespace machine {

// For the terminal on fd, as terminfo describes TERM (xterm's sequences
// when it describes none): attributes reset, mouse reporting, bracketed
// paste and modified-key reports off (on terminals that have them), keypad
// transmit off, auto-margins on, cursor shape reset and cursor visible;
// with `mainScreen` the alternate screen is left as well. "" when fd is no
// terminal.
std::string TerminalResetText(int fd, bool mainScreen);

}  // namespace machine
