// The rules of the program launch on any text: CMDPATH and PATH values, a
// program path, a parameter line and chosen names, separated by 01h. Nothing
// may crash; the pattern always ends with the pseudo-extension, the program
// name never holds a directory, extension or password, and the echo line
// never shows a password of the program or of a chosen file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command/ProgramLaunch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    std::size_t end = in.find('\x01', start);
    parts.emplace_back(in.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (parts.size() < 4) parts.emplace_back();

  command::TProgramDir dir = command::ProgramDirectory(parts[0], parts[1]);
  if (!dir.off && !command::ProgramPattern(dir).ends_with("*.C__")) std::abort();
  if (!dir.dir.empty() && !dir.dir.ends_with('\\')) std::abort();

  std::string name = command::ProgramName(parts[2]);
  if (name.find_first_of("\\:.;") != std::string::npos) std::abort();
  (void)command::NeedsCmdCaution(parts[2]);

  // Chosen names with a password of letters only, appended one by one; the
  // program itself protected as well.
  std::string line = parts[3];
  bool secrets = false;
  for (std::size_t i = 4; i < parts.size(); ++i) {
    std::string chosen = parts[i];
    if (chosen.empty() || chosen.find_first_of("; \\") != std::string::npos ||
        chosen.find("SECRETPW") != std::string::npos) {
      continue;
    }
    chosen += ";SECRETPW";
    line = command::AppendFileName(line, chosen);
    if (!line.ends_with(chosen)) std::abort();
    secrets = true;
  }
  const bool plainProgram = parts[2].find("SECRETPW") == std::string::npos;
  const bool plainLine = parts[3].find("SECRETPW") == std::string::npos;
  std::string echo = command::ProgramEchoLine("C:\\", parts[2], line);
  if (secrets && plainProgram && plainLine && echo.find("SECRETPW") != std::string::npos) std::abort();
  if (plainProgram && parts[2].find_first_of("; ") == std::string::npos) {
    std::string protectedProgram = parts[2] + ";SECRETPW";
    echo = command::ProgramEchoLine("C:\\", protectedProgram, plainLine ? line : std::string());
    if (echo.find("SECRETPW") != std::string::npos) std::abort();
  }
  return 0;
}
