// Any line and any search text through the viewer's rules: tab expansion
// stays within 255 characters and keeps every non-tab character in order,
// row texts and masked names stay within their bounds, a go-to-line target
// lies inside the lines, and a found text really stands in its line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mdos/Text.h"
#include "tools/ViewerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t split = all.find('\n');
  std::string_view search = all.substr(0, split);
  std::string_view body = split == std::string_view::npos ? std::string_view() : all.substr(split + 1);

  std::vector<std::string> lines;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    std::string line = tools::ExpandTabs(body.substr(0, std::min<std::size_t>(end, 255)));
    if (line.size() > 255) std::abort();
    std::string plain;
    for (char c : body.substr(0, std::min<std::size_t>(end, 255))) {
      if (c != '\t') plain.push_back(c);
    }
    std::string kept;
    for (char c : line) {
      if (c != ' ') kept.push_back(c);
    }
    std::string plainNoBlank;
    for (char c : plain) {
      if (c != ' ') plainNoBlank.push_back(c);
    }
    // Expansion only adds blanks; what it cuts is the end.
    if (plainNoBlank.compare(0, kept.size(), kept) != 0) std::abort();
    if (tools::ViewerRowText(line, static_cast<int>(size % 300)).size() > line.size() + 1) std::abort();
    lines.push_back(std::move(line));
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
  }

  std::string upper = mdos::UpperCase(search.substr(0, tools::kMaxSearchText));
  const int count = static_cast<int>(lines.size());
  if (std::optional<long> n = tools::GotoLineNumber(upper)) {
    if (*n < 0) std::abort();
    tools::TGotoTarget t = tools::GotoTarget(*n, count);
    if (t.topIndex < 0 || (count > 0 && t.topIndex >= count)) std::abort();
  }
  if (!upper.empty()) {
    int top = count > 0 ? static_cast<int>(size % static_cast<std::size_t>(count)) : 0;
    auto match = tools::SearchLines(
        count, [&lines](int i) { return lines[static_cast<std::size_t>(i)].empty() ? nullptr : &lines[static_cast<std::size_t>(i)]; },
        upper, top, nullptr);
    if (match) {
      if (match->line <= top || match->line >= count) std::abort();
      if (mdos::UpperCase(lines[static_cast<std::size_t>(match->line)]).substr(static_cast<std::size_t>(match->column), upper.size()) != upper) std::abort();
    }
  }
  std::string masked = tools::MaskedDisplayName(search);
  if (masked.size() > search.size() + 8) std::abort();
  return 0;
}
