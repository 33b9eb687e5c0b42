// The menu program. Start-up and the application arrive with their own changes;
// until then the executable says so and ends with a failure code.
#include <cstdio>

int main() {
  std::puts("ZELK2: the menu program is not built yet.");
  return 3;
}
