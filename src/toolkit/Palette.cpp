#include "toolkit/Palette.h"

#include <array>

namespace toolkit {
namespace {

using Row = std::array<std::uint8_t, crWindowRoleCount>;

// Window roles in the order of TColorRole.
constexpr Row kBlue = {
    0x17, 0x1F, 0x1A,        // frame passive, active, icons
    0x31, 0x31,              // scroll bar page, icons
    0x1E, 0x71,              // scroller normal, selected
    0x1E,                    // static text
    0x17, 0x1F, 0x1E,        // label normal, selected, shortcut
    0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x10,  // button normal, default, selected, disabled, shortcut, shadow
    0x1F, 0x2F, 0x1A,        // input normal, selected, arrows
    0x20, 0x12,              // history arrow, sides
    0x1E, 0x71, 0x1F, 0x17,  // list normal, focused, selected, divider
    0x1B,                    // info pane
};
constexpr Row kCyan = {
    0x37, 0x3F, 0x3A,
    0x13, 0x13,
    0x3E, 0x21,
    0x30,
    0x30, 0x3F, 0x3E,
    0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x30,
    0x1F, 0x2F, 0x1A,
    0x20, 0x32,
    0x30, 0x1F, 0x3E, 0x31,
    0x30,
};
constexpr Row kGray = {
    0x70, 0x7F, 0x7A,
    0x13, 0x13,
    0x70, 0x7F,
    0x70,
    0x70, 0x7F, 0x7E,
    0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,
    0x1F, 0x2F, 0x1A,
    0x20, 0x72,
    0x30, 0x2F, 0x3E, 0x31,
    0x30,
};
// Monochrome: 07 normal, 0F bright, 70 inverse, 01 underline, 00 hidden.
constexpr Row kMono = {
    0x07, 0x0F, 0x07,
    0x07, 0x07,
    0x07, 0x70,
    0x07,
    0x07, 0x0F, 0x0F,
    0x07, 0x0F, 0x70, 0x07, 0x0F, 0x07,
    0x0F, 0x70, 0x07,
    0x70, 0x07,
    0x07, 0x70, 0x0F, 0x07,
    0x07,
};

constexpr std::array<std::uint8_t, crRoleCount - crWindowRoleCount> kApp = {
    0x71,                                // background
    0x70, 0x78, 0x74, 0x20, 0x28, 0x24,  // menu normal, disabled, shortcut, selected, sel. disabled, sel. shortcut
    0x08,                                // shadow
};
constexpr std::array<std::uint8_t, crRoleCount - crWindowRoleCount> kAppMono = {
    0x07, 0x70, 0x70, 0x7F, 0x07, 0x00, 0x0F, 0x07,
};

}  // namespace

std::uint8_t PaletteColor(TWindowPalette palette, TColorRole role, bool monochrome) {
  if (role >= crWindowRoleCount) {
    const auto& t = monochrome ? kAppMono : kApp;
    return t[static_cast<std::size_t>(role - crWindowRoleCount)];
  }
  if (monochrome) return kMono[role];
  switch (palette) {
    case wpBlueWindow: return kBlue[role];
    case wpCyanWindow: return kCyan[role];
    case wpGrayWindow:
    case wpNone: break;
  }
  return kGray[role];
}

}  // namespace toolkit
