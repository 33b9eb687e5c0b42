// Any set of host names gets distinct, valid DOS names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "machine/dos/DosNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<machine::THostEntry> entries;
  std::set<std::string> hostNames;
  std::string cur;
  // The extra pass at i == size ends a last name that has no separator after it; testing that
  // first keeps data[size] from being read.
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '/' || data[i] == 0) {
      // Repeats are skipped, and both flags come from the name's length, so an input replays
      // alike: 15 bytes set both, 9 only the first.
      if (!cur.empty() && cur != "." && cur != ".." && hostNames.insert(cur).second)
        entries.push_back({cur, (cur.size() % 3) == 0, (cur.size() % 5) == 0});
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<std::string> dos = machine::AssignDosNames(entries);
  std::set<std::string> seen;
  for (const auto& d : dos) {
    if (!machine::IsDos83(d) || !seen.insert(d).second) std::abort();
  }
  return 0;
}
