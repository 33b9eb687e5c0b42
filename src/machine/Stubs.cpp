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

unsigned TConfig::ConsoleCount() const {
  unsigned n = 0;
  for (const auto& s : stations) n += s.consoles;
  return n;
}
int TConfig::StationOfConsole(unsigned vc) const {
  unsigned first = 0;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (vc < first + stations[i].consoles) return static_cast<int>(i);
    first += stations[i].consoles;
  }
  return -1;
}
unsigned TConfig::FirstConsoleOf(unsigned station) const {
  unsigned first = 0;
  for (unsigned i = 0; i < station && i < stations.size(); ++i) first += stations[i].consoles;
  return first;
}
const TDriveConfig* TConfig::Drive(char letter) const {
  for (const auto& d : drives)
    if (d.letter == letter) return &d;
  return nullptr;
}
TPrintMap TConfig::PrintMapOf(unsigned vc) const {
  if (vc < consoleMaps.size()) return consoleMaps[vc];
  int st = StationOfConsole(vc);
  return st >= 0 ? stations[static_cast<std::size_t>(st)].printMap : TPrintMap{};
}
std::string TConfigError::Text() const {
  std::string s = file;
  if (line) s += ":" + std::to_string(line);
  s += ":";
  if (!key.empty()) s += " key '" + key + "':";
  return s + " " + message;
}
TConfig DefaultConfig() {
  TConfig c;
  c.drives.push_back({'C', "/", TDriveKind::Fixed, "", ""});
  c.stations.push_back({});
  return c;
}
bool ParseConfig(const std::string&, const std::string& file, TConfig&, TConfigError& err) {
  err = {file, 0, "", "not yet readable"};
  return false;
}
bool LoadConfig(const std::string& path, TConfig&, TConfigError& err) {
  err = {path, 0, "", "not yet readable"};
  return false;
}
std::string FormatConfig(const TConfig&) { return {}; }

namespace {
std::unique_ptr<TMachine> gMachine;
std::string gOpenError = "not opened";
}  // namespace
bool OpenMachine(const std::string& dir, TConfigError& err) {
  err = {dir, 0, "", "not yet built"};
  return false;
}
bool OpenDefaultMachine(TConfigError& err) { return OpenMachine(DefaultMachineDir(), err); }
std::string DefaultMachineDir() {
  const char* m = std::getenv("MDOS_MACHINE");
  return m ? m : "";
}
TMachine& Machine() {
  if (!gMachine) gMachine = std::make_unique<TMachine>("", DefaultConfig());
  return *gMachine;
}
bool MachineIsOpen() { return false; }
const std::string& MachineOpenError() { return gOpenError; }
bool CreateMachineDir(const std::string&, const TConfig&, std::string& error) {
  error = "not yet built";
  return false;
}
TStateLock::TStateLock(const std::string&) {}
TStateLock::~TStateLock() {}
bool ReadStateFile(const std::string&, std::string&) { return false; }
bool WriteStateFile(const std::string&, const std::string&) { return false; }

char DosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string DosUpperText(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = DosUpper(c);
  return r;
}
char DosLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string DosLowerText(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = DosLower(c);
  return r;
}
bool IsDosNameChar(char) { return false; }
bool IsDos83(std::string_view) { return false; }
std::string ToFcbForm(std::string_view) { return std::string(11, ' '); }
bool WildMatch(std::string_view, std::string_view) { return false; }
bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }
std::vector<std::string> AssignDosNames(const std::vector<THostEntry>& e) { return std::vector<std::string>(e.size()); }
TDosPath SplitDosPath(std::string_view) { return {}; }
void SplitPassword(std::string_view in, std::string& name, std::string& password) {
  auto p = in.find(';');
  name = std::string(in.substr(0, p));
  password = p == std::string_view::npos ? "" : std::string(in.substr(p + 1));
}
std::uint16_t ExpandDosPath(std::string_view, char, const std::function<std::string(char)>&, std::string&) {
  return kErrPathNotFound;
}
std::uint16_t PackDosDate(int, int, int) { return 0x21; }
std::uint16_t PackDosTime(int, int, int) { return 0; }
std::uint32_t PackDosDateTime(std::time_t) { return 0x00210000; }
void UnpackDosDate(std::uint16_t, int& y, int& m, int& d) { y = 1980; m = 1; d = 1; }
void UnpackDosTime(std::uint16_t, int& h, int& m, int& s) { h = m = s = 0; }

