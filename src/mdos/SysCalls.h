#pragma once
// The program's system calls and the operations built directly on them.
// Everything read from the system data is read afresh on each call.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "machine/system/Sysdat.h"
#include "mdos/OsState.h"
#include "mdos/SysView.h"

namespace mdos {

inline constexpr std::uint8_t kPriorityRaised = 192;
inline constexpr std::uint8_t kPriorityNormal = 200;

// A snapshot of the system data with a view over it.
class TSnapshot {
 public:
  TSnapshot();
  explicit TSnapshot(machine::TSysdatImage image) : image_(std::move(image)), sys_(image_.View()) {}
  TSnapshot(const TSnapshot&) = delete;
  TSnapshot& operator=(const TSnapshot&) = delete;
  const TSysdat& Sys() const { return sys_; }
  std::uint16_t Segment() const { return image_.segment; }

 private:
  machine::TSysdatImage image_;
  TSysdat sys_;
};

// Where the layer writes its messages (the DOS standard output unless a
// test replaces it; an empty function restores the standard output).
void OsWrite(std::string_view text);
void SetOsOutput(std::function<void(std::string_view)> sink);

void P_Delay(std::uint16_t ticks);
void P_Priority(std::uint8_t priority);

// Offset of the CCB of virtual console vc.
std::uint16_t CcbOf(const TSysdat& sys, unsigned vc);
std::uint16_t CcbOf(unsigned vc);

std::string StationText();
std::string MachineNameText();

// Shows console vc on the main console's screen (not for the own console).
void SwitchScreen(std::uint8_t vc);

std::string OpenFileDrivesText();
// Reads the logged-in drives into LoginVector and returns their letters.
std::string LoggedDrivesText();
void ResetDrives(std::uint16_t mask);

// 0 removable, 1 fixed, 15 otherwise (L and non-letters without asking).
std::uint8_t DriveKind(char letter);

struct TDriveMap {
  std::bitset<26> mapped;                // bit i = drive 'A' + i is mapped
  std::array<char, 26> target{};         // physical drive letter of each mapped drive, blank otherwise
};
TDriveMap DriveMapOf(const TSysdat& sys, std::uint16_t ownPd);
TDriveMap DriveMap();

// What a path on a mapped drive stands for; the input when the call fails.
std::string TruePathOf(std::string_view path, std::uint16_t code, const std::array<std::uint8_t, 79>& output);
std::string TruePath(std::string_view path);

bool GetFileRights(std::string_view name, std::uint16_t& rights);
void SetFileRights(std::string_view name, std::uint16_t rights);

// Writes an open file's buffers to disk (DOS code).
std::uint16_t CommitFile(std::uint16_t handle);

// Whether the program owns the foreground of its console.
bool IsForeground();

// The system directory held by the record at SYSDAT offset `record`.
std::string SystemDirOf(const TSysdat& sys, std::uint16_t record);

}  // namespace mdos
