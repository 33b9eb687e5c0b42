/*
 * Keeps recently entered values in one map of lists shared by the whole process. HistoryAdd moves
 * a repeated value to the front and drops the oldest beyond the limit, while the readers look up
 * with find, so that asking for an unknown id creates no list.
 */
#include "toolkit/History.h"

#include <algorithm>
#include <deque>
#include <map>

namespace toolkit {
namespace {
std::map<std::uint8_t, std::deque<std::string>>& Lists() {
  static std::map<std::uint8_t, std::deque<std::string>> lists;
  return lists;
}
}  // namespace

void HistoryAdd(std::uint8_t id, std::string_view value) {
  if (value.empty()) return;
  auto& l = Lists()[id];
  // Adding "b" to a, b, c gives b, a, c.
  l.erase(std::remove(l.begin(), l.end(), value), l.end());
  l.emplace_front(value);
  while (static_cast<int>(l.size()) > kHistoryMaxEntries) l.pop_back();
}

int HistoryCount(std::uint8_t id) {
  auto it = Lists().find(id);
  return it == Lists().end() ? 0 : static_cast<int>(it->second.size());
}

std::string HistoryStr(std::uint8_t id, int index) {
  auto it = Lists().find(id);
  if (it == Lists().end() || index < 0 || index >= static_cast<int>(it->second.size())) return {};
  return it->second[static_cast<std::size_t>(index)];
}

void ClearHistory() { Lists().clear(); }

}  // namespace toolkit
