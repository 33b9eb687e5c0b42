// Any machine.toml text: parsed without a crash, and what parses is written
// back to a text that parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/Config.h"
#include "machine/dos/DosNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  machine::TConfig cfg;
  machine::TConfigError err;
  if (machine::ParseConfig(text, "fuzz.toml", cfg, err)) {
    std::string once = machine::FormatConfig(cfg);
    machine::TConfig again;
    if (!machine::ParseConfig(once, "again.toml", again, err) || machine::FormatConfig(again) != once) std::abort();
  } else if (err.message.empty()) {
    std::abort();
  }
  // The same bytes as a DOS path and pattern.
  std::string full;
  machine::ExpandDosPath(text, 'C', [](char) { return std::string("\\WORK"); }, full);
  if (machine::ToFcbForm(text).size() != 11) std::abort();
  machine::WildMatch(text, "README.TXT");
  return 0;
}
