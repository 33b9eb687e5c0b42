#pragma once
// Writing the auxiliary batch and handing the console back to the menu batch.

#include <cstdint>
#include <string_view>

#include "command/AuxBatch.h"

namespace command {

// The current date and time of the host clock.
TDateTime Now();

// Writes the whole auxiliary batch to `path`. The file is readable by its
// owner only: it may hold file passwords. Returns 0 or the DOS error code;
// when a write fails after the file was created, the half file is removed.
std::uint16_t WriteAuxBatchFile(std::string_view path, std::string_view bytes);

// Writes the file to the start-up settings' AuxBatchPath; when that fails it
// shows the DOS screen, writes "ERROR CREATING " + path and ends the program
// with exit code 4.
void WriteAuxBatchOrExit(std::string_view bytes);

// The hand-over: shows the DOS screen, types the echo line, sets the owner-only
// rights when security is active, pauses, flushes the keyboard and ends the
// program with exit code 0. `finalPause` ticks come after the rights for a
// command file and a program launch, before them for a direct command.
[[noreturn]] void HandOver(std::string_view echoLine, TTypingRule rule, unsigned finalPause);

// Ticks of the final pause of a command file: 30, plus 5 per parameter
// position gathered when the file has instructions.
unsigned CommandFileFinalPause(bool hasInstructions, std::size_t parameterPositions);

}  // namespace command
