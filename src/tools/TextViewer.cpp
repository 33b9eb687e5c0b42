/*
 * Reads a text file into a list of lines and shows them in a scroller inside a window. The window
 * settles the file name first, through the append path if need be, then builds the viewer, whose
 * constructor loads the file. A failed open leaves the valid flag of both false, and their Valid
 * methods answer cmValid from it. TLoadResult carries the outcome of the load, from which the
 * viewer picks its messages and scroll limits.
 */
#include "tools/TextViewer.h"

#include <algorithm>
#include <array>

#include "machine/dos/Dos.h"
#include "machine/dos/SearchRec.h"
#include "toolkit/Memory.h"
#include "tools/ViewerText.h"
#include "ui/MessageBox.h"
#include "ui/Pause.h"

namespace tools {

using namespace toolkit;

namespace {

// Appends one line; false when the list cannot take it.
bool AppendLine(TLineCollection& lines, std::string_view raw, TLoadResult& r) {
  std::string line = ExpandTabs(raw);
  // Measured before the string is moved into the item, because the width below still needs it.
  const int length = static_cast<int>(line.size());
  std::unique_ptr<std::string> item;
  if (!line.empty()) item = std::make_unique<std::string>(std::move(line));
  if (lines.Insert(std::move(item)) != TCollStatus::ok) return false;
  ++r.count;
  r.width = std::max(r.width, length + 5);
  return true;
}

}  // namespace

// Bytes gather in `current` until a line end, and emit hands them to the list. The flags live
// outside the read loop, so a CR that ends one block and an LF that starts the next still count as
// one line end.
TLoadResult LoadTextLines(std::string_view path, TLineCollection& lines, const std::function<void(unsigned)>& pause) {
  TLoadResult r;
  std::uint16_t handle = 0;
  r.openError = machine::Dos_Open(path, machine::kOpenRead, handle);
  if (r.openError != 0) return r;
  std::array<std::uint8_t, 4096> buf{};
  std::string current;
  bool afterCr = false;  // an LF right after a CR ends no second line
  bool ended = false;
  bool pending = false;  // characters (or a line end) since the last line
  auto emit = [&]() {
    pending = false;
    if (!AppendLine(lines, current, r)) {
      r.tooBig = true;
      ended = true;
    } else if (r.count % 128 == 0 && pause) {
      pause(4);
    }
    current.clear();
  };
  while (!ended) {
    std::size_t got = 0;
    r.readError = machine::Dos_Read(handle, buf, got);
    // A failed read leaves the loop just as the end of the file does, so the text gathered so far
    // is still emitted and the handle closed.
    if (r.readError != 0 || got == 0) break;
    for (std::size_t i = 0; i < got && !ended; ++i) {
      const char c = static_cast<char>(buf[i]);
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = false;
      if (c == '\x1A') {
        ended = true;
      } else if (c == '\r' || c == '\n') {
        afterCr = c == '\r';
        emit();
      } else {
        pending = true;
        if (current.size() < kMaxViewerLine) current.push_back(c);  // the rest of a long line is skipped
      }
    }
    // The toolkit's low-memory condition ends reading as a full list does.
    if (!ended && LowMemory()) {
      r.tooBig = true;
      ended = true;
    }
  }
  // Catches a last line without a line end: "a", CR, LF, "b" gives two lines, and so does the same
  // text with a final CR LF, since emit has cleared pending by then. After tooBig nothing more is
  // added.
  if (!r.tooBig && pending) emit();
  machine::Dos_Close(handle);
  return r;
}

TViewerHooks DefaultViewerHooks() {
  TViewerHooks h;
  h.message = [](std::string_view text, std::uint16_t options) { ui::MessageBox(text, options); };
  h.pause = [](unsigned ticks) { ui::Pause(ticks); };
  return h;
}

TTextViewer::TTextViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, std::string_view fileName,
                         std::string_view displayName, const TViewerHooks& hooks)
    : TScroller(bounds, h, v) {
  growMode = gfGrowHiX | gfGrowHiY;
  load = LoadTextLines(fileName, lines, hooks.pause);
  if (load.openError != 0) {
    if (hooks.message) hooks.message(OpenErrorText(load.openError, displayName), ui::mfError | ui::mfOKButton);
    return;
  }
  // A read error is only reported; the lines read before it are still shown.
  if (load.readError != 0 && hooks.message) {
    hooks.message("Read error on " + std::string(displayName) + ".", ui::mfError | ui::mfOKButton);
  }
  if (load.tooBig) {
    if (hooks.message) hooks.message(TooBigMessage(load.count), ui::mfSorry | ui::mfOKButton);
    // The marker line goes in even when the list is full.
    lines.AppendMarker(TooBigMarkerLine(load.count));
  }
  valid = true;
  // Set after the marker line is in, so that line can be scrolled to as well. At the smallest
  // width of 36 the horizontal limit is 37.
  SetLimit(load.width + 1, lines.Count());
  lineNumbers = true;
}

