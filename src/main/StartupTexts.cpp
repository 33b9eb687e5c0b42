/*
 * Parses the program's own parameters and builds the texts and batch paths needed at start-up and
 * at the normal end. The functions work on their arguments and constants alone: nothing is
 * printed, no file is touched and no state is kept, so whole results can be compared in tests.
 * Console texts are put together from short escape sequences, and both batch paths come from one
 * helper that joins folder, stem and console.
 */
#include "main/StartupTexts.h"

namespace zmain {
namespace {

constexpr std::string_view kEsc = "\x1B";
constexpr std::string_view kMarker = ">>>--ZELK2-->";
// Credit texts: what the program is and where it comes from.
constexpr std::string_view kCredit = "  ZELK2 for Linux";
constexpr std::string_view kContact =
    "Questions, problems and suggestions: please report them to the ZELK2 for\r\n"
    "Linux project, as its README describes.";
constexpr std::string_view kLanguage = "English";

// Both arguments are characters, not numbers: Esc('b', '7') gives the three characters ESC, b and
// 7.
std::string Esc(char code, char value) {
  std::string s(kEsc);
  s += code;
  s += value;
  return s;
}

// Changes only a to z, whatever the locale; other bytes pass through as they are.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// A usage request does not stop the loop: "xyz Dup ?" sets both dupMode and showUsage. Unknown
// words are ignored.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine result;
  for (const std::string& arg : args) {
    std::string p = Upper(arg);
    if (p.find('?') != std::string::npos || p == "/H")
      result.showUsage = true;
    else if (p == "OCD")
      result.writeRestoreDir = true;
    else if (p == "DUP")
      result.dupMode = true;
  }
  return result;
}

std::string EnvironmentErrorText() {
  return "ZELK2.EXE ERROR:\r\n"
         "SET environment variables %TEMP% and/or %CONSOLE% not found!\r\n"
         "%TEMP% shall be user(=terminal)-unique. %UTEMP% may override %TEMP%\r\n"
         "%CONSOLE% shall be a character ranging from 1 to 8\x07\r\n\r\n";
}

std::string UsageText(bool securityUnknown) {
  // ESC E takes no value character, so it is built without Esc().
  std::string out = Esc('b', '7') + std::string(kEsc) + "E";
  out += Esc('b', '>');
  out += kMarker;
  out += " Multiuser DOS Menu";
  out += Esc('b', '?');
  out += kCredit;
  out += Esc('b', '7');
  out += "\r\n";
  // 78 less the 7 letters of "English" leaves 71 blanks, which puts the end of the tag in column
  // 78.
  out += std::string(78 - kLanguage.size(), ' ');
  out += kLanguage;
  out += "\r\n";
  static constexpr std::string_view kLines[] = {
      "To be invoked by special MENU.BAT command. No parameters.\n",
      "Application:",
      "     MENU for the Multiuser DOS TmpX level, using .BAT command files.\n",
      "ZELK2 lists *.BAT command files and helps unskilled users to invoke",
      "     installed application commands.",
      "     Menu is easily extended, simply by creating .BAT files. No TPA space is",
      "     occupied by ZELK2.EXE while the application runs.\n",
      "Operation is self explaining. Installation instructions are in attached",
      "     file ZELK2.TXT. ZELK2.EXE shall not be invoked directly.",
      "     ZELK2.EXE runs on the main console and on terminals, and with a MOUSE.",
      "     It is self adapting to color- and monchrome CRT. Multiple copies may",
      "     run in different VC's when installed properly. See also: ZELK.EXE",
  };
  // Each entry gets CR LF here, so one that already ends in LF is followed by an empty line.
  for (std::string_view line : kLines) {
    out += line;
    out += "\r\n";
  }
  out += Esc('b', '2');
  out += kContact;
  out += Esc('b', '7');
  out += "\r\n";
  if (securityUnknown) out += "Error: This version of ZELK2 is incompatible to your SECURITY system.\r\n";
  return out;
}

std::string ClosingBannerText(bool monochrome) {
  if (monochrome) return "\r" + std::string(kMarker) + std::string(kCredit) + "\n\r\n";
  const std::string indent = "   ";
  const std::string redBar = Esc('c', '4') + Esc('b', '?') + std::string(74, ' ') + Esc('c', '0');
  std::string text = "  " + std::string(kMarker) + std::string(kCredit);
  // Blanks, marker and credit come to 2 + 13 + 17 = 32 characters; 42 blanks fill the row to the
  // 74 of the red bars, so the three rows line up.
  text.resize(74, ' ');
  std::string out = "\r" + indent + redBar;
  out += "\r\n" + indent + Esc('c', '7') + Esc('b', '0') + text + Esc('c', '0');
  out += "\r\n" + indent + redBar + Esc('b', '7') + "\r\n\n";
  return out;
}

std::string RestoreDirBatchText(std::string_view cwd) {
  std::string out = "@ECHO OFF\r\nREM restore old CD\r\n";
  // The drive, such as "C:", needs a line of its own because CHDIR with a path does not switch the
  // current drive.
  out += cwd.substr(0, 2);
  out += "\r\nCHDIR ";
  out += cwd;
  out += "\r\n";
  return out;
}

namespace {
// A root directory (C:\) already ends in the separator.
machine::PathStr ConsoleFileIn(std::string_view tempDir, std::string_view stem, std::string_view consoleId) {
  machine::PathStr p = tempDir;
  // The empty test guards the index below it. An empty folder also gets a backslash, so "AUX" and
  // "1" give \AUX1.BAT.
  if (p.empty() || p[p.size() - 1] != '\\') p += "\\";
  p += stem;
  p += consoleId;
  p += ".BAT";
  return p;
}
}  // namespace

machine::PathStr AuxBatchPathOf(std::string_view tempDir, std::string_view consoleId) {
  return ConsoleFileIn(tempDir, "AUX", consoleId);
}

machine::PathStr RestoreDirBatchPathOf(std::string_view tempDir, std::string_view consoleId) {
  return ConsoleFileIn(tempDir, "OCD", consoleId);
}

}  // namespace zmain
