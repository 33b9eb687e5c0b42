#include <cstdlib>

#include "calc/CalcHost.h"
#include "machine/bios/Console.h"
#include "machine/dos/Dos.h"
#include "machine/Env.h"

namespace calc {

std::string TMachineCalcHost::Env(std::string_view name) { return machine::DosEnvOr(name); }

bool TMachineCalcHost::ReadFileAt(std::string_view dosPath, std::size_t offset, std::span<std::uint8_t> out,
                                  std::size_t& got) {
  got = 0;
  std::uint16_t handle = 0;
  if (machine::Dos_Open(dosPath, machine::kOpenRead, handle) != 0) return false;
  std::uint64_t pos = 0;
  if (machine::Dos_Seek(handle, static_cast<std::int64_t>(offset), machine::kSeekSet, pos) == 0 &&
      pos == offset) {
    // A short or failed read leaves got below the size asked for, which the
    // caller reports; the file was opened, so this still counts as read.
    if (machine::Dos_Read(handle, out, got) != 0) got = 0;
  }
  machine::Dos_Close(handle);
  return true;
}

bool TMachineCalcHost::WriteFileStart(std::string_view dosPath, std::span<const std::uint8_t> bytes) {
  return machine::Dos_ReplaceFile(dosPath, bytes, true) == 0;
}

void TMachineCalcHost::Bell() { machine::DosWriteStdout("\a"); }

void TMachineCalcHost::Exit(int code, std::string_view message) {
  if (beforeExit) beforeExit();
  machine::DosWriteStdout(message);
  std::exit(code);
}

TMachineCalcHost& MachineCalcHost() {
  static TMachineCalcHost host;
  return host;
}

}  // namespace calc
