#pragma once
// The catalogue's view of the machine: the DOS environment, path expansion,
// directory searches with security records, and text files.

#include <vector>

#include "shell/Catalogue.h"

namespace shell {

// A search is run to its end before the first file of it is read, so that
// opening the files can never disturb the directory search.
class TDosCatalogueSource : public TCatalogueSource {
 public:
  std::string GetEnv(std::string_view name) override;
  machine::PathStr FullPath(std::string_view dir) override;
  bool FindFirst(std::string_view pattern, TFoundFile& found) override;
  bool FindNext(TFoundFile& found) override;
  bool ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) override;

 private:
  std::vector<TFoundFile> found_;
  std::size_t next_ = 0;
};

}  // namespace shell
