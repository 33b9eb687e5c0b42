#pragma once
// Helpers shared by the machine's own source files; not for other folders.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace machine::detail {

// Counts how often a machine was opened in this process, so that caches of
// one machine (searches, handles, name maps) are dropped for the next.
unsigned MachineGeneration();
// Host path of a state file / the queue directory of the open machine.
std::string StatePath(const std::string& name);
std::string QueueDir();
// How fine the change time stamps of a file system (by device) are, as far
// as a change right after a read could go unseen: known once a directory of
// it was listed, two seconds before.
std::int64_t StampGranularityNs(dev_t dev);
// Creates a directory and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);

// The machine's own files (registry, console states, queues, locks, the
// security area) are owner-only, or shared with the configuration's group
// (`groupId`, -1 = none): files 0600 / 0660, directories 0700 / 02770.
// Nothing is world-readable.
unsigned MachineFileMode(long groupId);
unsigned MachineDirMode(long groupId);
// Gives an open machine file (or directory) the machine's mode and group,
// when this process owns it.
void ApplyMachineMode(int fd, bool dir, long groupId);
// Creates (or opens) a machine file with the machine's mode and group:
// flags for open(2), O_CREAT added, links never followed.
int OpenMachineFile(const std::string& path, int flags, long groupId);
// Replaces a machine file whole (temporary file, rename) with the mode.
bool WriteMachineFile(const std::string& path, const std::string& text, long groupId);
// Creates a machine directory (and its parents) with the machine's mode.
bool MakeMachineDir(const std::string& path, long groupId);
// The group of the open machine (-1 = owner-only).
long MachineGroup();

// Remembers why an access to a machine file failed (see MachineAccessProblem).
void NoteMachineAccessProblem(const std::string& path, int error);
// Host start time of a process (/proc stat field 22), 0 when it has ended
// (gone, or a zombie that nobody has reaped yet).
std::uint64_t ProcessStartTime(int pid);

}  // namespace machine::detail

namespace machine::detail {

// Drives seen since the last reset (Drv_LoginVec), reset (Drv_Reset), and
// the drives that have files open in this process (SYSDAT 88h).
std::uint16_t LoginVector();
void ResetDrives(std::uint16_t mask);
std::uint16_t OpenFileDrives();
// Current drive of console vc as its state says ('C' when it has none).
char CurrentDriveOfConsole(int vc);
// Global password word of the own console (0 = none).
std::uint16_t OwnGlobalPassword();

}  // namespace machine::detail

namespace machine::detail {
// Offset of the own PD in the machine's own SYSDAT image.
std::uint16_t LiveOwnPd();
// The own foreground bit of that image.
bool LiveOwnForeground();
}  // namespace machine::detail
