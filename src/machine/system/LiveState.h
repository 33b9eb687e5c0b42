#pragma once
// What the host says about the processes of the machine's consoles: their
// states in the system's terms, their memory, the drives on which they hold
// files open. Read from /proc in one walk per console; where the host hides
// another user's entries, the console's own command processor publishes
// the same facts into the machine's state and readers take them from there.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "machine/system/Registry.h"

namespace machine {

// The system's process state for a host state letter (/proc stat field 3)
// and wait channel (/proc wchan); `terminalOpen` says that the process
// holds a terminal open. The table is in the machine's README.
std::uint8_t DosStateOfHost(char hostState, std::string_view wchan, bool terminalOpen);

// A drive's host root, as the host spells the paths of open files.
struct TDriveRoot {
  char letter = 'C';
  std::string root;  // absolute, no trailing slash ("/" for the host root)
};
// The drive whose root holds host path `path` (the longest root wins), 0
// when none does.
char DriveOfHostPath(std::string_view path, std::span<const TDriveRoot> roots);
// The physical drives A..P of the open machine with their resolved roots.
const std::vector<TDriveRoot>& OpenFileDriveRoots();

// Memory the status shows for a resident size: whole 16 KB granules, at
// most what three digits of KB show truly. In paragraphs, one descriptor.
std::uint16_t ResidentParagraphs(std::uint64_t residentKB);

// One process as the system data shows it.
struct TLiveProcess {
  pid_t pid = 0;
  std::uint64_t startTime = 0;
  std::string name;              // host name (comm), as the host has it
  std::uint8_t state = 5;        // system process state (kPs...)
  std::uint64_t residentKB = 0;  // resident and not shared with other processes
  bool foreground = true;
};

// One console: its command processor, the process that owns the console
// (the newest descendant, else the processor), and the drives on which any
// of them holds a file open (bit 0 = A).
struct TLiveConsole {
  std::uint8_t vc = 0;
  TLiveProcess processor;
  TLiveProcess owner;
  std::uint16_t openDrives = 0;
  // Every process of the console could be read (none hidden by the host).
  bool complete = true;
};

// One process read from the host; false when it is gone or hidden.
bool ReadLiveProcess(pid_t pid, TLiveProcess& out);

// Walks the host for the console that `claim` holds. Costs one stat read
// per process of the console, its fd links and, for sleepers, its wait
// channel.
TLiveConsole WalkConsole(const TConsoleClaim& claim);

// The command processor's side: walks its own console and stores what it
// found in the machine's state when that differs from what it stored last.
// A no-op for a process that holds no console.
void PublishConsoleState();
// The same while a program runs: at most once a second, and only while a
// reader has asked within the last seconds (one stat otherwise), so that
// idle consoles cost nothing.
void PublishConsoleStateWhenAsked();
// The reader's side: tells the command processors that someone looks.
void AskForConsoleStates();
// Drops the caller's publication (its console is released).
void WithdrawConsoleState(std::uint8_t vc);
// The publication for the console that `claim` holds; false when there is
// none from this very command processor.
bool ReadPublishedConsole(const TConsoleClaim& claim, TLiveConsole& out);

// The text form of a publication (one console), and back.
std::string FormatLiveConsole(const TLiveConsole& c);
bool ParseLiveConsole(std::string_view text, TLiveConsole& out);

}  // namespace machine
