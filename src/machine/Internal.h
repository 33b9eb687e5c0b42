#pragma once
// Helpers shared by the machine's own source files; not for other folders.

#include <cstdint>
#include <string>

namespace machine::detail {

// Counts how often a machine was opened in this process, so that caches of
// one machine (searches, handles, name maps) are dropped for the next.
unsigned MachineGeneration();
// Host path of a state file / the queue directory of the open machine.
std::string StatePath(const std::string& name);
std::string QueueDir();
// Creates a directory and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);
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
}  // namespace machine::detail
