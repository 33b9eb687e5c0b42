/*
 * Formats two status lines, one from the printer map bytes and one from the command processor's
 * PD. The functions ending in Of work on data handed to them; the other two fetch that data from
 * the running system first.
 */
#include "mdos/PrintMap.h"

#include "machine/dos/Dos.h"
#include "machine/system/SysCalls.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {

std::string PrintMapTextOf(const TPrintMapBuffer& buffer) {
  std::string t = "LPT1=..  LPT2=..  LPT3=..  COM1=..  COM2=..";
  struct Place {
    std::size_t byte;
    std::size_t col;
  };
  // Columns count from 0 and point at the two dots after each '='; the port names take no part in
  // the lookup.
  static constexpr Place kPlaces[] = {{2, 5}, {3, 14}, {4, 23}, {6, 32}, {7, 41}};
  for (const Place& p : kPlaces) {
    std::uint8_t v = buffer[p.byte];
    PutAt(t, p.col, v == 255 ? std::string("--") : RightNum(v, 2));
  }
  return "PRINTMAP: " + t;
}

std::string ConsoleFlagsTextOf(const Pd& commandProcessor, bool verifyOn) {
  std::uint16_t flags = commandProcessor.ConsoleFlags();
  // A paragraph is 16 bytes, so 64 make one KB: 8182 paragraphs plus 10 are 8192, shown as 128.
  auto mem = static_cast<std::uint16_t>(commandProcessor.MemoryParagraphs() + 10u);
  std::string t = "LIM=" + std::to_string(static_cast<unsigned>(commandProcessor.LimPages()) * 16u);
  t += " MEM=" + std::to_string(mem / 64u);
  t += (flags & 0x10) ? " Id=ON" : " Id=OFF";
  t += (flags & 0x04) ? " Su=ON" : " Su=OFF";
  t += (flags & 0x02) ? " Bk=ON" : " Bk=OFF";
  t += verifyOn ? " Vfy=ON" : " Vfy=OFF";
  return t;
}

}  // namespace mdos

namespace mdos {

std::string PrintMapText() {
  TPrintMapBuffer buffer{};
  machine::S_PrintMap(buffer);
  return PrintMapTextOf(buffer);
}

std::string ConsoleFlagsText() {
  TSnapshot snap;
  // Relies on ParentPD, which CheckTmpLevel sets during start-up.
  return ConsoleFlagsTextOf(Pd(snap.Sys(), Os().ParentPD), machine::Dos_GetVerify());
}

}  // namespace mdos
