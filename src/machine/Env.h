#pragma once
// The DOS environment of a process: the host environment, with variable
// names in upper case and PATH answered from MDOS_PATH when that is set (a
// host program needs the host PATH, DOS programs read the DOS one).

#include <optional>
#include <string>
#include <string_view>

namespace machine {

// The value of a variable (name upper-cased), nothing when unset.
std::optional<std::string> GetDosEnv(std::string_view name);
// The value, or "" when unset.
std::string DosEnvOr(std::string_view name, std::string_view fallback = "");

}  // namespace machine
