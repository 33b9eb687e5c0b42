#pragma once
// History lists by id: every dialog with the same id shares its list. Adding
// a value drops an older equal entry; the newest entry is index 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

inline constexpr int kHistoryMaxEntries = 30;

void HistoryAdd(std::uint8_t id, std::string_view value);
int HistoryCount(std::uint8_t id);
// Entry index of list id (0 newest); empty when out of range.
std::string HistoryStr(std::uint8_t id, int index);
void ClearHistory();

}  // namespace toolkit
