/*
 * Brings the menu program up and takes it down again. Main opens the machine, initialises the OS
 * and calc layers, lets PrepareStartup turn parameters and environment into the shared ui::Startup
 * settings, then opens the terminal and runs the application on it. PrepareStartup uses machine
 * and OS state, so it comes after both are set up. An early failure returns a nonzero exit code
 * before the application runs.
 */
#include "main/Startup.h"

#include <algorithm>
#include <new>
#include <span>

#include "machine/Config.h"
#include "machine/bios/Console.h"
#include "machine/dos/Dos.h"
#include "machine/Env.h"
#include "machine/Machine.h"
#include "main/StartupTexts.h"
#include "mdos/Init.h"
#include "mdos/OsState.h"
#include "mdos/RuntimeError.h"
#include "mdos/SysCalls.h"
#include "calc/CalcSettings.h"
#include "main/Application.h"
#include "machine/bios/ConsoleImage.h"
#include "toolkit/TerminalDriver.h"
#include "ui/ToolkitBehaviour.h"
#include "ui/DosScreen.h"
#include "ui/StartupSettings.h"

namespace zmain {
namespace {

constexpr std::uint8_t kMonochromeMode = 7;

// Dos_GetCurrentDir gives the path without drive and leading backslash, so both are put in front:
// drive C and WORK\SUB make C:\WORK\SUB.
std::string CurrentDirectory() {
  char drive = machine::Dos_GetCurrentDrive();
  std::string dir;
  machine::Dos_GetCurrentDir(0, dir);
  return std::string(1, drive) + ":\\" + dir;
}

// Rows of the screen: the main console's colour screen may have up to 50,
// every other screen has 25.
unsigned ScreenRows() {
  if (machine::Bios_VideoMode() == kMonochromeMode || mdos::Os().StationNo != 0) return 25;
  // A reported 43 stays 43, 60 becomes 50 and 10 becomes 25.
  return std::clamp(machine::Bios_ScreenRows(), 25u, 50u);
}

}  // namespace

// Takes folder and console from ui::Startup(), so tempDir and consoleId must be filled in before
// the call.
void WriteRestoreDirBatch() {
  const auto& s = ui::Startup();
  std::string text = RestoreDirBatchText(CurrentDirectory());
  // Replaced whole: the menu batch never runs half a batch.
  machine::Dos_ReplaceFile(RestoreDirBatchPathOf(s.tempDir, s.consoleId),
                           std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int PrepareStartup(const std::vector<std::string>& args) {
  ui::FlushKeyboard();
  auto& s = ui::Startup();
  s = ui::TStartupSettings{};
  TCommandLine cl = ParseCommandLine(args);
  // Answered before the environment is looked at, so the usage text appears with code 5 even where
  // TEMP is unset.
  if (cl.showUsage) {
    machine::DosWriteStdout(UsageText(mdos::Os().SecurityUnknown));
    return 5;
  }
  s.writeRestoreDir = cl.writeRestoreDir;
  // Any non-empty ZELKDUP switches the mode on, even "0".
  s.dupMode = cl.dupMode || !machine::DosEnvOr("ZELKDUP").empty();

  std::string temp = machine::DosEnvOr("UTEMP");
  if (temp.empty()) temp = machine::DosEnvOr("TEMP");
  s.consoleId = machine::DosEnvOr("CONSOLE");
  std::string full;
  // Falls back to the value as given when it cannot be expanded.
  s.tempDir = !temp.empty() && machine::Dos_ExpandPath(temp, full) == 0 ? full : temp;
  s.auxBatchPath = AuxBatchPathOf(s.tempDir, s.consoleId);
  if (temp.empty() || s.consoleId.empty()) {
    machine::DosWriteStdout(EnvironmentErrorText());
    return 2;
  }
  // A replacement cut short by a crash leaves its temporary file behind.
  machine::Dos_RemoveLeftovers(s.tempDir);
  if (!calc::CalcSettings().ResultFileOff() && !calc::CalcSettings().ResultDir.empty())
    machine::Dos_RemoveLeftovers(calc::CalcSettings().ResultDir.view());
  if (s.writeRestoreDir) WriteRestoreDirBatch();
  s.firstVC = mdos::Os().StationFirstVC;
  // Covers at most eight consoles: a first one of 8 and a station end of 20 give 15.
  s.lastVC = static_cast<std::uint8_t>(std::min<unsigned>(mdos::Os().StationLastVC, s.firstVC + 7u));
  return 0;
}

int Main(const std::vector<std::string>& args) {
  machine::TConfigError err;
  if (!machine::OpenDefaultMachine(err)) {
    machine::DosWriteStdout("ZELK2: " + err.Text() + "\r\n");
    return 3;
  }
  mdos::InitOsLayer();
  calc::CalcInit();
  if (int code = PrepareStartup(args)) return code;

  toolkit::TTerminalOptions options;
  options.minRows = 25;
  options.maxRows = static_cast<int>(ScreenRows());
  options.colour = machine::Bios_VideoMode() == kMonochromeMode ? toolkit::TTerminalOptions::TColour::Monochrome
                                                                : toolkit::TTerminalOptions::TColour::Colour;
  std::string error;
  std::unique_ptr<toolkit::TTerminalDriver> driver = toolkit::TTerminalDriver::Open(options, error);
  if (!driver) {
    machine::DosWriteStdout("ZELK2: " + error + "\r\n");
    return 3;
  }
  // The hooks below keep this bare pointer, so they may run only while driver lives, which is
  // until Main returns.
  toolkit::TTerminalDriver* screen = driver.get();
  // A terminal without an alternate screen forgot the DOS screen: it gets
  // the console's image back.
  ui::SetDosScreenHooks(
      [screen] {
        screen->Suspend();
        if (!screen->HasAlternateScreen()) machine::Console_ShowImage();
      },
      [screen] { screen->Resume(); });
  ui::InstallToolkitBehaviour();
  mdos::SetRuntimeErrorHook([] { ui::RestoreDosScreen(); });
  try {
    RunApplication(*driver);
  } catch (const std::bad_alloc&) {
    mdos::RuntimeError(mdos::kRtOutOfMemory, "ZELK2");
  }

  // The DOS screen comes back first, so that the banner is written to it and not to the menu's
  // screen.
  ui::RestoreDosScreen();
  machine::DosWriteStdout(ClosingBannerText(machine::Bios_VideoMode() == kMonochromeMode));
  mdos::P_Delay(6);
  // 1 tells the menu batch that the user left; 0 would announce an auxiliary batch to run.
  return 1;
}

}  // namespace zmain
