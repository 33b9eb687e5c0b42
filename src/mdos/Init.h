#pragma once
// Start-up of the operating-system layer: checks the system and the command
// level, identifies the own process, console and station, reads the
// environment, detects the file security and opens the own mail queue.

#include "mdos/Fault.h"
#include "mdos/OsState.h"
#include "mdos/SysView.h"

namespace mdos {

// Runs every step into `os` and returns the first fatal fault (code 0 when
// the layer is ready). Nothing is written; the fault carries the text.
TFault StartOsLayer(TOsState& os);

// Runs StartOsLayer on the global state; on a fault writes its text to the
// DOS standard output and ends the program with its exit code.
void InitOsLayer();

// Station identification over a system data image: sets StationNo,
// StationFirstVC and StationLastVC of os from os.OwnVC. consoleCount bounds
// the upward walk (no console at or above it is read).
void IdentifyStation(const TSysdat& sys, unsigned consoleCount, TOsState& os);

// Whether the system is of this family and recent enough (DOS 4451h).
bool CheckOsVersion();

// Takes the parent process from the own PD into os.ParentPD; a fault unless
// the parent is a console's command processor (name starting with "Tmp").
TFault CheckTmpLevel(const TSysdat& sys, TOsState& os);

// Index 0..2 of the security layout whose probe matches, -1 for none.
int SecurityLayoutOf(const TSysdat& sys);

}  // namespace mdos
