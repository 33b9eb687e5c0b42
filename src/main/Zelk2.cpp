// The menu program.
#include <string>
#include <vector>

#include "main/Startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zmain::Main(args);
}
