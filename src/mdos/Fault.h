#pragma once
// A fatal start-up fault: the text written to standard output (lines ended
// with CR LF) and the exit code the menu batch tests. Code 0 = no fault.

#include <string>

namespace mdos {

struct TFault {
  int exitCode = 0;
  std::string output;
  explicit operator bool() const { return exitCode != 0; }
};

inline TFault Fault(int code, std::string text) { return TFault{code, std::move(text)}; }

}  // namespace mdos
