// Feeds arbitrary bytes to the user-file reader: it must end with a result
// code and a message, never crash or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mdos/Security.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mdos::TOsState os;
  if (size >= 2) {
    os.GroupNo = data[0] & 0x0F;
    os.UserNo = data[1] & 0x3F;
    os.EnvUserName = (data[0] & 0x80) ? "CLERK" : "";
    os.EnvGroupName = (data[1] & 0x80) ? "SALES" : "";
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  mdos::TFault f = mdos::ParseUserFile(text, os);
  if (f.exitCode != 0 && f.output.empty()) __builtin_trap();
  std::uint16_t v = 0;
  mdos::HexValue(text.substr(0, 4), v);
  return 0;
}
