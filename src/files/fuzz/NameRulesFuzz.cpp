// Names of any content through the file-name rules: splitting, password
// masking, trimming, the wildcard test and the order of entries must end,
// stay within their limits and keep their invariants.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/FileList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  files::TPathParts p = files::SplitPath(text);
  if (p.dir + p.name + p.ext != text) std::abort();
  if (p.name.find('\\') != std::string::npos || p.ext.find('\\') != std::string::npos) std::abort();

  std::string masked = files::MaskPassword(text);
  if (text.find(';') == std::string::npos && masked != text) std::abort();
  if (masked.substr(0, masked.find(';')) != text.substr(0, text.find(';'))) std::abort();

  machine::PathStr trimmed = text;
  files::IsRelativeName(trimmed);
  if (!trimmed.empty() && (trimmed.view().front() == ' ' || trimmed.view().back() == ' ')) std::abort();

  std::string stripped = files::StripWildChars(text);
  if (stripped.find_first_of("?*") != std::string::npos) std::abort();
  (void)files::IsWildName(text);
  (void)files::NameCharsValid(p.dir, p.name);

  // Two entries from the halves: the order is antisymmetric in every mode.
  files::TFileEntry a;
  files::TFileEntry b;
  a.name = text.substr(0, size / 2);
  b.name = text.substr(size / 2);
  a.attr = size > 0 ? data[0] : 0;
  b.attr = size > 1 ? data[1] : 0;
  a.time = static_cast<std::int32_t>(size * 2654435761u);
  b.size = static_cast<std::int32_t>(size);
  for (std::uint8_t mode = 0; mode <= 6; ++mode) {
    if (files::CompareEntries(a, b, mode) != -files::CompareEntries(b, a, mode) && !(a.IsParent() && b.IsParent())) {
      std::abort();
    }
  }
  return 0;
}
