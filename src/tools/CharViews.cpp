/*
 * Draws a grid of character codes and an info line, and links the two by a broadcast. A key or a
 * mouse step changes pos_ in the grid; Moved then places the cursor, redraws and sends the new
 * code to the owner. The info line picks that message up, keeps the code and builds its text from
 * it at each draw. Neither view holds a pointer to the other.
 */
#include "tools/CharViews.h"

#include "toolkit/Program.h"
#include "ui/Pause.h"

namespace tools {

using namespace toolkit;

TCharGrid::TCharGrid(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable | ofFramed;
  BlockCursor();
  ShowCursor();
  SetCursor(pos_.x, pos_.y);
}

void TCharGrid::Draw() {
  const std::uint8_t normal = GetColor(crScrollerNormal);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', normal, size.x);
    if (y < kGridRows) {
      // Row y holds the codes from 32 * y up: in row 2, i = 1 gives 65, the letter A.
      for (int i = 0; i < 32 && kGridFirstColumn + i < size.x; ++i)
        b[kGridFirstColumn + i].ch = static_cast<std::uint8_t>(32 * y + i);
    }
    if (highlighted_ && y == pos_.y && pos_.x < size.x)
      b[pos_.x].attr = IsMonochrome() ? kCharHighlightMono : kCharHighlightColor;
    WriteLine(0, y, size.x, 1, b);
  }
}

void TCharGrid::Moved() {
  SetCursor(pos_.x, pos_.y);
  DrawView();
  Message(owner, evBroadcast, cmCharSelected, nullptr, static_cast<long>(CharCodeAt(pos_)));
}

void TCharGrid::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evKeyDown) {
    pos_ = GridKeyMove(pos_, event.keyDown.keyCode);
    highlighted_ = true;
    Moved();
    // The key is used up even when it does not change the position.
    ClearEvent(event);
  } else if (event.what == evMouseDown) {
    // The cell loses the keyboard highlight; a mouse selection sets none.
    highlighted_ = false;
    if (pos_.x < kGridFirstColumn) pos_.x = kGridFirstColumn;
    DrawView();
    // The press itself is the first step, and each mouse move adds another until MouseEvent
    // returns false. Points outside the view are skipped, so the last cell reached stays chosen.
    do {
      if (ContainsMouse(event)) {
        const TPoint p = MakeLocal(event.mouse.where);
        pos_ = GridMouseMove(p.x, p.y);
        Moved();
        ui::Pause(kMouseStepTicks);
      }
    } while (MouseEvent(event, evMouseMove));
    ClearEvent(event);
  }
}

TCharInfoLine::TCharInfoLine(const TRect& bounds) : TView(bounds) {
  options |= ofFramed;
  eventMask |= evBroadcast;
}

void TCharInfoLine::Draw() {
  TDrawBuffer b;
  const std::uint8_t attr = GetColor(crScrollBarPage);
  b.MoveChar(0, ' ', attr, size.x);
  const std::string text = CharInfoText(code_);
  for (int x = 0; x < size.x && x < static_cast<int>(text.size()); ++x) b[x].ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(x)]);
  WriteLine(0, 0, size.x, 1, b);
}

void TCharInfoLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmCharSelected) {
    code_ = static_cast<std::uint32_t>(event.message.infoLong);
    DrawView();
  }
}

}  // namespace tools
