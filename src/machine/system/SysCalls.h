#pragma once
// The multi-user system's calls (interrupt E0h), its internal entry point
// and the DOS calls that only this system answers, as the program's OS
// layer makes them. Registers become parameters and results; memory blocks
// the real calls point at (queue blocks, parameter blocks, buffers) are
// passed as byte spans in their documented layouts (SysdatLayout.h).
// Codes as the system returns them: 0 = success.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace machine {

struct TFarPtr {
  std::uint16_t seg = 0;
  std::uint16_t off = 0;
};

// 154 S_Sysdat: the SYSDAT segment.
std::uint16_t S_Sysdat();
// 156 P_PdAddr: the calling process's PD (normally in the SYSDAT segment).
TFarPtr P_PdAddr();
// 24 Drv_LoginVec: mask of logged-in drives, bit 0 = A.
std::uint16_t Drv_LoginVec();
// 37 Drv_Reset: logs the drives of the mask out; their next access logs
// them in again.
std::uint16_t Drv_Reset(std::uint16_t mask);
// 141 P_Delay: sleeps whole ticks; 0 gives up the processor once.
void P_Delay(std::uint16_t ticks);
// 145 P_Priority: the calling process's priority (lower = more urgent;
// 200 normal). Recorded; the host scheduler is not changed.
void P_Priority(std::uint8_t priority);
std::uint8_t CurrentPriority();

// 113 S_Service, one function per service used:
// 11 file access rights: mode 2 reads the rights word of a file or
// directory into rights, mode 3 sets it (only the owner may). Codes: 0, 2,
// 3, 5, 1 (security off or bad mode).
std::uint16_t S_ServiceRights(std::string_view dosName, std::uint16_t mode, std::uint16_t& rights);
// 26 user identity of the logged-in host user: mode 0 gives the default
// rights in result, mode 2 group (high byte) and user (low byte). Code 1
// when security is off or the login is not in the machine's user table.
std::uint16_t S_ServiceIdentity(std::uint16_t mode, std::uint16_t& result);
// 28 true path: for a path on a mapped drive the path on its physical drive
// ("N:\" -> "C:\WORK\"), other paths expanded. Output zero-padded.
std::uint16_t S_ServiceTruePath(std::string_view input, std::array<std::uint8_t, 79>& output);

// 184 S_PrintMap (through DOS 4459h): fills the 10-byte printer map buffer
// of the caller's console (bytes 2-4 LPT1-3, 6-7 COM1-2, 255 = not mapped).
std::uint16_t S_PrintMap(std::span<std::uint8_t, 10> buffer);

// The internal entry point (far call to SYSDAT 28h):
// AX=13h CX=3 SwitchScreen: shows console vc on the main console's screen.
std::uint16_t SE_SwitchScreen(std::uint8_t vc, std::uint16_t ownPd);
// AX=0Eh CX=0Dh: SYSDAT offset (BX) of the system directory record.
std::uint16_t SE_SystemDirRecord(std::uint16_t runningPd);

// Queue calls, 134 Q_Make, 135 Q_Open, 138 Q_CRead, 182 Q_CPeek, 140
// Q_CWrite: see Queue.h.

}  // namespace machine
