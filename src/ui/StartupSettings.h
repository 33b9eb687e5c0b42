#pragma once
// The start-up settings of one run: taken once from the environment and the
// command line before the application starts, read by many parts of the
// program (the auxiliary batch, the catalogue, the status window).

#include <cstdint>

#include "machine/BString.h"

namespace ui {

struct TStartupSettings {
  machine::PathStr tempDir;       // UTEMP, else TEMP, as a full DOS path
  machine::ConsoleStr consoleId;  // CONSOLE, cut to 3 characters
  machine::PathStr auxBatchPath;  // tempDir + "\AUX" + consoleId + ".BAT"
  bool dupMode = false;           // ZELKDUP set or parameter DUP
  bool writeRestoreDir = false;   // parameter OCD
  std::uint8_t firstVC = 0;       // first and last virtual console of this terminal
  std::uint8_t lastVC = 0;
};

// The settings of this run (one instance, set by start-up).
TStartupSettings& Startup();

}  // namespace ui
