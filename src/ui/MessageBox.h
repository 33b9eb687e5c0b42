#pragma once
// The program's message box: 40 x 11, centred on the desktop, titled by its
// kind, with the message (after parameter formatting) as a static text and
// its buttons centred on row 8. Returns the command of the button pressed,
// or cmCancel (11) on Esc.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Format.h"
#include "toolkit/Objects.h"

namespace ui {

// Kinds, in the low three bits of the options.
inline constexpr std::uint16_t mfWarning = 0;
inline constexpr std::uint16_t mfError = 1;
inline constexpr std::uint16_t mfInformation = 2;
inline constexpr std::uint16_t mfConfirmation = 3;
inline constexpr std::uint16_t mfSorry = 4;
// Buttons.
inline constexpr std::uint16_t mfYesButton = 0x0100;
inline constexpr std::uint16_t mfNoButton = 0x0200;
inline constexpr std::uint16_t mfOKButton = 0x0400;
inline constexpr std::uint16_t mfCancelButton = 0x0800;
inline constexpr std::uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr std::uint16_t mfOKCancel = mfOKButton | mfCancelButton;

inline constexpr int kMessageBoxWidth = 40;
inline constexpr int kMessageBoxHeight = 11;

// The title of a kind ("" for the unused kinds 5-7).
std::string_view MessageBoxTitle(std::uint16_t options);

struct TMessageButton {
  std::string title;  // with its "~" marks
  toolkit::TCommand command = 0;
  toolkit::TRect bounds;  // inside the box
};
// The buttons the options ask for, in order, placed as the box shows them.
std::vector<TMessageButton> MessageBoxButtons(std::uint16_t options);
// Where the box stands on a desktop of this size.
toolkit::TRect MessageBoxBounds(toolkit::TPoint desktopSize);

toolkit::TCommand MessageBox(std::string_view message, std::uint16_t options);
toolkit::TCommand MessageBox(std::uint16_t options, std::string_view format,
                             std::initializer_list<toolkit::TFormatArg> params);

}  // namespace ui
