#pragma once
// The DOS environment of a process: the host environment, with variable
// names in upper case and PATH answered from MDOS_PATH when that is set (a
// host program needs the host PATH, DOS programs read the DOS one).

#include <optional>
#include <string>
#include <string_view>

namespace machine {

// The value of a variable (name upper-cased), nothing when unset. A value
// that is valid UTF-8 (from the host) is converted to code page 437; any
// other value is taken as code page 437 bytes already (as the command
// processor passes DOS values on).
std::optional<std::string> GetDosEnv(std::string_view name);
// The value, or "" when unset.
std::string DosEnvOr(std::string_view name, std::string_view fallback = "");
// True when s is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

}  // namespace machine
