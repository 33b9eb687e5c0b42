/*
 * Picks --help or --version out of the argument list and builds the texts they print. The scan
 * first filters the words, using the program's own command-line parser to recognise a usage
 * request, and then lets getopt_long match what is left. The texts are only returned as strings;
 * printing them is up to the caller.
 */
#include "main/LinuxOptions.h"

#include <getopt.h>

#include "machine/Machine.h"
#include "main/StartupTexts.h"

namespace zmain {

namespace {

// Parses the one word alone through ParseCommandLine, so the rule for a usage request is kept in
// one place: "/h" and "A?B" both give true.
bool IsUsageRequest(const std::string& a) {
  std::vector<std::string> one{a};
  return ParseCommandLine(one).showUsage;
}

}  // namespace

TLinuxOption FindLinuxOption(const std::vector<std::string>& args) {
  // Only the "--" words before the first usage request go to getopt_long;
  // everything else is the program's own parameters.
  std::vector<std::string> words{"zelk2"};
  for (const auto& a : args) {
    // Tested before the push, so "--hel?" ends the scan as a usage request although it starts with
    // "--".
    if (a == "--" || IsUsageRequest(a)) break;
    if (a.starts_with("--")) words.push_back(a);
  }
  // getopt_long wants writable char pointers. They point into words, which must not change from
  // here on.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a fresh scan each call
  opterr = 0;  // an unknown word is a parameter the program ignores
  int opt = 0;
  TLinuxOption found = TLinuxOption::None;
  // An unknown word comes back as '?', which sets nothing, so the loop goes on: "--bogus --help"
  // still finds Help.
  while ((opt = getopt_long(static_cast<int>(words.size()), argv.data(), "+", kOptions, nullptr)) != -1) {
    if (opt == 'h') found = TLinuxOption::Help;
    if (opt == 'V') found = TLinuxOption::Version;
    if (found != TLinuxOption::None) break;
  }
  // optind is shared by the whole process, so it is left ready for a fresh scan.
  optind = 0;
  return found;
}

std::string LinuxHelpText() {
  return "Usage: zelk2 [?|/H] [OCD] [DUP]\n"
         "       zelk2 --help | --version\n"
         "The menu shell of a console of an mdos machine. The menu batch of the console\n"
         "(MENU.BAT) starts it in a loop under the console's command processor, mdos;\n"
         "started from a Linux shell it ends at once with exit code 84.\n"
         "\n"
         "Parameters, in upper or lower case, each looked at in order:\n"
         "  ?, /H      show the usage text and end (exit code 5); any parameter\n"
         "             holding a ? counts\n"
         "  OCD        write OCD<console>.BAT in TEMP, which returns to the directory\n"
         "             that is current now\n"
         "  DUP        list command files of the same name from every directory\n"
         "             (as when ZELKDUP is set)\n"
         "  --help     show this help and end (exit code 0)\n"
         "  --version  show the version and end (exit code 0)\n"
         "\n"
         "Exit codes: 0 the auxiliary batch AUX<console>.BAT in TEMP is written: run\n"
         "it; 1 the user left the menu; 2 TEMP/UTEMP or CONSOLE is not set; 4 the\n"
         "auxiliary batch cannot be written; 5 the usage text was shown; 84 not started\n"
         "by the command processor; 3 the machine or the terminal cannot be opened;\n"
         "221, 224, 46, 54, 55, 56, 214, 215 other start-up failures of the system.\n"
         "\n"
         "Try it on the demo machine: mdos --demo. Keys, command files and the menu\n"
         "loop: ZELK2.TXT (installed with the documentation) and zelk2(1).\n";
}

std::string LinuxVersionText() {
  return std::string("zelk2 (ZELK2) ") + ZELK_VERSION + "\nmachine state format " +
         std::to_string(machine::kStateFormat) + "\n";
}

}  // namespace zmain
