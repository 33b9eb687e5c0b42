#pragma once
// The title patch area: a fixed block in the program's initialised data that
// a distributor may change in the program file without rebuilding. It holds,
// between marker texts, the text viewer's default file mask and the title
// shown on the menu bar, each as a length byte and fixed character slots.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kPatchStartMarker = " PATCH-->";
inline constexpr std::string_view kPatchTitleMarker = "<- PATCH YOUR OEM NAME->";
inline constexpr std::string_view kPatchEndMarker = "<-ENDPATCH";
inline constexpr std::size_t kPatchMaskSlots = 5;
inline constexpr std::size_t kPatchTitleSlots = 72;
inline constexpr std::string_view kDefaultViewerMask = "*.T__";
inline constexpr std::string_view kDefaultTitle = " ZELK2 .BAT menu shell for DR Multiuser DOS consoles ";

// Offsets inside the area.
inline constexpr std::size_t kPatchMaskLength = kPatchStartMarker.size();
inline constexpr std::size_t kPatchTitleLength = kPatchMaskLength + 1 + kPatchMaskSlots + kPatchTitleMarker.size();
inline constexpr std::size_t kPatchAreaSize = kPatchTitleLength + 1 + kPatchTitleSlots + kPatchEndMarker.size();

// A length-prefixed text from `area` at `offset` with `slots` positions; the
// length is limited to the slots, and the text ends early at a zero byte.
std::string PatchedText(std::span<const std::uint8_t> area, std::size_t offset, std::size_t slots);

// The title and the viewer mask as the program file holds them.
std::string TitleText();
std::string PatchedViewerMask();

// The area's bytes, for tests that check the layout.
std::span<const std::uint8_t> TitlePatchArea();

}  // namespace shell
