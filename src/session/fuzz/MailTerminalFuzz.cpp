// Any bytes written to a small terminal buffer in pieces, and any
// destination text: the buffer keeps its bounds and its line count, the
// shown lines stay within the width, and nothing crashes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/MailTerminal.h"
#include "session/MailWindow.h"

// The first byte picks a buffer size from 2 to 65 and is then dropped from the text. The size
// check comes first because that byte is read and at least one more is needed as text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  session::TTerminalBuffer buffer(2 + data[0] % 64);
  input.remove_prefix(1);

  std::string_view rest = input;
  while (!rest.empty()) {
    // A piece's own first byte sets its length, 1 to 80, capped at what is left: 'A' (65) gives 66
    // bytes. Pieces can thus exceed the whole buffer.
    std::size_t n = std::min<std::size_t>(rest.size(), 1 + static_cast<unsigned char>(rest[0]) % 80);
    buffer.Append(rest.substr(0, n));
    rest.remove_prefix(n);

    const std::string all = buffer.Contents();
    if (buffer.Used() > buffer.Size() - 1 || all.size() != buffer.Used()) std::abort();
    if (all.find('\r') != std::string::npos) std::abort();
    // Text after the last LF counts as a line even when empty, so an empty buffer has one line.
    if (buffer.LineCount() != 1 + static_cast<int>(std::count(all.begin(), all.end(), '\n'))) std::abort();
    std::string joined;
    const auto lines = buffer.Lines(0, buffer.LineCount());
    if (lines.size() != static_cast<std::size_t>(buffer.LineCount())) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != buffer.Line(static_cast<int>(i))) std::abort();
      if (i > 0) joined += '\n';
      joined += lines[i];
    }
    if (joined != all) std::abort();
    for (const std::string& line : lines) {
      if (session::RebuildTerminalLine(line).size() > static_cast<std::size_t>(session::kTerminalWidth)) std::abort();
    }
  }

  // Returns half the name, so a one-letter variable reads as empty.
  auto env = [&](std::string_view name) { return std::string(name.substr(0, name.size() / 2)); };
  auto station = session::ParseMailDestination(input.substr(0, 20), env);
  (void)station;
  return 0;
}
