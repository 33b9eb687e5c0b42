/*
 * Provides scroll bars and the list and scroller views that work with them. A view gives its bar a
 * range, and the bar broadcasts cmScrollBarChanged to its owner when its value moves; a view that
 * receives this takes over the value. Lists also write their focus back to the vertical bar, and
 * comparing the two values stops the exchange from going round in circles. Mouse presses are
 * followed in loops inside HandleEvent, which keep control as long as MouseEvent delivers events.
 */
#include "toolkit/Lists.h"

#include <algorithm>

#include "toolkit/Program.h"

namespace toolkit {
namespace {
enum Part { sbLeftArrow, sbRightArrow, sbPageLeft, sbPageRight, sbIndicator, sbNone };

void DrainIf(bool enabled) {
  if (enabled && TProgram::application != nullptr) TProgram::application->DrainKeys();
}
}  // namespace

// ---- TScrollBar -------------------------------------------------------------

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  eventMask |= evMouseWheel;
  growMode = Vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

// Maps the value to a cell between the two arrows, from 1 to len - 2, rounded to the nearest cell.
// With len 13, range 0 to 100 and value 50 this is 1 + (50 * 10 + 50) / 100 = 6. An empty range
// parks the indicator at 1, which also avoids a division by zero; a bar under 3 cells has no room
// for one.
int TScrollBar::IndicatorPos() const {
  int len = Length();
  if (len < 3) return 0;
  if (maxVal <= minVal) return 1;
  long span = static_cast<long>(len) - 3;
  return 1 + static_cast<int>((static_cast<long>(value - minVal) * span + (maxVal - minVal) / 2) / (maxVal - minVal));
}

void TScrollBar::Draw() {
  std::uint8_t page = GetColor(crScrollBarPage);
  std::uint8_t icons = GetColor(crScrollBarIcons);
  int len = Length();
  TDrawBuffer b;
  b.MoveChar(0, '\xB1', page, len);
  b.MoveChar(0, Vertical() ? '\x1E' : '\x11', icons, 1);
  b.MoveChar(len - 1, Vertical() ? '\x1F' : '\x10', icons, 1);
  if (len >= 3) b.MoveChar(IndicatorPos(), '\xFE', icons, 1);
  if (Vertical()) {
    // The bar was composed as one horizontal run, so a vertical bar is written cell by cell, each
    // from a buffer of its own.
    for (int i = 0; i < len; ++i) WriteLine(0, i, 1, 1, [&] {
        TDrawBuffer one;
        one[0] = b[i];
        return one;
      }());
  } else {
    WriteLine(0, 0, len, 1, b);
  }
}

// Brings the value into the range before storing it: value 9 with a new maximum of 4 becomes 4. A
// maximum below the minimum is raised to it, since clamp needs ordered bounds.
void TScrollBar::SetParams(int v, int min, int max, int pg, int ar) {
  if (max < min) max = min;
  v = std::clamp(v, min, max);
  bool changed = v != value;
  if (v != value || min != minVal || max != maxVal) DrawView();
  value = v;
  minVal = min;
  maxVal = max;
  pgStep = pg;
  arStep = ar;
  // Sent after all fields are stored, because receivers read the value back from the bar. A change
  // of range or steps alone sends nothing.
  if (changed && owner != nullptr) Message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::PartAt(TPoint p) const {
  if (!GetExtent().Contains(p)) return sbNone;
  int pos = Vertical() ? p.y : p.x;
  int len = Length();
  // The arrows are tested before the indicator, as IndicatorPos returns 0 for a very short bar and
  // that cell belongs to the first arrow.
  if (pos == 0) return sbLeftArrow;
  if (pos == len - 1) return sbRightArrow;
  int ind = IndicatorPos();
  if (pos == ind) return sbIndicator;
  return pos < ind ? sbPageLeft : sbPageRight;
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseWheel) {
    SetValue(value + 3 * arStep * event.mouse.wheel);
    ClearEvent(event);
  } else if (event.what == evMouseDown) {
    Message(owner, evBroadcast, cmScrollBarClicked, this);
    int part = PartAt(MakeLocal(event.mouse.where));
    if (part == sbIndicator) {
      // The loop works on a copy, so the original press remains in place until it is cleared at
      // the end.
      TEvent e = event;
      while (MouseEvent(e, evMouseMove | evMouseAuto)) {
        TPoint p = MakeLocal(e.mouse.where);
        int pos = Vertical() ? p.y : p.x;
        int len = Length();
        // The calculation divides by len - 3, so a bar with a single indicator cell cannot be
        // dragged.
        if (len > 3 && maxVal > minVal) {
          // The inverse of IndicatorPos: with len 13 and range 0 to 100, cell 6 gives (5 * 100 +
          // 5) / 10 = 50. Clamping the cell to 1 to len - 2 lets a pointer beyond the ends select
          // the minimum or maximum.
          int v = minVal + static_cast<int>((static_cast<long>(std::clamp(pos, 1, len - 2) - 1) * (maxVal - minVal) +
                                             (len - 3) / 2) /
                                            (len - 3));
          SetValue(v);
        }
        Delay(Tuning().scrollBarTicks);
      }
    } else if (part != sbNone) {
      TEvent e = event;
      do {
        // The first press acts once and the held button repeats it, but only while the pointer is
        // on the part first pressed. Paging therefore pauses once the indicator reaches the
        // pointer, because the cell under it is then another part.
        if (PartAt(MakeLocal(e.mouse.where)) == part) {
          switch (part) {
            case sbLeftArrow: SetValue(value - arStep); break;
            case sbRightArrow: SetValue(value + arStep); break;
            case sbPageLeft: SetValue(value - pgStep); break;
            case sbPageRight: SetValue(value + pgStep); break;
            default: break;
          }
        }
        Delay(Tuning().scrollBarTicks);
      } while (MouseEvent(e, evMouseAuto));
    }
    ClearEvent(event);
  } else if (event.what == evKeyDown && GetState(sfVisible)) {
    int v = value;
    TKeyCode k = event.keyDown.keyCode;
    if (Vertical()) {
      switch (k) {
        case kbUp: v -= arStep; break;
        case kbDown: v += arStep; break;
        case kbPgUp: v -= pgStep; break;
        case kbPgDn: v += pgStep; break;
        case kbCtrlPgUp: v = minVal; break;
        case kbCtrlPgDn: v = maxVal; break;
        // Returning without clearing the event leaves other keys to other views.
        default: return;
      }
    } else {
      switch (k) {
        case kbLeft: v -= arStep; break;
        case kbRight: v += arStep; break;
        case kbCtrlLeft: v -= pgStep; break;
        case kbCtrlRight: v += pgStep; break;
        case kbHome: v = minVal; break;
        case kbEnd: v = maxVal; break;
        default: return;
      }
    }
    SetValue(v);
    ClearEvent(event);
    DrainIf(Tuning().drainKeysInScrollBar);
  }
}

// ---- TListViewer ------------------------------------------------------------

TListViewer::TListViewer(const TRect& bounds, int cols, TScrollBar* h, TScrollBar* v)
    : TView(bounds), hScrollBar(h), vScrollBar(v), numCols(std::max(1, cols)) {
  options |= ofFirstClick | ofSelectable;
  eventMask |= evBroadcast | evMouseWheel;
  if (vScrollBar != nullptr) {
    // A one-column list pages by one line less than its height, so one line stays in view as
    // context: height 10 gives 9. Several columns page by all visible entries.
    int pg = numCols == 1 ? size.y - 1 : size.y * numCols;
    // The range is empty until SetRange is called, which keeps the steps set here.
    vScrollBar->SetParams(0, 0, 0, pg, 1);
  }
  if (hScrollBar != nullptr) hScrollBar->SetParams(0, 0, 0, std::max(1, size.x / numCols), 1);
}

// Counts the divider: a view 40 wide with 2 columns gives 21, that is 20 cells and the divider.
// The last column has no divider, and Draw trims it to the view.
int TListViewer::ColumnWidth() const { return size.x / numCols + 1; }

std::string TListViewer::GetText(int, int) const { return {}; }

void TListViewer::SelectItem(int item) { Message(owner, evBroadcast, cmListItemSelected, this, item); }

void TListViewer::SetRange(int r) {
  range = std::max(0, r);
  // Shrinking the range pulls the focus back to the last entry: focus 9 with a new range of 5
  // becomes 4. This must precede the bar update, which passes the focus on as the bar's value.
  if (focused >= range) focused = std::max(0, range - 1);
  if (vScrollBar != nullptr) vScrollBar->SetParams(focused, 0, std::max(0, range - 1), vScrollBar->pgStep, vScrollBar->arStep);
  if (topItem > focused) topItem = focused;
  DrawView();
}

// Expects a valid index; FocusItemNum is the form that checks it.
void TListViewer::FocusItem(int item) {
  // Stored before the bar is updated, so that the bar's broadcast finds both values equal and does
  // not come back here.
  focused = item;
  if (vScrollBar != nullptr) vScrollBar->SetValue(item);
  int visible = size.y * numCols;
  if (item < topItem) {
    // Several columns scroll by whole columns, so the top entry stays a multiple of the height:
    // with height 5, item 7 gives top 5.
    topItem = numCols == 1 ? item : item - item % size.y;
  } else if (item >= topItem + visible) {
    // Scrolls just far enough to make the item visible. One column of height 10 puts item 12 on
    // the last row with 12 - 10 + 1 = 3 as top. With 3 columns of height 5, item 17 gives 17 - 2 -
    // 10 = 5, so its column becomes the last one shown.
    topItem = numCols == 1 ? item - size.y + 1 : item - item % size.y - size.y * (numCols - 1);
  }
  topItem = std::max(0, topItem);
  DrawView();
}

void TListViewer::FocusItemNum(int item) {
  if (range <= 0) return;
  item = std::clamp(item, 0, range - 1);
  // The focused item is handled again only when it has been scrolled out of view.
  if (item != focused || item < topItem || item >= topItem + size.y * numCols) FocusItem(item);
}

int TListViewer::ItemAt(TPoint p) const {
  if (!GetExtent().Contains(p)) return -1;
  int col = p.x / ColumnWidth();
  if (col >= numCols) col = numCols - 1;
  // Entries run down each column and then on to the next. With top 5 and height 5, row 2 of the
  // second column is 5 + 5 + 2 = 12. Blank cells after the last entry give -1.
  int item = topItem + col * size.y + p.y;
  return item < range ? item : -1;
}

void TListViewer::Draw() {
  bool active = GetState(sfSelected | sfActive) && GetState(sfFocused);
  std::uint8_t normal = GetColor(crListNormal);
  // Without the input focus, the focused entry is drawn in the colour of selected ones.
  std::uint8_t focusedAttr = active ? GetColor(crListFocused) : GetColor(crListSelected);
  std::uint8_t selected = GetColor(crListSelected);
  std::uint8_t divider = GetColor(crListDivider);
  int colWidth = ColumnWidth();
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, size.x);
    for (int col = 0; col < numCols; ++col) {
      int item = topItem + col * size.y + row;
      int x = col * colWidth;
      int w = std::min(colWidth - 1, size.x - x);
      if (w <= 0) break;
      std::uint8_t a = normal;
      if (item < range) {
        if (item == focused && range > 0) {
          a = focusedAttr;
        } else if (IsSelected(item)) {
          a = selected;
        }
        b.MoveChar(x, ' ', a, w);
        // A one-column list scrolls sideways with its horizontal bar.
        int indent = (numCols == 1 && hScrollBar != nullptr) ? std::max(0, hScrollBar->value) : 0;
        // Asks for enough text to cover the part scrolled off to the left and then cuts that part
        // away. With w 20 and indent 5 it requests 24 characters, drops 5 and shows 19 after the
        // leading blank.
        std::string t = GetText(item, w - 1 + indent);
        t.erase(0, std::min(t.size(), static_cast<std::size_t>(indent)));
        if (static_cast<int>(t.size()) > w - 1) t.resize(static_cast<std::size_t>(std::max(0, w - 1)));
        b.MoveStr(x + 1, t, 0);
      } else if (item == 0 && range == 0) {
        b.MoveStr(x + 1, "<empty>", GetColor(crListDivider));
      }
      if (col < numCols - 1 && x + colWidth - 1 < size.x) b.MoveChar(x + colWidth - 1, '\xB3', divider, 1);
    }
    WriteLine(0, row, size.x, 1, b);
  }
}

