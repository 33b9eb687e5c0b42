// Fuzzes the display and file formats over every 10-byte extended real:
// finite values must format within their widths and survive an encode and
// decode unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "calc/Extended80.h"
#include "calc/ResultFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  calc::TExtendedBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = data[i];
  const calc::TExtended x = calc::DecodeExtended(bytes);
  if (!std::isfinite(x)) return 0;
  if (calc::DecodeExtended(calc::EncodeExtended(x)) != x) std::abort();
  if (calc::ScientificText(x).size() != 23) std::abort();
  const std::string shown = calc::FormatResult(x);
  if (shown.empty() || shown.size() > 24) std::abort();
  const calc::TResultFileBytes file = calc::BuildResultFile(x);
  if (file[51] != 0x1A) std::abort();
  return 0;
}
