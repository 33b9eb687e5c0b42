#pragma once
// Everything a command processor starts belongs to its console and ends
// with it, however the processor ends (EXIT, TERM, HUP of a hung-up
// terminal, a crash, SIGKILL):
//
//   guard (the mdos the shell started; subreaper)
//     processor (claims the console; subreaper; its parent is the guard)
//       programs, their children, children that made sessions of their own
//
// A subreaper gets back every orphan below it, so each of the two always
// finds all the console's processes among its descendants. When the
// processor ends, the guard ends what is left; when the guard is killed,
// the processor hears of it (parent-death signal) and ends the console
// itself. Nothing here needs control groups.

#include <functional>
#include <sys/types.h>

namespace tmp {

// Splits this process into guard and processor. Returns in the processor:
// the guard's pid (0 when no guard could be made; the processor then runs
// alone). The guard never returns: it waits for the processor, ends the
// programs left behind, resets the terminal after an abnormal end and
// exits with the processor's status (128 + signal when a signal ended it,
// or ended the guard).
pid_t StartConsoleGuard();

// In the processor: TERM, HUP and QUIT end the console (a thread waits for
// them): no program starts any more, every descendant is ended, the
// terminal is put back, and the process exits with 128 + signal.
void WatchConsoleEnd();
// What the processor still does when TERM, HUP or QUIT end the console,
// after its programs have ended (one call, from the watcher's thread).
void AtConsoleEnd(void (*fn)());

// The processor's own end (EXIT, the end of its batch): the terminal's
// modes back, output flushed, and the process ends with `code` (unless the
// console is ending already: then that end finishes first).
[[noreturn]] void LeaveConsole(int code);

// fork() for a program of the console. The child gets the signal mask and
// dispositions a program expects and ends when the processor does. While
// the console is ending it does not return.
pid_t ForkConsoleChild();
// Waits until the program `pid` ends (reaping, meanwhile, orphans that
// came back to this process); false when it cannot be waited for. While the
// console is ending it does not return. `meanwhile`, when given, is called
// soon after the start and then every tenth of a second while the program runs.
bool WaitConsoleChild(pid_t pid, int& status, const std::function<void()>& meanwhile = {});

// Ends every descendant of the calling process: SIGHUP (with SIGCONT, for
// stopped ones), up to graceMs for them to end, then SIGKILL until none is
// left (or only processes remain that this one may not signal).
void EndDescendants(int graceMs);

}  // namespace tmp