void TListViewer::SetState(std::uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Draw picks the colour of the focused entry from these flags, so a change needs a repaint.
  if (aState & (sfSelected | sfActive | sfFocused)) {
    DrawView();
  }
}

void TListViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseWheel) {
    // The wheel moves the focus, by a whole column when there are several and by 3 entries
    // otherwise.
    if (range > 0) FocusItemNum(focused + event.mouse.wheel * (numCols > 1 ? size.y : 3));
    ClearEvent(event);
  } else if (event.what == evMouseDown) {
    // A double click selects at once and skips the tracking loop below. On a blank cell it selects
    // nothing, but the event is still used up.
    if (event.mouse.doubleClick && range > 0) {
      int item = ItemAt(MakeLocal(event.mouse.where));
      if (item >= 0) {
        FocusItemNum(item);
        SelectItem(focused);
      }
      ClearEvent(event);
      return;
    }
    TEvent e = event;
    do {
      TPoint p = MakeLocal(e.mouse.where);
      if (GetExtent().Contains(p)) {
        int item = ItemAt(p);
        if (item >= 0) FocusItemNum(item);
      } else if (range > 0) {
        // Outside: scroll towards the mouse.
        if (p.y < 0) FocusItemNum(focused - 1);
        if (p.y >= size.y) FocusItemNum(focused + 1);
        if (numCols > 1 && p.x < 0) FocusItemNum(focused - size.y);
        if (numCols > 1 && p.x >= size.x) FocusItemNum(focused + size.y);
      }
      Delay(Tuning().listViewerTicks);
    } while (MouseEvent(e, evMouseMove | evMouseAuto));
    ClearEvent(event);
  } else if (event.what == evKeyDown) {
    TKeyCode k = event.keyDown.keyCode;
    int n = focused;
    int page = size.y * numCols;
    if (k == ' ' && range > 0) {
      SelectItem(focused);
      ClearEvent(event);
      DrainIf(Tuning().drainKeysInListViewer);
      return;
    }
    switch (k) {
      case kbUp: n = focused - 1; break;
      case kbDown: n = focused + 1; break;
      case kbRight:
        // Left uncleared in a one-column list, so that a horizontal scroll bar can still receive
        // the key.
        if (numCols == 1) return;
        n = focused + size.y;
        break;
      case kbLeft:
        if (numCols == 1) return;
        n = focused - size.y;
        break;
      case kbPgDn: n = focused + page; break;
      case kbPgUp: n = focused - page; break;
      // Home and End move within the visible page, not the whole list: with top 20 and a page of
      // 10, End goes to 29. Ctrl+PgUp and Ctrl+PgDn reach the ends of the list.
      case kbHome: n = topItem; break;
      case kbEnd: n = topItem + page - 1; break;
      case kbCtrlPgDn: n = range - 1; break;
      case kbCtrlPgUp: n = 0; break;
      default: return;
    }
    FocusItemNum(n);
    ClearEvent(event);
    DrainIf(Tuning().drainKeysInListViewer);
  } else if (event.what == evBroadcast) {
    if (event.message.command == cmScrollBarChanged && event.message.infoPtr == vScrollBar && vScrollBar != nullptr &&
        (options & ofSelectable)) {
      // A list without ofSelectable does not follow its bar at all.
      if (vScrollBar->value != focused) FocusItemNum(vScrollBar->value);
    } else if (event.message.command == cmScrollBarChanged && event.message.infoPtr == hScrollBar &&
               hScrollBar != nullptr) {
      // A repaint is enough, as Draw reads the indent directly from the bar.
      DrawView();
    }
  }
}

