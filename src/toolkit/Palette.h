#pragma once
// Colours: every view asks for the attribute of a role; the role is looked up
// in the palette of the window it lies in (blue, cyan or gray), or in the
// application's palette, and in the monochrome table on a monochrome screen.

#include <cstdint>

namespace toolkit {

enum TColorRole : std::uint8_t {
  // Inside windows and dialogs.
  crFramePassive, crFrameActive, crFrameIcon,
  crScrollBarPage, crScrollBarIcons,
  crScrollerNormal, crScrollerSelected,
  crStaticText,
  crLabelNormal, crLabelSelected, crLabelShortcut,
  crButtonNormal, crButtonDefault, crButtonSelected, crButtonDisabled, crButtonShortcut, crButtonShadow,
  crInputNormal, crInputSelected, crInputArrows,
  crHistoryArrow, crHistorySides,
  crListNormal, crListFocused, crListSelected, crListDivider,
  crInfoPane,
  crWindowRoleCount,
  // The application's own.
  crBackground = crWindowRoleCount,
  crMenuNormal, crMenuDisabled, crMenuShortcut, crMenuSelected, crMenuSelectedDisabled,
  crMenuSelectedShortcut,
  crShadow,
  crRoleCount,
};

enum TWindowPalette : std::int8_t { wpNone = -1, wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };

// The attribute of a role in a window palette (wpNone: the application's).
std::uint8_t PaletteColor(TWindowPalette palette, TColorRole role, bool monochrome);

}  // namespace toolkit
