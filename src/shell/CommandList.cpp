/*
 * Shows a command collection in a window with a path line, a scrolling list and two buttons.
 * MakeCommandListWindow creates the views, places them relative to the window's size and hands out
 * plain pointers to them through parts, while the window owns them. The list box keeps a pointer
 * to the collection and asks CommandListText for a row's text when needed, so the collection must
 * outlive the window.
 */
#include "shell/CommandList.h"

#include "shell/Commands.h"
#include "toolkit/Controls.h"

namespace shell {

using toolkit::TRect;

TCommandListBox::TCommandListBox(const TRect& bounds, toolkit::TScrollBar* bar, std::uint8_t userNo,
                                 std::uint8_t groupNo)
    : TListViewer(bounds, 1, nullptr, bar), userNo_(userNo), groupNo_(groupNo) {}

std::string TCommandListBox::GetText(int item, int maxLen) const {
  // A negative maxLen would become a huge limit when cast to size_t, so it is turned away first.
  if (!list_ || maxLen <= 0) return {};
  return CommandListText(*list_, item, static_cast<std::size_t>(maxLen), userNo_, groupNo_);
}

void TCommandListBox::NewList(const TCommandCollection* list) {
  list_ = list;
  // The count is taken over here once; after items are added or removed, NewList has to be called
  // again.
  SetRange(list ? list->Count() : 0);
  if (range > 0) FocusItem(0);
  DrawView();
}

void TCommandListBox::GetData(toolkit::TDataRecord& record) { record.push_back({{}, focused}); }

// Counterpart of GetData: takes one entry, the focused index, and moves pos past it. An exhausted
// record leaves the focus as it is.
void TCommandListBox::SetData(const toolkit::TDataRecord& record, std::size_t& pos) {
  if (pos < record.size()) {
    FocusItem(static_cast<int>(record[pos].number));
    ++pos;
  }
}

TCommandPathView::TCommandPathView(const TRect& bounds, std::string t) : TView(bounds), text(std::move(t)) {
  if (text.size() > 255) text.resize(255);
  growMode = toolkit::gfGrowHiX;
}

void TCommandPathView::Draw() {
  std::uint8_t color = GetColor(toolkit::crFrameActive);
  toolkit::TDrawBuffer b;
  // The row is blanked first because the text may be shorter than the view.
  b.MoveChar(0, ' ', color, size.x);
  b.MoveStr(0, std::string_view(text).substr(0, static_cast<std::size_t>(std::max(size.x, 0))), color);
  WriteLine(0, 0, size.x, 1, b);
}

TRect CommandListBounds(toolkit::TPoint screenSize, bool appendLine) {
  TRect r(0, 0, screenSize.x, screenSize.y);
  // On 80 x 25 the rectangle goes from (0,0,80,25) to (1,2,79,23), then moves up to (1,1,79,22).
  // The APPEND line lowers the top edge alone, which makes the window one row shorter.
  r.Grow(-1, -2);
  r.Move(0, -1);
  if (appendLine) r.a.y += 1;
  return r;
}

std::unique_ptr<toolkit::TDialog> MakeCommandListWindow(const TRect& bounds, const TCommandCollection& catalogue,
                                                        const TCommandDirs& dirs, bool dupMode, std::uint8_t userNo,
                                                        std::uint8_t groupNo, TCommandListParts& parts) {
  std::string title = "*.BAT commands";
  if (dupMode) title += " (DUP)";
  auto window = std::make_unique<toolkit::TDialog>(bounds, title);
  window->flags = toolkit::wfMove | toolkit::wfGrow | toolkit::wfZoom;
  const int w = bounds.Width();
  const int h = bounds.Height();

  parts.pathView = window->Add(std::make_unique<TCommandPathView>(TRect(1, 1, 65, 2), CommandPathText(dirs)));

  // The scroll bar has to exist before the list box, whose constructor takes it.
  auto* bar = window->Add(std::make_unique<toolkit::TScrollBar>(TRect(w - 1, 1, w, h - 1)));
  bar->growMode = toolkit::gfGrowLoX | toolkit::gfGrowHiX | toolkit::gfGrowHiY;
  // The 13 columns kept free on the right hold the buttons and the frame: at a width of 78 the
  // list ends before column 65, where the buttons begin.
  auto* list = window->Add(std::make_unique<TCommandListBox>(TRect(1, 2, w - 13, h - 1), bar, userNo, groupNo));
  list->growMode = toolkit::gfGrowHiX | toolkit::gfGrowHiY;
  list->helpCtx = hcCommandList;
  list->NewList(&catalogue);
  parts.listBox = list;

  // Both horizontal edges follow the window's right edge, so these views move on a resize and keep
  // their width.
  auto right = [](toolkit::TView* v) {
    v->growMode = toolkit::gfGrowLoX | toolkit::gfGrowHiX;
    return v;
  };
  right(window->Add(std::make_unique<toolkit::TStaticText>(TRect(w - 9, 1, w - 2, 2), "[F10]")));
  right(window->Add(std::make_unique<toolkit::TButton>(TRect(w - 13, 2, w - 2, 4), "~E~xecute", cmExecute,
                                                        toolkit::bfNormal)));
  right(window->Add(std::make_unique<toolkit::TStaticText>(TRect(w - 9, 4, w - 2, 5), "[?]")));
  right(window->Add(std::make_unique<toolkit::TButton>(TRect(w - 13, 5, w - 2, 7), "~/H~elp", cmHelpSelected,
                                                        toolkit::bfNormal)));
  // Selected after the buttons are added, so that the list is the current view at the start.
  list->Select();
  parts.window = window.get();
  return window;
}

}  // namespace shell
