/*
 * Wraps the machine layer's calls and turns their raw results into texts, maps and flags. Several
 * functions come in pairs: one takes a snapshot or makes the call, then hands the data to a
 * counterpart such as DriveMapOf or TruePathOf that works only on its arguments. The state from
 * Os() and the output sink are shared by the whole program. OwnPD, OwnVC and StationNo are only
 * read here, so they must be filled in before the functions that use them are called.
 */
#include "mdos/SysCalls.h"

#include "machine/bios/Console.h"
#include "machine/dos/Dos.h"
#include "machine/system/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {

namespace {
// A static inside the function is constructed on first use, so output works even during the
// initialization of other static objects.
std::function<void(std::string_view)>& OutputSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}
}  // namespace

// Delegating lets the other constructor move the image into its member first and build the view
// over that member, not over the temporary.
TSnapshot::TSnapshot() : TSnapshot(machine::S_ReadSysdat()) {}

TOsState& Os() {
  static TOsState state;
  return state;
}

void OsWrite(std::string_view text) {
  if (OutputSink()) {
    OutputSink()(text);
  } else {
    machine::DosWriteStdout(text);
  }
}

void SetOsOutput(std::function<void(std::string_view)> sink) { OutputSink() = std::move(sink); }

void P_Delay(std::uint16_t ticks) { machine::P_Delay(ticks); }
void P_Priority(std::uint8_t priority) { machine::P_Priority(priority); }

std::uint16_t CcbOf(const TSysdat& sys, unsigned vc) { return sys.CcbOffset(vc); }
std::uint16_t CcbOf(unsigned vc) {
  TSnapshot snap;
  return CcbOf(snap.Sys(), vc);
}

std::string StationText() { return StationTextOf(Os().StationNo); }

std::string MachineNameText() {
  std::array<std::uint8_t, 16> buf{};
  // Preset to 255, the number for which MachineNameTextOf returns an empty text.
  std::uint8_t number = 255;
  bool ok = machine::Dos_MachineName(buf, number);
  return MachineNameTextOf(ok, number, std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
}

void SwitchScreen(std::uint8_t vc) {
  if (vc == Os().OwnVC) return;
  machine::SE_SwitchScreen(vc, Os().OwnPD);
}

std::string OpenFileDrivesText() {
  TSnapshot snap;
  return DriveLettersText(snap.Sys().OpenFileDrives());
}

std::string LoggedDrivesText() {
  // Kept in the shared state, where ResetDrives later clears the bits of the drives it resets.
  Os().LoginVector = machine::Drv_LoginVec();
  return DriveLettersText(Os().LoginVector);
}

void ResetDrives(std::uint16_t mask) {
  // Login vector 0111b with mask 0010b leaves 0101b; the other drives stay logged in.
  Os().LoginVector = static_cast<std::uint16_t>(Os().LoginVector & ~mask);
  machine::Drv_Reset(mask);
}

std::uint8_t DriveKind(char letter) {
  if (letter < 'A' || letter > 'Z' || letter == 'L') return 15;
  std::uint8_t al = 0;
  // Drives count from 1 here: 'A' (41h) gives 1 and 'C' gives 3.
  if (machine::Dos_IoctlRemovable(static_cast<std::uint8_t>(letter - 0x40), al) != 0) return 15;
  return al <= 1 ? al : 15;
}

TDriveMap DriveMapOf(const TSysdat& sys, std::uint16_t ownPd) {
  TDriveMap map;
  map.target.fill(' ');
  std::uint16_t table = Pd(sys, ownPd).DriveTable();
  for (unsigned i = 0; i < 26; ++i) {
    // The table holds one word per drive, the offset of that drive's record; 0 means there is none
    // and the drive stays unmapped.
    std::uint16_t rec = sys.Word(table + 2 * i);
    if (rec == 0) continue;
    std::uint8_t physical = sys.Byte(rec);
    // The record's first byte is a 0-based drive number. If entry 4 (E) holds 2, bit 4 is set and
    // the target is 'C'; a drive that names itself is not mapped.
    if (physical != i) {
      map.mapped.set(i);
      map.target[i] = static_cast<char>('A' + physical);
    }
  }
  return map;
}

TDriveMap DriveMap() {
  TSnapshot snap;
  return DriveMapOf(snap.Sys(), Os().OwnPD);
}

std::string TruePathOf(std::string_view path, std::uint16_t code, const std::array<std::uint8_t, 79>& output) {
  if (code != 0) return std::string(path);
  // Only the zero bytes at the end are cut off, so an output filled to all 79 bytes is kept whole.
  std::size_t n = output.size();
  while (n > 0 && output[n - 1] == 0) --n;
  std::string out(reinterpret_cast<const char*>(output.data()), n);
  // Starts at 1 so that the drive letter keeps its case: "C:\DOS" becomes "C:\dos".
  for (std::size_t i = 1; i < out.size(); ++i) out[i] = LowerLetter(out[i]);
  return out;
}

std::string TruePath(std::string_view path) {
  std::array<std::uint8_t, 79> output{};
  std::uint16_t code = machine::S_ServiceTruePath(path, output);
  return TruePathOf(path, code, output);
}

bool GetFileRights(std::string_view name, std::uint16_t& rights) {
  std::uint16_t value = 0;
  // The name is cut to 78 characters, and rights is assigned only on success, so the caller's
  // value survives a failure.
  if (machine::S_ServiceRights(name.substr(0, 78), 2, value) != 0) return false;
  rights = value;
  return true;
}

void SetFileRights(std::string_view name, std::uint16_t rights) {
  // Bit 15 is never passed on: FFFFh is sent as 7FFFh.
  auto value = static_cast<std::uint16_t>(rights & 0x7FFF);
  machine::S_ServiceRights(name.substr(0, 78), 3, value);
}

std::uint16_t CommitFile(std::uint16_t handle) { return machine::Dos_Commit(handle); }

bool IsForeground() {
  // The mode word alone: the idle pass asks for it several times a second.
  std::array<std::uint8_t, 2> mode{};
  machine::S_ReadSysdatBytes(static_cast<std::uint16_t>(Os().OwnPD + machine::TPdOfs::Mode), mode);
  // The low byte comes first, as in TSysdat::Word.
  return ((mode[0] | (mode[1] << 8)) & machine::TPdOfs::ModeForeground) != 0;
}

std::string SystemDirOf(const TSysdat& sys, std::uint16_t record) {
  std::string path = sys.Bytes(record + machine::TSysDirRecOfs::Path, machine::TSysDirRecOfs::PathLength);
  // A first byte of zero means no directory, even if later bytes of the field are filled; a record
  // beyond the image gives the same result.
  if (path[0] == '\0') return {};
  while (!path.empty() && path.back() == '\0') path.pop_back();
  return path;
}

}  // namespace mdos
