#include "machine/Env.h"

#include <cstdlib>

#include "machine/Cp437.h"

namespace machine {

std::optional<std::string> GetDosEnv(std::string_view name) {
  std::string upper(name);
  for (auto& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (upper.empty() || upper.find('=') != std::string::npos) return std::nullopt;
  const char* v = nullptr;
  if (upper == "PATH") v = std::getenv("MDOS_PATH");
  if (!v) v = std::getenv(upper.c_str());
  if (!v) return std::nullopt;
  // Values from the host are UTF-8; values the command processor passes on
  // are already code page 437 bytes, which are (nearly always) no valid UTF-8.
  std::string_view raw(v);
  return IsValidUtf8(raw) ? Utf8ToCp437(raw) : std::string(raw);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 99;
    if (n == 99 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n + 1;
  }
  return true;
}

std::string DosEnvOr(std::string_view name, std::string_view fallback) {
  auto v = GetDosEnv(name);
  return v ? *v : std::string(fallback);
}

}  // namespace machine
