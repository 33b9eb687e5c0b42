#pragma once
// The Linux options of the menu program, --help and --version, which work
// from any shell, before the program checks that the console's command
// processor started it. The program's own parameters ("?", "/H", "OCD",
// "DUP") keep their meaning: a usage request that comes first wins, and a
// parameter holding "?" is never taken for an option.

#include <string>
#include <vector>

namespace zmain {

enum class TLinuxOption { None, Help, Version };

// The Linux option the command line asks for (GNU long options, unique
// abbreviations such as --vers accepted), looked at in order up to the
// first usage request or "--".
TLinuxOption FindLinuxOption(const std::vector<std::string>& args);

// The texts, with LF line ends (they go to a Linux terminal).
std::string LinuxHelpText();
std::string LinuxVersionText();

}  // namespace zmain
