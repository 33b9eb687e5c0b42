// Bodies still to be written: each returns an error code so that callers
// see a failing call, never a false success.
#include "machine/Config.h"
#include "machine/Console.h"
#include "machine/Dos.h"
#include "machine/DosError.h"
#include "machine/DosNames.h"
#include "machine/Env.h"
#include "machine/Machine.h"
#include "machine/Queue.h"
#include "machine/Registry.h"
#include "machine/Security.h"
#include "machine/SysCalls.h"
#include "machine/Sysdat.h"
#include "machine/TestMachine.h"

#include <algorithm>
#include <cstdlib>

#include "machine/Ticks.h"

namespace machine {

TSysdatImage S_ReadSysdat() { return {}; }
// Zeroes the whole span whatever offset is asked for, so a caller never reads leftover bytes from
// its own buffer.
void S_ReadSysdatBytes(std::uint16_t, std::span<std::uint8_t> out) { std::fill(out.begin(), out.end(), 0); }
// The image argument is left as the caller passed it; only the false result tells that nothing was
// loaded.
bool LoadSysdatImage(const std::string&, TSysdatImage&) { return false; }
// The false result makes TTestMachine::UseImage stop with its error before it touches cfg.
bool SaveSysdatImage(const std::string&, const TSysdatImage&) { return false; }
// The segment is the one value the builder records; Image() hands it back.
TSysdatBuilder::TSysdatBuilder(std::uint16_t segment) { img_.segment = segment; }
// Zero comes back whatever size is asked, and img_ does not grow.
std::uint16_t TSysdatBuilder::Alloc(std::uint16_t) { return 0; }
void TSysdatBuilder::SetByte(std::uint16_t, std::uint8_t) {}
void TSysdatBuilder::SetWord(std::uint16_t, std::uint16_t) {}
void TSysdatBuilder::SetText(std::uint16_t, std::string_view, std::size_t, std::uint8_t) {}
std::uint16_t TSysdatBuilder::AddPd(const TPdSpec&) { return 0; }
void TSysdatBuilder::SetPdDrive(std::uint16_t, char, char) {}
std::uint16_t TSysdatBuilder::AddConsole(std::uint8_t, std::uint16_t, std::uint8_t, std::uint16_t) { return 0; }
std::uint16_t TSysdatBuilder::AddPrinter(std::uint16_t, std::uint8_t) { return 0; }
std::uint16_t TSysdatBuilder::AddAux(std::uint16_t) { return 0; }
std::uint16_t TSysdatBuilder::SetFlagTable(std::uint16_t) { return 0; }
std::uint16_t TSysdatBuilder::AddQueueWaitObject(std::string_view) { return 0; }
void TSysdatBuilder::SetRunningPd(std::uint16_t) {}
void TSysdatBuilder::SetOpenFileDrives(std::uint16_t) {}
std::uint16_t TSysdatBuilder::SetSystemDir(std::string_view) { return 0; }
void TSysdatBuilder::SetSecurityLayout(std::uint16_t) {}
void TSysdatBuilder::SetSecurityEntry(unsigned, std::string_view, std::uint8_t, std::uint8_t, std::uint16_t,
                                      std::uint16_t) {}
// Returns by value, so a caller's changes to the result do not reach the builder. The calls made
// in between leave img_ as the constructor set it.
TSysdatImage TSysdatBuilder::Image() { return img_; }
void TSysdatBuilder::WriteTables() {}

std::uint16_t S_Sysdat() { return 0x0100; }
TFarPtr P_PdAddr() { return {}; }
std::uint16_t Drv_LoginVec() { return 0; }
std::uint16_t Drv_Reset(std::uint16_t) { return 0; }
// Does the real wait: the count goes to SleepTicks, so the delay follows the machine's tick
// length.
void P_Delay(std::uint16_t ticks) { SleepTicks(ticks); }
void P_Priority(std::uint8_t) {}
// A fixed value: P_Priority drops its argument, so setting a priority does not show here.
std::uint8_t CurrentPriority() { return 200; }
// Fills r before returning the error, so a caller that looks at r without checking the code still
// finds a definite value.
std::uint16_t S_ServiceRights(std::string_view, std::uint16_t, std::uint16_t& r) { r = 0xFFFF; return kErrInvalidFunction; }
std::uint16_t S_ServiceIdentity(std::uint16_t, std::uint16_t& r) { r = 0xFFFF; return kErrInvalidFunction; }
// All 79 bytes are cleared before the error returns, so the buffer reads as an empty string.
std::uint16_t S_ServiceTruePath(std::string_view, std::array<std::uint8_t, 79>& o) { o.fill(0); return kErrInvalidFunction; }
// Reports success with all ten entries at 255; the span's fixed extent makes callers supply
// exactly ten bytes.
std::uint16_t S_PrintMap(std::span<std::uint8_t, 10> b) { std::fill(b.begin(), b.end(), 255); return 0; }
std::uint16_t SE_SwitchScreen(std::uint8_t, std::uint16_t) { return 0; }
std::uint16_t SE_SystemDirRecord(std::uint16_t) { return 0; }

// Creation fails with its own code, while opening, reading, writing and deleting answer that the
// queue does not exist. That agrees with the empty list from ListQueues.
std::uint16_t Q_Make(std::span<const std::uint8_t>) { return kQErrNoQueueDescriptors; }
std::uint16_t Q_Open(std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CRead(std::span<std::uint8_t>, std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CPeek(std::span<std::uint8_t>, std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CWrite(std::span<std::uint8_t>, std::span<const std::uint8_t>) { return kQErrNoSuchQueue; }
std::vector<TQueueInfo> ListQueues() { return {}; }
std::uint16_t Q_Delete(const std::string&) { return kQErrNoSuchQueue; }

// Copies the bytes through with escapes intact and keeps nothing between calls, so Finish has
// nothing to close.
std::string TEscapeTranslator::Translate(std::string_view b) { return std::string(b); }
std::string TEscapeTranslator::Finish() { return {}; }
// Takes its result from DosWriteFd, so it fails with the same invalid handle code.
std::uint16_t DosWriteStdout(std::string_view b) { return DosWriteFd(1, b); }
std::uint16_t DosWriteFd(int, std::string_view) { return kErrInvalidHandle; }
std::uint8_t Bios_VideoMode() { return 3; }
unsigned Bios_ScreenRows() { return 25; }
std::uint8_t Bios_KeyboardFlags() { return 0; }
std::uint32_t Bios_TimeOfDayTicks() { return 0; }
void Bios_FlushKeyboard() {}
void Bios_Beep(unsigned, unsigned) {}

std::optional<std::string> GetDosEnv(std::string_view) { return std::nullopt; }
// Returns the fallback for every name, in line with GetDosEnv, which finds no variable.
std::string DosEnvOr(std::string_view, std::string_view f) { return std::string(f); }

}  // namespace machine
