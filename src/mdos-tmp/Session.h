#pragma once
// A console's session once its command processor holds the console: the
// DOS environment, the batch file or the prompt, the exit code.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tmp {

// Runs the command processor on console `claimed`: the DOS environment is
// this process's one (PATH as the DOS PATH, CONSOLE the console) with
// `extraEnv` set on top; `batch` is the batch file and its parameters, or
// empty for the prompt. The console stays claimed: the caller releases it.
// Returns the exit code (the batch's error level, or EXIT's code).
int RunConsoleSession(std::uint8_t claimed, const std::vector<std::string>& batch,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv = {});

}  // namespace tmp
