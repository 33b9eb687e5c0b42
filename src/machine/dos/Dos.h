#pragma once
// DOS services (interrupt 21h) of the machine: drives, current drive and
// directories per console, path mapping, find first/next, file handles,
// free space, IOCTL tests, machine name, LASTDRIVE, verify switch.
//
// Every call returns a DOS error code (DosError.h), 0 = success. DOS names
// are code page 437, upper or lower case; a name may end in ";password".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/dos/SearchRec.h"

namespace machine {

// ---- drives -------------------------------------------------------------

// True when the drive letter has an entry in the drive table.
bool Dos_DriveExists(char letter);
// Drive mask of configured drives, bit 0 = A (drives A..P).
std::uint16_t Dos_DriveMask();
// LASTDRIVE as a count (5 for E:); what the list of lists holds at +21h.
std::uint8_t Dos_LastDrive();

// ---- current drive and directory (kept per console in the machine state) -

char Dos_GetCurrentDrive();                        // 'A'..'Z'
std::uint16_t Dos_SetCurrentDrive(char letter);    // 15 when no such drive
// Current directory of a drive without drive and leading "\" ("" = root),
// as DOS function 47h gives it. letter 0 = current drive.
std::uint16_t Dos_GetCurrentDir(char letter, std::string& dir);
// Changes the current directory of the drive the path names (3 path not
// found, 86 wrong or missing password of a protected directory).
std::uint16_t Dos_ChDir(std::string_view path);
// Full DOS form of a path ("C:\DIR\NAME"), relative to the current drive and
// its directory; the ";password" of every component is dropped.
std::uint16_t Dos_ExpandPath(std::string_view path, std::string& full);
// The same, each component keeping the ";password" it was given with
// ("PRIVATE;SESAME\*.*" in C:\ gives "C:\PRIVATE;SESAME\*.*"), for a caller
// that goes on to use the path.
std::uint16_t Dos_ExpandPathWithPasswords(std::string_view path, std::string& full);

// ---- host mapping ----------------------------------------------------------

// Host path of a DOS path (aliases resolved, case-insensitive look-up); a
// missing last component is given in lower case (what a create would make).
// 3 when a directory on the way does not exist, 15 for an unknown drive; 86
// or 5 when a directory on the way is protected (password, read right) and
// its password was not given with it ("C:\PRIVATE;SESAME\PLAN.TXT") nor
// kept with the work directory. Every call that takes a path checks the way
// so.
std::uint16_t Dos_HostPath(std::string_view dosPath, std::string& hostPath);
// The host path of a file handed to a host program: like Dos_HostPath, and
// an existing file's own password must be given too (86).
std::uint16_t Dos_HostPathOfFile(std::string_view dosPath, std::string& hostPath);
// DOS path of a host path that lies in a drive ("" and false when none does).
bool Dos_DosPathOfHost(const std::string& hostPath, std::string& dosPath);

// ---- directory searches -------------------------------------------------

// Find first: path with wildcards in its last component, attribute mask
// (hidden 02h, system 04h, directory 10h select those entries besides the
// normal ones). Fills rec; 2/18 no match, 3 path not found, 86 password.
// Subdirectories deliver "." and ".." first, as DOS does.
std::uint16_t Dos_FindFirst(std::string_view path, std::uint8_t attrMask, TSearchRec& rec);
// Next match of the search rec was started with; 18 when there is none.
std::uint16_t Dos_FindNext(TSearchRec& rec);

// ---- files ----------------------------------------------------------------

constexpr std::uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;
constexpr std::uint8_t kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

std::uint16_t Dos_Open(std::string_view path, std::uint8_t mode, std::uint16_t& handle);
// Creates or truncates (attributes: only read-only is honoured). A new name
// is cut to 8.3 as DOS does; a name with characters no DOS name may hold
// (wildcards, blanks, "+" ...) gives 3.
std::uint16_t Dos_Create(std::string_view path, std::uint8_t attr, std::uint16_t& handle);
// Creates a new file; 80 when it exists.
std::uint16_t Dos_CreateNew(std::string_view path, std::uint8_t attr, std::uint16_t& handle);
// Creates or replaces a file that only its host owner may read or write
// (host mode 0600): for files that hold passwords.
std::uint16_t Dos_CreatePrivate(std::string_view path, std::uint16_t& handle);
// Opens for writing at the end, creating the file when missing.
std::uint16_t Dos_Append(std::string_view path, std::uint16_t& handle);
std::uint16_t Dos_Read(std::uint16_t handle, std::span<std::uint8_t> buf, std::size_t& got);
std::uint16_t Dos_Write(std::uint16_t handle, std::span<const std::uint8_t> data, std::size_t& written);
// Replaces a file's content whole or not at all: the new bytes (with
// keepTail, followed by the old file's bytes beyond them) go to a temporary
// file in the same directory that no DOS listing shows, are flushed to disk
// and renamed over the old file, which keeps its host owner and mode and its
// security (owner, rights, password) where the host allows. A file in a
// directory this user may not write is written in place and read back. A
// missing file is made. A DOS code; on failure the old content is intact.
std::uint16_t Dos_ReplaceFile(std::string_view path, std::span<const std::uint8_t> bytes, bool keepTail = false);
// Removes the temporary files of replacements that a process which has
// ended left in a directory (a crash between writing and renaming).
void Dos_RemoveLeftovers(std::string_view dirPath);
// How such a temporary file's host name begins (tests make leftovers).
inline constexpr const char* kReplaceTempPrefixForTests = ".mdos-new.";
// For tests: after `bytes` more bytes that lengthen a file, every write of
// the DOS services fails as on a full disk (code 39); -1 = no limit.
void Dos_SetDiskFullAfter(std::int64_t bytes);
std::uint16_t Dos_Seek(std::uint16_t handle, std::int64_t offset, std::uint8_t whence, std::uint64_t& pos);
std::uint16_t Dos_Commit(std::uint16_t handle);   // DOS 6800h
std::uint16_t Dos_Close(std::uint16_t handle);
std::uint16_t Dos_Delete(std::string_view path);
std::uint16_t Dos_Rename(std::string_view from, std::string_view to);
std::uint16_t Dos_MkDir(std::string_view path);
std::uint16_t Dos_RmDir(std::string_view path);
std::uint16_t Dos_GetAttr(std::string_view path, std::uint8_t& attr);
// The host descriptor behind an open handle (a file, a printer job's
// file, a port, the null device), for a program's redirection; -1 for the
// console and for a handle that is not open.
int Dos_HostFd(std::uint16_t handle);
// Names process `pid` as the holder of the printer or port an open device
// handle holds (a program that got the device as its output).
void Dos_SetHolder(std::uint16_t handle, int pid);
// Packed date and time of an open file (date in the high word).
std::uint16_t Dos_GetFileDateTime(std::uint16_t handle, std::uint32_t& dateTime);

// ---- disks and system -----------------------------------------------------

// DOS 36h: free space of a drive (0 = current, 1 = A). On failure ax = FFFFh.
struct TDiskFree {
  std::uint16_t sectorsPerCluster = 0xFFFF;
  std::uint16_t freeClusters = 0;
  std::uint16_t bytesPerSector = 0;
  std::uint16_t totalClusters = 0;
};
std::uint16_t Dos_DiskFree(std::uint8_t drive, TDiskFree& out);
// DOS 4408h: AL = 0 removable, 1 fixed; 15 for an unknown drive (drive 1 = A).
std::uint16_t Dos_IoctlRemovable(std::uint8_t drive, std::uint8_t& al);
// DOS 4409h: DX bit 12 (1000h) set for a remote (network) drive.
std::uint16_t Dos_IoctlRemote(std::uint8_t drive, std::uint16_t& dx);
// DOS 5E00h: machine name padded with blanks to 15 bytes, zero-terminated,
// into buf; number = machine number. Returns false (carry set) when the
// machine has no name.
bool Dos_MachineName(std::span<std::uint8_t, 16> buf, std::uint8_t& number);
// DOS 5400h / 2Eh: verify switch (machine-wide state).
bool Dos_GetVerify();
bool Dos_SetVerify(bool on);  // false when it cannot be stored
// DOS 4451h: AX = 14xxh with the configured minor version.
std::uint16_t Dos_OsVersion();

// Closes every handle and search of this process (tests, exit).
void Dos_CloseAll();

}  // namespace machine
