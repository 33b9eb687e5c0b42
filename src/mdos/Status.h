#pragma once
// Process, console, printer and aux port status texts for the status window.
// Each call reads the system data it needs from the given image and builds a
// fresh text; nothing is kept between calls.

#include <cstdint>
#include <string>

#include "mdos/OsState.h"
#include "mdos/SysView.h"

namespace mdos {

inline constexpr std::size_t kProcessLineWidth = 72;
inline constexpr std::size_t kCellWidth = 12;

// Name of a process state (PD byte 04h); "ERROR" for an unknown state.
std::string ProcessStateName(std::uint8_t state);

// The 72-character line of virtual console vc. Without showAll ("applic."
// mode) a console owned by a system process leaves columns 5-44 blank.
std::string ProcessLine(const TSysdat& sys, const TOsState& os, unsigned vc, bool showAll);

// Memory of the process whose PD lies at pdOffset, in KB: at most 6 memory
// descriptors, each rounded up to 1024 paragraphs.
unsigned ProcessMemoryKB(const TSysdat& sys, std::uint16_t pdOffset);

// The 12-character cells of printer block n and aux port block n; blank at or
// beyond the system's count.
std::string PrinterCell(const TSysdat& sys, const TOsState& os, unsigned n);
std::string AuxCell(const TSysdat& sys, const TOsState& os, unsigned n);

// The same, read from the running system's data.
std::string ProcessLine(unsigned vc, bool showAll);
std::string PrinterCell(unsigned n);
std::string AuxCell(unsigned n);

}  // namespace mdos
