/*
 * Keeps the variables as a list searched from the front, with names upper-cased on every way in,
 * so PATH and path are one variable and the order of setting is kept.
 */
#include "mdos-tmp/Environment.h"

#include <algorithm>

#include "mdos-tmp/BatchText.h"

namespace tmp {

std::string TEnvironment::Get(std::string_view name) const {
  std::string key = UpperText(name);
  for (const auto& [k, v] : vars_)
    if (k == key) return v;
  return {};
}

bool TEnvironment::Has(std::string_view name) const {
  std::string key = UpperText(name);
  return std::any_of(vars_.begin(), vars_.end(), [&](const auto& kv) { return kv.first == key; });
}

std::size_t TEnvironment::Size() const {
  std::size_t n = 0;
  // The 2 is for '=' and the terminating zero: PATH with a value of 6 bytes counts 4 + 6 + 2 = 12.
  for (const auto& [k, v] : vars_) n += k.size() + v.size() + 2;
  return n;
}

void TEnvironment::Set(std::string_view name, std::string_view value) {
  std::string key = UpperText(name);
  auto it = std::find_if(vars_.begin(), vars_.end(), [&](const auto& kv) { return kv.first == key; });
  if (value.empty()) {
    if (it != vars_.end()) vars_.erase(it);
    return;
  }
  // A variable set again keeps its place in the list.
  if (it != vars_.end())
    it->second = std::string(value);
  else
    vars_.emplace_back(std::move(key), std::string(value));
}

}  // namespace tmp
