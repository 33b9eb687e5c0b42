/*
 * Serves catalogue requests from DOS. FindFirst collects a whole search into found_, and FindNext
 * hands the entries out one by one through next_, so one object holds one search at a time and a
 * new FindFirst discards the old results.
 */
#include "shell/DosCatalogueSource.h"

#include "command/CommandText.h"
#include "machine/dos/Dos.h"
#include "machine/dos/SearchRec.h"
#include "machine/system/SysdatLayout.h"

namespace shell {
namespace {

// Normal, read-only and hidden files; no system files, no directories.
constexpr std::uint8_t kCommandFileAttr = machine::kAttrReadOnly | machine::kAttrHidden;

}  // namespace

std::string TDosCatalogueSource::GetEnv(std::string_view name) { return command::DosEnv(name); }

machine::PathStr TDosCatalogueSource::FullPath(std::string_view dir) {
  std::string full;
  // An empty entry is expanded as ".", the current directory; if expansion fails, the caller gets
  // its own text back unchanged.
  if (machine::Dos_ExpandPath(dir.empty() ? std::string_view(".") : dir, full) != 0) return dir;
  return full;
}

bool TDosCatalogueSource::FindFirst(std::string_view pattern, TFoundFile& found) {
  found_.clear();
  next_ = 0;
  machine::TSearchRec rec;
  mdos::TSecurityRecord sec;
  // Any nonzero code ends the collecting, and the files found up to then are still served.
  for (auto rc = mdos::FindFirstSec(pattern, kCommandFileAttr, rec, sec); rc == 0; rc = mdos::FindNextSec(rec, sec)) {
    if ((rec.Attr() & (machine::kAttrDirectory | machine::kAttrSystem | machine::kAttrVolume)) != 0) continue;
    TFoundFile f;
    f.name = rec.Name();
    f.security = sec;
    found_.push_back(f);
  }
  return FindNext(found);
}

bool TDosCatalogueSource::FindNext(TFoundFile& found) {
  if (next_ >= found_.size()) return false;
  found = found_[next_++];
  return true;
}

bool TDosCatalogueSource::ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) {
  return command::ReadTextLines(path, line);
}

}  // namespace shell
