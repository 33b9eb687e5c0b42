// The machine's command processor and admin tool. Until it is built the
// executable says so and ends with a failure code.
#include <cstdio>

int main() {
  std::puts("mdos: the command processor is not built yet.");
  return 3;
}
