// Fuzzes the comment-line rules: the input's first line holds environment
// values (NAME=VALUE separated by 0x01), the rest are command-file lines.
// Every line goes through ExtractRemText and ExpandEnvVars; nothing may
// crash or hang (values that refer to themselves included), the comment
// text never exceeds 60 characters and an expansion never exceeds 255.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "command/CommandText.h"
#include "command/ExecuteCommandFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nl = in.find('\n');
  std::string_view envPart = in.substr(0, nl);
  std::string_view body = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

  std::map<std::string, std::string, std::less<>> vars;
  while (!envPart.empty()) {
    std::size_t end = envPart.find('\x01');
    std::string_view item = envPart.substr(0, end);
    std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) vars[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
    if (end == std::string_view::npos) break;
    envPart.remove_prefix(end + 1);
  }
  command::TEnvLookup env = [&vars](std::string_view name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };

  std::vector<std::string> lines;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    lines.emplace_back(body.substr(0, end));
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  for (const std::string& line : lines) {
    machine::CommentStr text;
    if (command::ExtractRemText(line, text, env) && text.size() > 60) std::abort();
    if (command::ExpandEnvVars(line, env).size() > 255) std::abort();
    if (command::TrimBlanks(line).size() > 255) std::abort();
    command::LineUsesPercentOne(line);
  }
  command::ScanToStartLine(lines, env);
  return 0;
}
