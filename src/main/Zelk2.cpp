// The menu program.
#include <cstdio>
#include <string>
#include <vector>

#include "main/LinuxOptions.h"
#include "main/Startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version answer from any shell, before the system checks.
  switch (zmain::FindLinuxOption(args)) {
    case zmain::TLinuxOption::Help:
      std::fputs(zmain::LinuxHelpText().c_str(), stdout);
      return 0;
    case zmain::TLinuxOption::Version:
      std::fputs(zmain::LinuxVersionText().c_str(), stdout);
      return 0;
    case zmain::TLinuxOption::None:
      break;
  }
  return zmain::Main(args);
}
