#pragma once
// The text viewer: the lines of a file held in memory, the scroller that
// shows them with optional line numbers, and its window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/Collections.h"
#include "toolkit/Lists.h"
#include "toolkit/Window.h"

namespace tools {

// The lines of a file, each at most 255 characters after tab expansion;
// an empty line is held as no string at all (At gives nullptr).
class TLineCollection : public toolkit::TCollection<std::string> {
 public:
  TLineCollection() { items_.reserve(24); }
  // The line's text ("" for an empty line or an index out of range).
  std::string_view Text(int i) const {
    const std::string* s = At(i);
    return s != nullptr ? std::string_view(*s) : std::string_view();
  }
  // Appends past the limits: the one marker line after a file that did
  // not fit.
  void AppendMarker(std::string line) { items_.push_back(std::make_unique<std::string>(std::move(line))); }
};

// How reading a file into lines ended.
struct TLoadResult {
  std::uint16_t openError = 0;  // DOS code of a failed open (nothing read)
  std::uint16_t readError = 0;  // DOS code of a failed read (lines kept)
  bool tooBig = false;          // memory ran low or the list was full
  long count = 0;               // lines read
  int width = 36;               // widest line + 5, at least 36
};

// Reads a text file (CR LF, LF or CR end a line, Ctrl-Z ends the file)
// into `lines`: longer lines are cut to 255 characters, tabs expanded;
// `pause` is called with 4 ticks after every 128th line.
TLoadResult LoadTextLines(std::string_view path, TLineCollection& lines,
                          const std::function<void(unsigned)>& pause);

// What the viewer needs around it: message boxes and pauses.
struct TViewerHooks {
  std::function<void(std::string_view message, std::uint16_t options)> message;
  std::function<void(unsigned ticks)> pause;
};
// Message boxes through ui::MessageBox, pauses through ui::Pause.
TViewerHooks DefaultViewerHooks();

class TTextViewer : public toolkit::TScroller {
 public:
  // Loads the file; on a failed open the message box is shown and
  // `valid` stays false.
  TTextViewer(const toolkit::TRect& bounds, toolkit::TScrollBar* h, toolkit::TScrollBar* v,
              std::string_view fileName, std::string_view displayName, const TViewerHooks& hooks);
  void Draw() override;
  bool Valid(toolkit::TCommand command) override;
  // Puts line `top` (from 0, kept within the lines) at the top, even near
  // the end where the scroll bar cannot follow, and scrolls to column x.
  void PlaceTop(int x, int top);

  TLineCollection lines;
  bool valid = false;
  bool lineNumbers = false;
  TLoadResult load;
};

class TTextViewerWindow : public toolkit::TWindow {
 public:
  // `appendPath` is the APPEND search path (";"-separated directories):
  // a file not found as named is looked for there, after the current
  // directory, and the found path replaces the name.
  TTextViewerWindow(const toolkit::TRect& bounds, std::string_view fileName, std::string_view appendPath,
                    const TViewerHooks& hooks);
  bool Valid(toolkit::TCommand command) override;

  TTextViewer* viewer = nullptr;
  bool valid = false;
  std::string fileName;  // the file shown (the APPEND path when found there)
};

// Where a new viewer window stands on the desktop.
inline toolkit::TRect ViewerBounds() { return {0, 1, 78, 20}; }
inline constexpr std::string_view kAppendNotice =
    "NOTE THAT SOME FILENAME/SUBDIR - DISPLAYS MIGHT BE INCORRECT WHEN USING APPEND!";

// Looks a bare file name up in the current directory and then in the
// directories of the APPEND path; "" when found nowhere.
std::string FindInAppendPath(std::string_view fileName, std::string_view appendPath);

}  // namespace tools
