/*
 * Builds the sorted list of batch commands and turns it into screen text and key actions.
 * ScanCommandDirs splits the search path with BuildCommandDirs, walks the directories in order and
 * fills a TCommandCollection with items that carry a name, a description and a directory number.
 * Compare defines both the order and what counts as a duplicate, so ContainsEqual and Insert
 * depend on it. CommandListText and QuickSelect then read the filled collection by index.
 */
#include "shell/Catalogue.h"

#include <algorithm>

#include "command/CommandText.h"
#include "mdos/Text.h"

namespace shell {

TCommandDirs BuildCommandDirs(std::string_view zelk, std::string_view path,
                              const std::function<machine::PathStr(std::string_view)>& fullPath) {
  TCommandDirs result;
  std::string_view value = zelk.empty() ? path : zelk;
  // The cut comes before the split, so an entry that crosses the 79th character is searched in its
  // shortened form.
  value = value.substr(0, 79);
  std::size_t pos = 0;
  // "A;;B" gives three entries with an empty one in the middle, while "A;" gives one, because pos
  // then equals the size and the loop ends.
  while (pos < value.size() && result.count < kMaxCommandDirs) {
    std::size_t end = value.find(';', pos);
    if (end == std::string_view::npos) end = value.size();
    machine::PathStr dir = fullPath(value.substr(pos, end - pos));
    // ScanCommandDirs appends "\*.BAT" and "\" plus the file name itself, so a root must not bring
    // its own backslash.
    if (!dir.empty() && dir[dir.size() - 1] == '\\') dir.truncate(dir.size() - 1);
    result.dirs[static_cast<std::size_t>(result.count++)] = dir;
    pos = end + 1;
  }
  return result;
}

bool IsExcludedName(std::string_view name) {
  if (name == "AUTOEXEC" || name == "MENU") return true;
  // Exactly eight characters are required: "STARTABC" is left out, but "START" and "START12" stay
  // listed.
  if (name.size() == 8 && name.starts_with("START")) return true;
  if (name.size() == 4 && name.starts_with("AUX") && name[3] >= '0' && name[3] <= '9') return true;
  return false;
}

int TCommandCollection::Compare(const TCommandItem& a, const TCommandItem& b) const {
  // Byte order: code-page-437 letters above 127 sort after ASCII.
  std::string_view na = a.name.view().substr(0, 8);
  std::string_view nb = b.name.view().substr(0, 8);
  std::size_t n = std::min(na.size(), nb.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed; without the cast, bytes above 127 would be negative and sort
    // before the letters.
    auto ca = static_cast<unsigned char>(na[i]);
    auto cb = static_cast<unsigned char>(nb[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
  // Outside duplicate mode the name alone decides, so a second file of the same name counts as
  // equal even from another directory.
  if (!dupMode_) return 0;
  if (a.dirIndex != b.dirIndex) return a.dirIndex < b.dirIndex ? -1 : 1;
  return 0;
}

bool TCommandCollection::ContainsEqual(const TCommandItem& item) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), item,
                             [this](const auto& p, const TCommandItem& x) { return Compare(*p, x) < 0; });
  return it != items_.end() && Compare(**it, item) == 0;
}

bool TCommandCollection::Insert(std::unique_ptr<TCommandItem> item) {
  if (!item || items_.size() >= kMaxItems) return false;
  auto it = std::lower_bound(items_.begin(), items_.end(), *item,
                             [this](const auto& p, const TCommandItem& x) { return Compare(*p, x) < 0; });
  // lower_bound gives the first item that does not sort before the new one, so an equal item can
  // only be at this place.
  if (it != items_.end() && Compare(**it, *item) == 0) return false;
  items_.insert(it, std::move(item));
  return true;
}

// New items join whatever the catalogue already holds, since nothing is cleared here; dirs is
// replaced.
bool ScanCommandDirs(TCatalogueSource& source, TCommandDirs& dirs, TCommandCollection& catalogue) {
  dirs = BuildCommandDirs(source.GetEnv("ZELK"), source.GetEnv("PATH"),
                          [&source](std::string_view d) { return source.FullPath(d); });
  command::TEnvLookup env = [&source](std::string_view name) { return source.GetEnv(name); };
  // Directories are scanned in path order, so outside duplicate mode the file from the earliest
  // directory is kept and later ones of that name are dropped.
  for (int j = 1; j <= dirs.count; ++j) {
    std::string dir = dirs[j].str();
    machine::PathStr pattern = source.FullPath(dir + "\\*.BAT");
    TFoundFile found;
    for (bool ok = source.FindFirst(pattern, found); ok; ok = source.FindNext(found)) {
      auto item = std::make_unique<TCommandItem>();
      item->security = found.security;
      std::string_view full = found.name.view();
      item->name = full.substr(0, full.find('.'));
      item->dirIndex = static_cast<std::uint8_t>(j);
      item->excluded = IsExcludedName(item->name);
      if (!item->excluded) {
        // The callback returns false, which ends the reading, as soon as ExtractRemText returns
        // true.
        bool opened = source.ReadLines(dir + "\\" + std::string(full), [&](std::string_view line) {
          return !command::ExtractRemText(line, item->description, env);
        });
        // A file that cannot be opened is left out of the list.
        if (!opened) item->excluded = true;
      }
      // Duplicates are sorted out before the test for a full catalogue, so a repeated name does
      // not stop the scan.
      if (!item->excluded && (catalogue.DupMode() || !catalogue.ContainsEqual(*item))) {
        if (catalogue.Full()) return false;
        catalogue.Insert(std::move(item));
      }
    }
  }
  return true;
}

machine::BString<2> OwnerMarker(const mdos::TSecurityRecord& security, std::uint8_t userNo, std::uint8_t groupNo) {
  machine::BString<2> marker = ": ";
  if (security.password != 0) marker = ":*";
  // Ownership is tested after the password and overwrites its marker. With userNo 3, a password
  // file of user 0, group 0 shows C4h and not the star. A userNo of 255 skips the test.
  if (userNo != 255 && (security.user != userNo || security.group != groupNo)) {
    marker = (security.user == 0 && security.group == 0) ? ":\xC4" : ":\x04";
  }
  return marker;
}

std::string CommandListText(const TCommandCollection& catalogue, int i, std::size_t maxLen,
                            std::uint8_t userNo, std::uint8_t groupNo) {
  if (i < 0 || i >= catalogue.Count()) return {};
  const TCommandItem& item = catalogue.At(i);
  std::string text = command::PadLeft(item.name, 8).str();
  text += OwnerMarker(item.security, userNo, groupNo).view();
  text += item.description.view();
  if (text.size() > maxLen) text.resize(maxLen);
  return text;
}

std::string CommandPathText(const TCommandDirs& dirs) {
  std::string text = " ZELK=";
  bool first = true;
  for (int j = 1; j <= dirs.count; ++j) {
    if (dirs[j].empty()) continue;
    if (!first) text += ';';
    text += dirs[j].view();
    first = false;
  }
  text += ' ';
  // Even without directories the text has 6 + 1 + 62 = 69 characters, more than the 64 columns the
  // path view is created with, so the rule reaches its right edge.
  text.append(62, '\xF0');
  if (text.size() > 255) text.resize(255);
  return text;
}

std::string InfoLineText(std::string_view label, std::string_view value) {
  std::string text = mdos::UpperCase(std::string(label) + std::string(value));
  if (text.size() > 80) text.resize(80);
  return text;
}

TQuickSelect QuickSelect(const TCommandCollection& catalogue, int focused, char typed) {
  TQuickSelect result;
  int count = catalogue.Count();
  // An empty catalogue passes every key on, the help keys included; it also keeps the clamp below
  // valid, which needs count - 1 to be at least 0.
  if (count == 0) return result;
  if (typed == '/' || typed == '?' || typed == '-') {
    result.action = TQuickSelect::Help;
    return result;
  }
  char c = mdos::UpperCase(std::string_view(&typed, 1))[0];
  if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return result;
  focused = std::clamp(focused, 0, count - 1);
  auto first = [&](int i) -> unsigned char {
    std::string_view n = catalogue.At(i).name.view();
    return n.empty() ? 0 : static_cast<unsigned char>(n[0]);
  };
  auto uc = static_cast<unsigned char>(c);
  unsigned char f = first(focused);
  int found = -1;
  // The collection is sorted, so matches lie on one side of the focus and the nearest end of their
  // group is not what is taken: going down finds the last match, going up the first. With A1, B1,
  // B2, C1, typing b gives index 2 from A1 and index 1 from C1.
  if (f == uc) {
    found = focused;
  } else if (f < uc) {
    for (int i = count - 1; i >= 0 && found < 0; --i)
      if (first(i) == uc) found = i;
  } else {
    for (int i = 0; i < count && found < 0; ++i)
      if (first(i) == uc) found = i;
  }
  if (found >= 0) {
    result.action = TQuickSelect::Focus;
    result.index = found;
  } else if (c == 'H' || c == 'E') {
    // H and E without a matching name are reported as used up; other letters and digits without a
    // match stay Pass.
    result.action = TQuickSelect::Consume;
  }
  return result;
}

}  // namespace shell
