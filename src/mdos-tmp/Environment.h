#pragma once
// The DOS environment the command processor keeps: NAME=value pairs in the
// order they were set, names upper case, as SET shows them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tmp {

class TEnvironment {
 public:
  // Value of name (upper-cased before the look-up); "" when unset.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  // Bytes the variables take as NAME=value lines with a terminating zero.
  std::size_t Size() const;
  // Room SET may add to what the processor started with (a DOS
  // environment holds 32 KB).
  static constexpr std::size_t kMaxSize = 32768;
  // Sets name (upper-cased) to value; an empty value removes the variable.
  void Set(std::string_view name, std::string_view value);
  void Clear() { vars_.clear(); }
  const std::vector<std::pair<std::string, std::string>>& Vars() const { return vars_; }

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

}  // namespace tmp
