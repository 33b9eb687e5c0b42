#pragma once
// The printer map and the console settings line of the status window.

#include <array>
#include <cstdint>
#include <string>

#include "mdos/SysView.h"

namespace mdos {

using TPrintMapBuffer = std::array<std::uint8_t, 10>;

// "PRINTMAP: LPT1=..  LPT2=..  LPT3=..  COM1=..  COM2=.." from the buffer
// that the system's printer-map call fills (bytes 2, 3, 4, 6, 7).
std::string PrintMapTextOf(const TPrintMapBuffer& buffer);

// "LIM=.. MEM=.. Id=.. Su=.. Bk=.. Vfy=.." from the command processor's PD.
std::string ConsoleFlagsTextOf(const Pd& commandProcessor, bool verifyOn);

// The same, asked from the running system.
std::string PrintMapText();
std::string ConsoleFlagsText();

}  // namespace mdos