bool Dos_DriveExists(char) { return false; }
std::uint16_t Dos_DriveMask() { return 0; }
std::uint8_t Dos_LastDrive() { return 16; }
char Dos_GetCurrentDrive() { return 'C'; }
std::uint16_t Dos_SetCurrentDrive(char) { return kErrInvalidDrive; }
std::uint16_t Dos_GetCurrentDir(char, std::string& dir) { dir.clear(); return kErrInvalidDrive; }
std::uint16_t Dos_ChDir(std::string_view) { return kErrPathNotFound; }
std::uint16_t Dos_ExpandPath(std::string_view, std::string&) { return kErrPathNotFound; }
std::uint16_t Dos_HostPath(std::string_view, std::string&) { return kErrPathNotFound; }
bool Dos_DosPathOfHost(const std::string&, std::string& d) { d.clear(); return false; }
std::uint16_t Dos_FindFirst(std::string_view, std::uint8_t, TSearchRec&) { return kErrPathNotFound; }
std::uint16_t Dos_FindNext(TSearchRec&) { return kErrNoMoreFiles; }
std::uint16_t Dos_Open(std::string_view, std::uint8_t, std::uint16_t&) { return kErrFileNotFound; }
std::uint16_t Dos_Create(std::string_view, std::uint8_t, std::uint16_t&) { return kErrPathNotFound; }
std::uint16_t Dos_CreateNew(std::string_view, std::uint8_t, std::uint16_t&) { return kErrPathNotFound; }
std::uint16_t Dos_Append(std::string_view, std::uint16_t&) { return kErrPathNotFound; }
std::uint16_t Dos_Read(std::uint16_t, std::span<std::uint8_t>, std::size_t& got) { got = 0; return kErrInvalidHandle; }
std::uint16_t Dos_Write(std::uint16_t, std::span<const std::uint8_t>, std::size_t& w) { w = 0; return kErrInvalidHandle; }
std::uint16_t Dos_Seek(std::uint16_t, std::int64_t, std::uint8_t, std::uint64_t& p) { p = 0; return kErrInvalidHandle; }
std::uint16_t Dos_Commit(std::uint16_t) { return kErrInvalidHandle; }
std::uint16_t Dos_Close(std::uint16_t) { return kErrInvalidHandle; }
std::uint16_t Dos_Delete(std::string_view) { return kErrFileNotFound; }
std::uint16_t Dos_Rename(std::string_view, std::string_view) { return kErrFileNotFound; }
std::uint16_t Dos_MkDir(std::string_view) { return kErrPathNotFound; }
std::uint16_t Dos_RmDir(std::string_view) { return kErrPathNotFound; }
std::uint16_t Dos_GetAttr(std::string_view, std::uint8_t& a) { a = 0; return kErrFileNotFound; }
std::uint16_t Dos_GetFileDateTime(std::uint16_t, std::uint32_t& dt) { dt = 0; return kErrInvalidHandle; }
std::uint16_t Dos_DiskFree(std::uint8_t, TDiskFree& out) { out = {}; return kErrInvalidDrive; }
std::uint16_t Dos_IoctlRemovable(std::uint8_t, std::uint8_t& al) { al = 0; return kErrInvalidDrive; }
std::uint16_t Dos_IoctlRemote(std::uint8_t, std::uint16_t& dx) { dx = 0; return kErrInvalidDrive; }
bool Dos_MachineName(std::span<std::uint8_t, 16>, std::uint8_t& n) { n = 255; return false; }
bool Dos_GetVerify() { return false; }
void Dos_SetVerify(bool) {}
std::uint16_t Dos_OsVersion() { return 0x1464; }
void Dos_CloseAll() {}

TSysdatImage S_ReadSysdat() { return {}; }
void S_ReadSysdatBytes(std::uint16_t, std::span<std::uint8_t> out) { std::fill(out.begin(), out.end(), 0); }
bool LoadSysdatImage(const std::string&, TSysdatImage&) { return false; }
bool SaveSysdatImage(const std::string&, const TSysdatImage&) { return false; }
TSysdatBuilder::TSysdatBuilder(std::uint16_t segment) { img_.segment = segment; }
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
TSysdatImage TSysdatBuilder::Image() { return img_; }
void TSysdatBuilder::WriteTables() {}

