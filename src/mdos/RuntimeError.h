#pragma once
// The run-time error exit: an unexpected failure (an I/O error on a file
// being written, exhausted memory) ends the program with a message naming
// the error and where it happened, after the terminal was given back.

#include <functional>
#include <string>
#include <string_view>

namespace mdos {

// Error numbers of the run-time error exit.
inline constexpr int kRtDiskWrite = 101;
inline constexpr int kRtFileNotOpen = 103;
inline constexpr int kRtOutOfMemory = 203;

// "Laufzeitfehler Nr. 101 bei C:\TMP\CALC.$$$." and the request to report it.
std::string RuntimeErrorText(int number, std::string_view location);

// What runs before the message is written (start-up installs the return to
// the DOS screen).
void SetRuntimeErrorHook(std::function<void()> beforeMessage);

// Writes the message to the DOS standard output and ends the program with
// the error number as exit code.
[[noreturn]] void RuntimeError(int number, std::string_view location);

}  // namespace mdos
