/*
 * Puts the finished batch on disk and then leaves the program with the command typed out on the
 * DOS screen. WriteAuxBatchOrExit has to run before HandOver, which may set rights on the same
 * path and does not return. Both leave through std::exit, so destructors of local objects further
 * up the call stack do not run.
 */
#include "command/HandOver.h"

#include <chrono>
#include <cstdlib>
#include <span>
#include <string>

#include "machine/bios/Clock.h"
#include "machine/bios/Console.h"
#include "machine/dos/Dos.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "ui/DosScreen.h"
#include "ui/StartupSettings.h"

namespace command {
namespace {

// Owner may read, write and delete; group and world may not.
constexpr std::uint16_t kOwnerOnlyRights = 0x0DD0;

void Type(char c) { machine::DosWriteStdout(std::string_view(&c, 1)); }

}  // namespace

TDateTime Now() {
  machine::TLocalTime t = machine::Dos_GetDateTime();
  return TDateTime{t.year, t.month, t.day, t.weekday, t.hour, t.minute};
}

std::uint16_t WriteAuxBatchFile(std::string_view path, std::string_view bytes) {
  std::uint16_t handle = 0;
  if (std::uint16_t rc = machine::Dos_CreatePrivate(path, handle)) return rc;
  std::size_t written = 0;
  std::uint16_t rc = machine::Dos_Write(
      handle, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), written);
  // A short write can come back without an error code, so the byte count is compared as well.
  if (rc == 0 && written != bytes.size()) rc = 39;  // disk full
  if (rc == 0) rc = machine::Dos_Commit(handle);
  // The handle is closed even after a failure; a close error is reported only when nothing failed
  // earlier.
  std::uint16_t closed = machine::Dos_Close(handle);
  if (rc == 0) rc = closed;
  if (rc != 0) machine::Dos_Delete(path);  // a half file must never be run
  return rc;
}

void WriteAuxBatchOrExit(std::string_view bytes) {
  const auto& path = ui::Startup().auxBatchPath;
  if (WriteAuxBatchFile(path, bytes) == 0) return;
  ui::RestoreDosScreen();
  machine::DosWriteStdout("\r\nERROR CREATING " + path.str() + "\n\a\r\n");
  std::exit(4);
}

void HandOver(std::string_view echoLine, TTypingRule rule, unsigned finalPause) {
  ui::RestoreDosScreen();
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // \x1B escape.
  machine::DosWriteStdout("\x1B" "b7\x1B" "c0");
  TTypingPlan plan = PlanTyping(echoLine, rule);
  for (const TTypingStep& step : plan.steps) {
    if (step.pauseBefore) mdos::P_Delay(static_cast<std::uint16_t>(step.pauseBefore));
    Type(step.ch);
    if (step.pauseAfter) mdos::P_Delay(static_cast<std::uint16_t>(step.pauseAfter));
  }
  if (plan.pauseAfterLine) mdos::P_Delay(static_cast<std::uint16_t>(plan.pauseAfterLine));
  machine::DosWriteStdout("\r\n");
  // Exactly one of the two final pauses below runs, and this flag decides on which side of the
  // rights change it falls.
  bool pauseFirst = rule == TTypingRule::DirectCommand;
  if (pauseFirst) mdos::P_Delay(static_cast<std::uint16_t>(finalPause));
  if (mdos::Os().UserNo != mdos::kNoSecurity) mdos::SetFileRights(ui::Startup().auxBatchPath, kOwnerOnlyRights);
  if (!pauseFirst) mdos::P_Delay(static_cast<std::uint16_t>(finalPause));
  ui::FlushKeyboard();
  std::exit(0);
}

unsigned CommandFileFinalPause(bool hasInstructions, std::size_t parameterPositions) {
  // Three positions with instructions give 30 + 15 = 45 ticks; without instructions the count is
  // ignored.
  return 30 + (hasInstructions ? 5 * static_cast<unsigned>(parameterPositions) : 0);
}

}  // namespace command
