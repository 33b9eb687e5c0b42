/*
 * Ends the program in a fixed order: the installed hook runs, the message goes to standard output,
 * and the process exits with the error number.
 */
#include "mdos/RuntimeError.h"

#include <cstdlib>

#include "machine/bios/Console.h"

namespace mdos {
namespace {

std::function<void()>& Hook() {
  // Built on first use, so the hook can be set at any point of start-up.
  static std::function<void()> hook;
  return hook;
}

}  // namespace

std::string RuntimeErrorText(int number, std::string_view location) {
  std::string out = "Laufzeitfehler Nr. " + std::to_string(number) + " bei " + std::string(location) + ".\r\n";
  out += "Please report this error to the ZELK2 for Linux project, as its README describes.\r\n";
  return out;
}

void SetRuntimeErrorHook(std::function<void()> beforeMessage) { Hook() = std::move(beforeMessage); }

void RuntimeError(int number, std::string_view location) {
  if (auto hook = std::move(Hook())) hook();  // once, even if the hook fails again
  machine::DosWriteStdout(RuntimeErrorText(number, location));
  // Keeps one byte as the exit code; 203 passes unchanged.
  std::exit(number & 0xFF);
}

}  // namespace mdos