// ---- TListBox ---------------------------------------------------------------

TListBox::TListBox(const TRect& bounds, int cols, TScrollBar* v) : TListViewer(bounds, cols, nullptr, v) {}

std::string TListBox::GetText(int item, int maxLen) const {
  if (item < 0 || item >= static_cast<int>(items_.size())) return {};
  // A negative maxLen must become 0 first, since the unsigned cast would turn it into a huge
  // length.
  return items_[static_cast<std::size_t>(item)].substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
}

void TListBox::NewList(std::vector<std::string> items) {
  items_ = std::move(items);
  // Reset before SetRange, so that the focus and scroll position of the old list do not carry over
  // to the new one.
  focused = 0;
  topItem = 0;
  SetRange(static_cast<int>(items_.size()));
  // FocusItemNum would return early here, as item 0 is already focused and in view.
  if (range > 0) FocusItem(0);
}

// Only the index of the focused entry is exchanged, not the entries. GetData adds one value and
// SetData takes one, which keeps the views that share a record in step.
void TListBox::GetData(TDataRecord& record) { record.push_back(TDataValue{{}, focused}); }

void TListBox::SetData(const TDataRecord& record, std::size_t& pos) {
  // A record that is too short leaves the focus alone. With an empty list the value is still
  // consumed, though the focus does not move.
  if (pos >= record.size()) return;
  FocusItemNum(static_cast<int>(record[pos++].number));
}

