#include "shell/DosCatalogueSource.h"

#include "command/CommandText.h"
#include "machine/Dos.h"
#include "machine/SysdatLayout.h"

namespace shell {
namespace {

// Normal, read-only and hidden files; no system files, no directories.
constexpr std::uint8_t kCommandFileAttr = machine::kAttrReadOnly | machine::kAttrHidden;

}  // namespace

std::string TDosCatalogueSource::GetEnv(std::string_view name) { return command::DosEnv(name); }

machine::PathStr TDosCatalogueSource::FullPath(std::string_view dir) {
  std::string full;
  if (machine::Dos_ExpandPath(dir.empty() ? std::string_view(".") : dir, full) != 0) return dir;
  return full;
}

bool TDosCatalogueSource::Take(std::uint16_t rc, mdos::TSecurityRecord sec, TFoundFile& found) {
  for (; rc == 0; rc = mdos::FindNextSec(rec_, sec)) {
    if ((rec_.Attr() & (machine::kAttrDirectory | machine::kAttrSystem | machine::kAttrVolume)) == 0) {
      found.name = rec_.Name();
      found.security = sec;
      return true;
    }
  }
  return false;
}

bool TDosCatalogueSource::FindFirst(std::string_view pattern, TFoundFile& found) {
  mdos::TSecurityRecord sec;
  return Take(mdos::FindFirstSec(pattern, kCommandFileAttr, rec_, sec), sec, found);
}

bool TDosCatalogueSource::FindNext(TFoundFile& found) {
  mdos::TSecurityRecord sec;
  return Take(mdos::FindNextSec(rec_, sec), sec, found);
}

bool TDosCatalogueSource::ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) {
  return command::ReadTextLines(path, line);
}

}  // namespace shell
