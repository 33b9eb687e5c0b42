#pragma once
// The console's terminal as the command processor found it: its modes, and
// the bytes that put it back whatever a program left behind. Kept in one
// place for the processor, its guard and their signal paths.

#include <termios.h>

namespace tmp {

// Takes the modes of standard input (when it is a terminal) and the reset
// bytes of standard output's terminal; what Restore and Reset go back to.
void SaveConsoleTerminal();
bool HaveConsoleTerminal();
// The saved modes; false when standard input is no terminal.
bool SavedTerminalModes(struct termios& out);
// Back to the saved modes (safe in a signal handler).
void RestoreTerminalModes();
// After a program ended without tidying up: the reset bytes (with or
// without leaving the alternate screen), the saved modes, and the terminal's
// foreground back to this process's group.
void ResetConsoleTerminal(bool leaveAlternateScreen);

}  // namespace tmp
