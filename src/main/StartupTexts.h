#pragma once
// The texts and rules of start-up and of the normal end: command-line
// parameters, the environment error, the usage text, the closing banner, the
// and the restore-directory batch.

#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"

namespace zmain {

struct TCommandLine {
  bool showUsage = false;       // a "?" anywhere, or "/H"
  bool writeRestoreDir = false;  // "OCD"
  bool dupMode = false;          // "DUP"
};

// Every parameter is upper-cased and examined, in order.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The four lines printed when TEMP/UTEMP or CONSOLE is missing.
std::string EnvironmentErrorText();

// The usage text, with the console escape sequences; the security line only
// when the security system was not recognised.
std::string UsageText(bool securityUnknown);

// The banner printed after the menu was left.
std::string ClosingBannerText(bool monochrome);

// The four CR LF lines of the restore-directory batch for directory `cwd`
// (drive, colon and path, e.g. C:\WORK).
std::string RestoreDirBatchText(std::string_view cwd);

// TEMP dir + "\AUX" + console + ".BAT", and the OCD counterpart.
machine::PathStr AuxBatchPathOf(std::string_view tempDir, std::string_view consoleId);
machine::PathStr RestoreDirBatchPathOf(std::string_view tempDir, std::string_view consoleId);

}  // namespace zmain