// ---- TScroller --------------------------------------------------------------

TScroller::TScroller(const TRect& bounds, TScrollBar* h, TScrollBar* v) : TView(bounds), hScrollBar(h), vScrollBar(v) {
  options |= ofSelectable;
  eventMask |= evBroadcast | evMouseWheel;
}

void TScroller::ScrollTo(int x, int y) {
  if (hScrollBar != nullptr) hScrollBar->SetValue(x);
  if (vScrollBar != nullptr) vScrollBar->SetValue(y);
  // The position is read back from the bar because the bar may have clamped it. Without a bar the
  // same limit is applied here: 100 lines in a view of 20 allow 0 to 80.
  delta = {hScrollBar != nullptr ? hScrollBar->value : std::clamp(x, 0, std::max(0, limit.x - size.x)),
           vScrollBar != nullptr ? vScrollBar->value : std::clamp(y, 0, std::max(0, limit.y - size.y))};
  DrawView();
}

void TScroller::SetLimit(int x, int y) {
  limit = {x, y};
  // The maximum is the limit less the view size, so the last position shows a full page. A page
  // step is one less than the view, but at least 1.
  if (hScrollBar != nullptr) hScrollBar->SetParams(hScrollBar->value, 0, std::max(0, x - size.x), std::max(1, size.x - 1), 1);
  if (vScrollBar != nullptr) vScrollBar->SetParams(vScrollBar->value, 0, std::max(0, y - size.y), std::max(1, size.y - 1), 1);
  // Scrolls to the old position again so that it is brought inside the new limit.
  ScrollTo(delta.x, delta.y);
}

void TScroller::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseWheel) {
    if (vScrollBar != nullptr) {
      // With a bar, the new position arrives through its broadcast, handled below; without one,
      // nothing would report it, so the view scrolls itself.
      vScrollBar->SetValue(vScrollBar->value + 3 * event.mouse.wheel);
    } else {
      ScrollTo(delta.x, delta.y + 3 * event.mouse.wheel);
    }
    ClearEvent(event);
  } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar) && event.message.infoPtr != nullptr) {
    // The null test above keeps a broadcast without a sender from matching a bar that this view
    // does not have.
    delta = {hScrollBar != nullptr ? hScrollBar->value : delta.x, vScrollBar != nullptr ? vScrollBar->value : delta.y};
    DrawView();
  }
}

}  // namespace toolkit