bool TTextViewer::Valid(TCommand command) { return command != cmValid || valid; }

void TTextViewer::PlaceTop(int x, int top) {
  // The inner max keeps the upper bound at 0 for an empty list, because clamp needs bounds in
  // order.
  top = std::clamp(top, 0, std::max(0, lines.Count() - 1));
  ScrollTo(x, top);
  // Overrides whatever row ScrollTo settled on, and so has to come after it and before the redraw.
  delta.y = top;
  DrawView();
}

void TTextViewer::Draw() {
  const std::uint8_t normal = GetColor(crScrollerNormal);
  for (int r = 0; r < size.y; ++r) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, size.x);
    const int n = delta.y + r;
    if (n < lines.Count()) {
      int x = 0;
      if (lineNumbers) {
        b.MoveStr(0, LineNumberText(n + 1), 0x70);
        x = 4;
      }
      // With numbers on, the text starts at column 4, so a view 76 columns wide has 72 left for
      // it.
      if (x < size.x) b.MoveStr(x, ViewerRowText(lines.Text(n), delta.x).substr(0, static_cast<std::size_t>(size.x - x)), 0);
    }
    WriteLine(0, r, size.x, 1, b);
  }
}

std::string FindInAppendPath(std::string_view fileName, std::string_view appendPath) {
  std::size_t slash = fileName.find_last_of("\\:");
  // Drive and directories are dropped: C:\DOC\A.TXT is looked up as A.TXT.
  std::string bare(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  if (bare.empty()) return {};
  machine::TSearchRec rec;
  auto found = [&rec](const std::string& path) { return machine::Dos_FindFirst(path, 0x21, rec) == 0; };
  std::string here;
  if (machine::Dos_ExpandPath(bare, here) == 0 && found(here)) return here;
  std::string_view rest = appendPath;
  while (!rest.empty()) {
    std::size_t semi = rest.find(';');
    std::string dir(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    if (dir.empty()) continue;
    // C:\DOC gets a backslash before the name is joined on. A bare C: does not, so it keeps
    // meaning the current directory of that drive.
    if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
    if (found(dir + bare)) {
      std::string full;
      // When the path cannot be expanded, the path as joined is returned, since the file was found
      // there.
      return machine::Dos_ExpandPath(dir + bare, full) == 0 ? full : dir + bare;
    }
  }
  return {};
}

TTextViewerWindow::TTextViewerWindow(const TRect& bounds, std::string_view name, std::string_view appendPath,
                                     const TViewerHooks& hooks)
    : TWindow(bounds, "", wnNoNumber), fileName(name) {
  flags = wfMove | wfGrow | wfZoom;
  const std::string display = MaskedDisplayName(name);
  title = display;
  if (!appendPath.empty()) {
    machine::TSearchRec rec;
    if (machine::Dos_FindFirst(name, 0x21, rec) != 0) {
      std::string found = FindInAppendPath(name, appendPath);
      if (!found.empty()) {
        if (hooks.message) hooks.message(kAppendNotice, ui::mfInformation | ui::mfOKButton);
        fileName = found;
        title = "{append} " + found;
      }
    }
  }
  TScrollBar* h = StandardScrollBar(false, true);
  TScrollBar* v = StandardScrollBar(true, true);
  TRect inner = GetExtent();
  inner.Grow(-1, -1);
  auto made = std::make_unique<TTextViewer>(inner, h, v, fileName, MaskedDisplayName(fileName), hooks);
  // A viewer that failed to load is not added; it is destroyed with `made`, and the window's
  // `viewer` stays null.
  if (made->valid) {
    viewer = Add(std::move(made));
    valid = true;
  }
}

bool TTextViewerWindow::Valid(TCommand command) { return (command != cmValid || valid) && TWindow::Valid(command); }

}  // namespace tools
