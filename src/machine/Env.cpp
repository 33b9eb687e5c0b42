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
  return Utf8ToCp437(v);
}

std::string DosEnvOr(std::string_view name, std::string_view fallback) {
  auto v = GetDosEnv(name);
  return v ? *v : std::string(fallback);
}

}  // namespace machine
