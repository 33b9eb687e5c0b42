#pragma once
// Looks at a file dialog and the screen, shared by the dialog's tests.

#include <string>
#include <string_view>

#include "files/FileSelectDialog.h"
#include "toolkit/HeadlessDriver.h"

namespace files::testing {

// The dialog's list holds an entry of that name.
inline bool Lists(TFileSelectDialog& d, std::string_view name) {
  for (int i = 0; i < d.list->List().Count(); ++i) {
    if (d.list->List().At(i)->name.view() == name) return true;
  }
  return false;
}

// The screen's text with frames, shades and line ends as single blanks, so
// that a message wrapped over several rows reads as one line.
inline bool Shows(const toolkit::THeadlessDriver& driver, std::string_view text) {
  std::string flat;
  for (char ch : driver.Dump()) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = c > ' ' && c < 0x7F;
    if (plain) {
      flat += ch;
    } else if (!flat.empty() && flat.back() != ' ') {
      flat += ' ';
    }
  }
  return flat.find(text) != std::string::npos;
}

}  // namespace files::testing
