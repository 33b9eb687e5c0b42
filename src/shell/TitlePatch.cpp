/*
 * Lays out a byte block of markers and length-prefixed texts, and reads the title and viewer mask
 * back from it at run time, with limits that hold for whatever bytes it contains.
 */
#include "shell/TitlePatch.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

constexpr std::array<std::uint8_t, kPatchAreaSize> MakeArea() {
  std::array<std::uint8_t, kPatchAreaSize> a{};
  std::size_t p = 0;
  auto put = [&](std::string_view s) {
    for (char c : s) a[p++] = static_cast<std::uint8_t>(c);
  };
  put(kPatchStartMarker);
  a[p++] = static_cast<std::uint8_t>(kDefaultViewerMask.size());
  put(kDefaultViewerMask);
  // Jumps to 39 - 24 = 15, just past the five mask slots, so a shorter default mask would leave
  // zero bytes and not shift the title.
  p = kPatchTitleLength - kPatchTitleMarker.size();
  put(kPatchTitleMarker);
  a[p++] = static_cast<std::uint8_t>(kDefaultTitle.size());
  put(kDefaultTitle);
  p = kPatchAreaSize - kPatchEndMarker.size();
  put(kPatchEndMarker);
  return a;
}

}  // namespace

// Not const: it must stay in the initialised data of the program file and be
// read from there at run time, never folded into the code.
extern std::array<std::uint8_t, kPatchAreaSize> gTitlePatchArea;
std::array<std::uint8_t, kPatchAreaSize> gTitlePatchArea = MakeArea();

std::string PatchedText(std::span<const std::uint8_t> area, std::size_t offset, std::size_t slots) {
  if (offset >= area.size()) return {};
  // A title length byte of 200 is cut to the 72 slots. The subtraction cannot wrap, because offset
  // is below the size here.
  std::size_t len = std::min({std::size_t{area[offset]}, slots, area.size() - offset - 1});
  std::string s;
  for (std::size_t i = 0; i < len; ++i) {
    auto c = area[offset + 1 + i];
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

std::span<const std::uint8_t> TitlePatchArea() { return gTitlePatchArea; }

std::string TitleText() { return PatchedText(TitlePatchArea(), kPatchTitleLength, kPatchTitleSlots); }

std::string PatchedViewerMask() { return PatchedText(TitlePatchArea(), kPatchMaskLength, kPatchMaskSlots); }

}  // namespace shell
