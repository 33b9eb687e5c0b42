#pragma once
// The bytes that put a terminal back in its ordinary state, whatever a
// program that ended without tidying up (killed, crashed) left it in.

#include <string>

#include "machine/bios/TermProfile.h"

namespace machine {

// For the terminal the profile describes: attributes reset, mouse
// reporting, bracketed paste, modified-key and kitty key reports off (on
// terminals that have them), the line-drawing set left, keypad transmit off, auto-margins on, cursor shape reset
// and cursor visible; with `mainScreen` the alternate screen is left too.
std::string TerminalResetText(const TTermProfile& terminal, bool mainScreen);

}  // namespace machine
