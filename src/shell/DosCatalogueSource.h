#pragma once
// The catalogue's view of the machine: the DOS environment, path expansion,
// directory searches with security records, and text files.

#include "machine/SearchRec.h"
#include "shell/Catalogue.h"

namespace shell {

class TDosCatalogueSource : public TCatalogueSource {
 public:
  std::string GetEnv(std::string_view name) override;
  machine::PathStr FullPath(std::string_view dir) override;
  bool FindFirst(std::string_view pattern, TFoundFile& found) override;
  bool FindNext(TFoundFile& found) override;
  bool ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) override;

 private:
  bool Take(std::uint16_t rc, mdos::TSecurityRecord sec, TFoundFile& found);
  machine::TSearchRec rec_;
};

}  // namespace shell