std::uint16_t ClaimConsole(int, int, std::uint8_t& claimed, const std::string&) { claimed = 0; return kErrInvalidDrive; }
void ReleaseConsole(std::uint8_t) {}
void SetConsoleGlobalPassword(std::uint8_t, std::uint16_t) {}
std::vector<TConsoleClaim> ConsoleClaims() { return {}; }
bool ReadHostProcess(pid_t, THostProcess&) { return false; }
std::vector<pid_t> HostChildren(pid_t) { return {}; }
TProcessView ViewOfProcess(pid_t) { return {}; }
pid_t ConsoleOwner(std::uint8_t) { return 0; }
int OwnConsole() { return -1; }
void SetShownConsole(std::uint8_t) {}
std::uint8_t ShownConsole() { return 0; }

std::uint16_t S_Sysdat() { return 0x0100; }
TFarPtr P_PdAddr() { return {}; }
std::uint16_t Drv_LoginVec() { return 0; }
std::uint16_t Drv_Reset(std::uint16_t) { return 0; }
void P_Delay(std::uint16_t ticks) { SleepTicks(ticks); }
void P_Priority(std::uint8_t) {}
std::uint8_t CurrentPriority() { return 200; }
std::uint16_t S_ServiceRights(std::string_view, std::uint16_t, std::uint16_t& r) { r = 0xFFFF; return kErrInvalidFunction; }
std::uint16_t S_ServiceIdentity(std::uint16_t, std::uint16_t& r) { r = 0xFFFF; return kErrInvalidFunction; }
std::uint16_t S_ServiceTruePath(std::string_view, std::array<std::uint8_t, 79>& o) { o.fill(0); return kErrInvalidFunction; }
std::uint16_t S_PrintMap(std::span<std::uint8_t, 10> b) { std::fill(b.begin(), b.end(), 255); return 0; }
std::uint16_t SE_SwitchScreen(std::uint8_t, std::uint16_t) { return 0; }
std::uint16_t SE_SystemDirRecord(std::uint16_t) { return 0; }

std::uint16_t Q_Make(std::span<const std::uint8_t>) { return kQErrNoQueueDescriptors; }
std::uint16_t Q_Open(std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CRead(std::span<std::uint8_t>, std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CPeek(std::span<std::uint8_t>, std::span<std::uint8_t>) { return kQErrNoSuchQueue; }
std::uint16_t Q_CWrite(std::span<std::uint8_t>, std::span<const std::uint8_t>) { return kQErrNoSuchQueue; }
std::vector<TQueueInfo> ListQueues() { return {}; }
std::uint16_t Q_Delete(const std::string&) { return kQErrNoSuchQueue; }

std::uint16_t PasswordWord(std::string_view) { return 0; }
bool SecurityOn() { return false; }
bool OwnIdentity(TIdentity& out) { out = {}; return false; }
bool ReadFileSecurity(const std::string&, TFileSecurity& out) { out = {}; return false; }
std::uint16_t WriteFileSecurity(const std::string&, const TFileSecurity&) { return kErrAccessDenied; }
std::uint16_t RightsFromMode(unsigned) { return 0; }
bool AccessAllowed(const TFileSecurity&, const TIdentity&, std::uint16_t) { return false; }
std::uint16_t CheckPassword(const TFileSecurity&, std::string_view, std::uint16_t) { return kErrInvalidPassword; }
void StoreSecurityEntry(unsigned, const TSecAreaEntry&) {}
bool LoadSecurityEntries(TSecAreaEntry (&)[4]) { return false; }

std::string TEscapeTranslator::Translate(std::string_view b) { return std::string(b); }
std::string TEscapeTranslator::Finish() { return {}; }
std::uint16_t DosWriteStdout(std::string_view b) { return DosWriteFd(1, b); }
std::uint16_t DosWriteFd(int, std::string_view) { return kErrInvalidHandle; }
std::uint8_t Bios_VideoMode() { return 3; }
unsigned Bios_ScreenRows() { return 25; }
std::uint8_t Bios_KeyboardFlags() { return 0; }
std::uint32_t Bios_TimeOfDayTicks() { return 0; }
void Bios_FlushKeyboard() {}
void Bios_Beep(unsigned, unsigned) {}

std::optional<std::string> GetDosEnv(std::string_view) { return std::nullopt; }
std::string DosEnvOr(std::string_view, std::string_view f) { return std::string(f); }

TTestMachine::TTestMachine(bool) { cfg = DefaultConfig(); }
TTestMachine::~TTestMachine() {}
bool TTestMachine::Apply() { return false; }
bool TTestMachine::UseImage(const TSysdatImage&) { return false; }
std::string TTestMachine::Drive(char) const { return {}; }
bool TTestMachine::WriteFile(char, const std::string&, const std::string&) const { return false; }

}  // namespace machine
