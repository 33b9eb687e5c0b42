/*
 * Draws a window's border and turns mouse and keyboard input into moving, sizing, zooming and
 * closing, with a dialog variant that turns Esc and Enter into commands. The frame holds no copy
 * of the window's settings; it reads title, number and flags from its owner at each use. A press
 * on the border either drags the window at once or posts a command carrying the window's address,
 * which the window's own handler picks up. Both drag loops read events themselves, hold sfDragging
 * while they run and pass each trial rectangle through Limit before Locate. Closing can destroy
 * the window, so no member may be touched after it.
 */
#include "toolkit/Window.h"

#include <algorithm>
#include <vector>

#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"
#include "toolkit/Program.h"

namespace toolkit {

// ---- TFrame -----------------------------------------------------------------

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

// Gives null when there is no owner or the owner is not a TWindow. Draw then paints a bare border
// and HandleEvent ignores the mouse.
TWindow* TFrame::Window() const { return dynamic_cast<TWindow*>(owner); }

// Draw chooses its lines, colours and icons from these two states, so a change of either makes the
// painted border stale.
void TFrame::SetState(std::uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) DrawView();
}

void TFrame::Draw() {
  TWindow* w = Window();
  bool active = GetState(sfActive);
  bool dragging = GetState(sfDragging);
  std::uint8_t frameAttr = dragging ? GetColor(crFrameIcon) : active ? GetColor(crFrameActive) : GetColor(crFramePassive);
  std::uint8_t iconAttr = GetColor(crFrameIcon);
  // Double lines when active, single when not.
  char h = active && !dragging ? '\xCD' : '\xC4';
  char v = active && !dragging ? '\xBA' : '\xB3';
  char tl = active && !dragging ? '\xC9' : '\xDA';
  char tr = active && !dragging ? '\xBB' : '\xBF';
  char bl = active && !dragging ? '\xC8' : '\xC0';
  char br = active && !dragging ? '\xBC' : '\xD9';

  TDrawBuffer top;
  top.MoveChar(0, h, frameAttr, size.x);
  top.PutChar(0, tl);
  top.PutChar(size.x - 1, tr);
  if (w != nullptr) {
    // The title gets what the corners, icons and number leave, less a blank on each side. With
    // width 30 and number 1, room is 18 and the text is cut to 16 characters; a title of 4 starts
    // its left blank at column 12 and its text at 13.
    int room = size.x - 10;
    if (w->number != wnNoNumber && w->number < 10) room -= 2;
    std::string t = w->GetTitle(std::max(0, room));
    if (!t.empty() && room > 2) {
      if (static_cast<int>(t.size()) > room - 2) t.resize(static_cast<std::size_t>(room - 2));
      int x = (size.x - static_cast<int>(t.size()) - 2) / 2;
      top.MoveChar(x, ' ', frameAttr, 1);
      top.MoveStr(x + 1, t, frameAttr);
      top.MoveChar(x + 1 + static_cast<int>(t.size()), ' ', frameAttr, 1);
    }
    int right = size.x - 2;
    if (active && (w->flags & wfZoom) && size.x >= 10) {
      top.MoveStr(size.x - 5, w->IsZoomed() ? "[\x12]" : "[\x18]", iconAttr);
      // The zoom icon takes columns size.x - 5 to size.x - 3, so the number moves left of it: at
      // width 40 it stands in column 33 with the icon and in column 37 without. HandleEvent tests
      // the same icon columns, so both must change together.
      right = size.x - 6;
    }
    if (w->number != wnNoNumber && w->number < 10) top.MoveChar(right - 1, static_cast<char>('0' + w->number), frameAttr, 1);
    if (active && (w->flags & wfClose) && size.x >= 8) top.MoveStr(2, "[\xFE]", iconAttr);
  }
  WriteLine(0, 0, size.x, 1, top);

  TDrawBuffer mid;
  mid.MoveChar(0, v, frameAttr, 1);
  mid.MoveChar(size.x - 1, v, frameAttr, 1);
  for (int y = 1; y < size.y - 1; ++y) {
    WriteChar(0, y, v, frameAttr, 1);
    WriteChar(size.x - 1, y, v, frameAttr, 1);
  }

  TDrawBuffer bottom;
  bottom.MoveChar(0, h, frameAttr, size.x);
  bottom.PutChar(0, bl);
  bottom.PutChar(size.x - 1, br);
  if (w != nullptr && active && (w->flags & wfGrow)) {
    bottom.MoveChar(size.x - 2, '\xC4', iconAttr, 1);
    bottom.MoveChar(size.x - 1, '\xD9', iconAttr, 1);
  }
  WriteLine(0, size.y - 1, size.x, 1, bottom);
  DrawFramedViews(active && !dragging, frameAttr);
}

void TFrame::DrawFramedViews(bool doubleFrame, std::uint8_t attr) {
  // Views with ofFramed get a single line around them; where that line meets
  // the window frame or another such line it joins it.
  if (owner == nullptr || size.x <= 0 || size.y <= 0) return;
  // Each cell collects the directions in which lines leave it, and the character is chosen only
  // after all views have added theirs. Two framed views sharing a border column thus merge: where
  // one's top right corner (left, down) meets the other's top left corner (right, down), the cell
  // holds left, right and down and becomes a T piece.
  enum : std::uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(size.x * size.y), 0);
  auto at = [&](int x, int y) -> std::uint8_t* {
    // A surrounding line may fall partly outside the frame; those cells are dropped here.
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return nullptr;
    return &mask[static_cast<std::size_t>(y * size.x + x)];
  };
  bool any = false;
  for (TView* v : owner->Children()) {
    if (v == this || !(v->options & ofFramed) || !v->GetState(sfVisible)) continue;
    any = true;
    TRect b = v->GetBounds();
    // Child bounds are relative to the window, while the mask is relative to the frame. Growing by
    // one then puts the line around the view, not over its edge cells.
    b.Move(-origin.x, -origin.y);
    b.Grow(1, 1);
    for (int x = b.a.x; x < b.b.x; ++x) {
      for (int y : {b.a.y, b.b.y - 1}) {
        if (std::uint8_t* m = at(x, y)) *m |= static_cast<std::uint8_t>((x > b.a.x ? kLeft : 0) | (x < b.b.x - 1 ? kRight : 0));
      }
    }
    for (int y = b.a.y; y < b.b.y; ++y) {
      for (int x : {b.a.x, b.b.x - 1}) {
        if (std::uint8_t* m = at(x, y)) *m |= static_cast<std::uint8_t>((y > b.a.y ? kUp : 0) | (y < b.b.y - 1 ? kDown : 0));
      }
    }
  }
  if (!any) return;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      std::uint8_t m = *at(x, y);
      if (m == 0) continue;
      bool top = y == 0;
      bool bottom = y == size.y - 1;
      bool left = x == 0;
      bool right = x == size.x - 1;
      char c = 0;
      // On the border only a line running inwards changes the character. A line lying along the
      // border leaves c at 0, so the frame already drawn there stays, as do its four corners.
      if (top || bottom || left || right) {
        // A junction on the window frame, where the line runs inwards.
        if ((top && !left && !right) && (m & kDown)) c = doubleFrame ? '\xD1' : '\xC2';
        if ((bottom && !left && !right) && (m & kUp)) c = doubleFrame ? '\xCF' : '\xC1';
        if ((left && !top && !bottom) && (m & kRight)) c = doubleFrame ? '\xC7' : '\xC3';
        if ((right && !top && !bottom) && (m & kLeft)) c = doubleFrame ? '\xB6' : '\xB4';
      } else {
        switch (m) {
          case kUp | kDown: case kUp: case kDown: c = '\xB3'; break;
          case kLeft | kRight: case kLeft: case kRight: c = '\xC4'; break;
          case kDown | kRight: c = '\xDA'; break;
          case kDown | kLeft: c = '\xBF'; break;
          case kUp | kRight: c = '\xC0'; break;
          case kUp | kLeft: c = '\xD9'; break;
          case kUp | kDown | kRight: c = '\xC3'; break;
          case kUp | kDown | kLeft: c = '\xB4'; break;
          case kLeft | kRight | kDown: c = '\xC2'; break;
          case kLeft | kRight | kUp: c = '\xC1'; break;
          default: c = '\xC5'; break;
        }
      }
      if (c != 0) WriteChar(x, y, c, attr, 1);
    }
  }
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  TWindow* w = Window();
  if (w == nullptr || event.what != evMouseDown) return;
  TPoint m = MakeLocal(event.mouse.where);
  // The window goes along in infoPtr, and TWindow::HandleEvent compares it with itself, so a
  // different window receiving the command leaves it alone.
  auto send = [&](TCommand c) {
    TEvent e;
    e.what = evCommand;
    e.message.command = c;
    e.message.infoPtr = w;
    PutEvent(e);
  };
  if (m.y == 0) {
    if ((w->flags & wfClose) && GetState(sfActive) && m.x >= 2 && m.x <= 4) {
      // Close on release over the icon.
      TEvent e = event;
      while (MouseEvent(e, evMouseMove)) Delay(Tuning().buttonHoldTicks);
      if (MakeLocal(e.mouse.where) == m || (MakeLocal(e.mouse.where).y == 0 && MakeLocal(e.mouse.where).x >= 2 &&
                                            MakeLocal(e.mouse.where).x <= 4)) {
        send(cmClose);
      }
      ClearEvent(event);
      return;
    }
    // A double click zooms from anywhere on the top row except an active window's close icon,
    // which was tested above. A single click must hit the zoom icon, and only on an active window,
    // since Draw shows it only there.
    if ((w->flags & wfZoom) && (event.mouse.doubleClick || (GetState(sfActive) && m.x >= size.x - 5 && m.x <= size.x - 3))) {
      send(cmZoom);
      ClearEvent(event);
      return;
    }
    if (w->flags & wfMove) {
      w->MouseDrag(event, dmDragMove);
      ClearEvent(event);
    }
  } else if (m.x >= size.x - 2 && m.y >= size.y - 1 && (w->flags & wfGrow)) {
    w->MouseDrag(event, dmDragGrow);
    ClearEvent(event);
  }
}

// ---- TWindow ----------------------------------------------------------------

TWindow::TWindow(const TRect& bounds, std::string_view t, int n) : TGroup(bounds), title(t), number(n) {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  // Gives Zoom a rectangle to return to even if the window already has its maximum size when first
  // zoomed.
  zoomRect = GetBounds();
  // Inserted first, the frame lies behind all later views, so scroll bars placed on the border
  // cover it.
  frame = Add(std::make_unique<TFrame>(GetExtent()));
}

std::string TWindow::GetTitle(int maxLen) const {
  if (maxLen <= 0) return {};
  return title.substr(0, static_cast<std::size_t>(maxLen));
}

// Places the bar on the border itself. In a 40 by 10 window the vertical bar fills column 39, rows
// 1 to 8, and the horizontal one row 9, columns 2 to 37, leaving the corners and the two grow
// cells free. The window owns the bar; the returned pointer is only for access.
TScrollBar* TWindow::StandardScrollBar(bool vertical, bool handleKeyboard) {
  TRect r = GetExtent();
  if (vertical) {
    r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  } else {
    r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  }
  auto* bar = Add(std::make_unique<TScrollBar>(r));
  if (handleKeyboard) bar->options |= ofPostProcess;
  return bar;
}

// Looks at size alone, so a window dragged by hand to its owner's size also counts as zoomed.
bool TWindow::IsZoomed() const { return owner != nullptr && size == owner->size; }

void TWindow::SizeLimits(TPoint& min, TPoint& max) const {
  TView::SizeLimits(min, max);
  min = minSize;
}

void TWindow::EnableWindowCommands(bool enable) {
  TCommandSet s;
  s.Enable(cmNext);
  s.Enable(cmPrev);
  // Moving alone is enough for cmResize, because KeyboardDrag serves both moving and sizing.
  if (flags & (wfGrow | wfMove)) s.Enable(cmResize);
  if (flags & wfClose) s.Enable(cmClose);
  if (flags & wfZoom) s.Enable(cmZoom);
  if (enable) {
    EnableCommands(s);
  } else {
    // All of them, whatever the flags say now.
    TCommandSet all;
    for (TCommand c : {cmNext, cmPrev, cmResize, cmClose, cmZoom}) all.Enable(c);
    DisableCommands(all);
  }
}

void TWindow::SetState(std::uint16_t aState, bool enable) {
  TGroup::SetState(aState, enable);
  if (aState & sfSelected) {
    // This calls the same method again, but with sfActive alone, so the branch is not entered a
    // second time.
    SetState(sfActive, enable);
    EnableWindowCommands(enable);
  }
}

void TWindow::Close() {
  if (!Valid(cmClose)) return;
  // Delete destroys the window if the owner holds it, so this must stay the last statement.
  if (owner != nullptr) owner->Delete(this);
}

void TWindow::Zoom() {
  if (owner == nullptr) return;
  TPoint min, max;
  SizeLimits(min, max);
  if (size != max) {
    zoomRect = GetBounds();
    Locate(TRect(0, 0, max.x, max.y));
  } else {
    Locate(zoomRect);
  }
}

// Fits a trial rectangle into the owner. Moving keeps the size: a window 30 wide in an owner 80
// wide gets a left edge from 0 to 50, and one wider than the owner is pinned at 0. Sizing keeps
// the top left corner, and the minimum size wins over the owner's edge. The inner std::max calls
// keep the upper bound from falling below the lower one, which std::clamp requires.
TRect TWindow::Limit(TRect r, bool resizing) const {
  if (owner == nullptr) return r;
  TPoint min, max;
  SizeLimits(min, max);
  TPoint lim = owner->size;
  if (resizing) {
    int w = std::clamp(r.Width(), min.x, std::max(min.x, lim.x - r.a.x));
    int h = std::clamp(r.Height(), min.y, std::max(min.y, lim.y - r.a.y));
    r.b = {r.a.x + w, r.a.y + h};
  } else {
    int w = r.Width();
    int h = r.Height();
    r.a.x = std::clamp(r.a.x, 0, std::max(0, lim.x - w));
    r.a.y = std::clamp(r.a.y, 0, std::max(0, lim.y - h));
    r.b = {r.a.x + w, r.a.y + h};
  }
  return r;
}

void TWindow::MouseDrag(TEvent& event, std::uint8_t mode) {
  if (owner == nullptr) return;
  SetState(sfDragging, true);
  TPoint start = event.mouse.where;
  TRect orig = GetBounds();
  TEvent e = event;
  while (MouseEvent(e, evMouseMove | evMouseAuto)) {
    // The offset is measured from the press and applied to the original bounds, not to the last
    // position. After the pointer runs past a limit and comes back, the window is again under the
    // same grip.
    TPoint d = e.mouse.where - start;
    TRect r = orig;
    if (mode == dmDragMove) {
      r.Move(d.x, d.y);
      r = Limit(r, false);
    } else {
      r.b += d;
      r = Limit(r, true);
    }
    if (r != GetBounds()) Locate(r);
    Delay(Tuning().windowDragTicks);
  }
  SetState(sfDragging, false);
}

void TWindow::KeyboardDrag() {
  if (owner == nullptr || !(flags & (wfMove | wfGrow))) return;
  TRect saved = GetBounds();
  bool resizing = !(flags & wfMove);
  SetState(sfDragging, true);
  for (;;) {
    TEvent e;
    GetEvent(e);
    if (e.what == evNothing) {
      // Without this exit the loop would spin forever once input has ended, as no Enter or Esc
      // could arrive.
      if (TProgram::application != nullptr && TProgram::application->InputEnded() &&
          !TProgram::application->EventWaiting()) {
        break;
      }
      continue;
    }
    if (e.what == evCommand) {
      // A command from a status-line key ends the move and then runs.
      PutEvent(e);
      break;
    }
    if (e.what != evKeyDown) continue;
    TKeyCode k = e.keyDown.keyCode;
    if (k == kbEnter) break;
    if (k == kbEsc) {
      Locate(saved);
      break;
    }
    if (k == kbTab) {
      if ((flags & wfMove) && (flags & wfGrow)) resizing = !resizing;
      continue;
    }
    // Shift sizes for one key without changing the mode that Tab sets. If the window cannot grow,
    // the key falls back to moving.
    bool grow = resizing || (e.keyDown.shiftState & (kfLeftShift | kfRightShift));
    if (grow && !(flags & wfGrow)) grow = false;
    if (!grow && !(flags & wfMove)) continue;
    int dx = 0;
    int dy = 0;
    switch (k) {
      case kbLeft: dx = -1; break;
      case kbRight: dx = 1; break;
      case kbUp: dy = -1; break;
      case kbDown: dy = 1; break;
      case kbCtrlLeft: dx = -8; break;
      case kbCtrlRight: dx = 8; break;
      // Home, End, PgUp and PgDn jump to the owner's edges when moving: at column 12 with width 40
      // in an owner 80 wide, End gives 80 - 52 = 28. They do nothing when sizing.
      case kbHome: dx = grow ? 0 : -origin.x; break;
      case kbEnd: dx = grow ? 0 : owner->size.x - (origin.x + size.x); break;
      case kbPgUp: dy = grow ? 0 : -origin.y; break;
      case kbPgDn: dy = grow ? 0 : owner->size.y - (origin.y + size.y); break;
      // Continues the outer event loop, so other keys are swallowed until the move ends.
      default: continue;
    }
    TRect r = GetBounds();
    if (grow) {
      r.b.x += dx;
      r.b.y += dy;
      r = Limit(r, true);
    } else {
      r.Move(dx, dy);
      r = Limit(r, false);
    }
    if (r != GetBounds()) Locate(r);
    if (Tuning().drainKeysInMoveResize && TProgram::application != nullptr) TProgram::application->DrainKeys();
    Delay(Tuning().moveResizeStepTicks);
  }
  SetState(sfDragging, false);
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.what == evCommand) {
    TCommand c = event.message.command;
    bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
    if (c == cmResize && (flags & (wfMove | wfGrow)) && forMe) {
      ClearEvent(event);
      KeyboardDrag();
    } else if (c == cmClose && (flags & wfClose) && forMe) {
      // Cleared before Close, since the window may not exist afterwards. TDialog::HandleEvent also
      // carries on after this call returns, and a cleared event keeps it from using members.
      ClearEvent(event);
      if (GetState(sfModal)) {
        // A modal window is still inside its Execute call, so it is asked to cancel instead of
        // being deleted.
        TEvent e;
        e.what = evCommand;
        e.message.command = cmCancel;
        PutEvent(e);
      } else {
        Close();  // this window may be gone now
        return;
      }
    } else if (c == cmZoom && (flags & wfZoom) && forMe) {
      ClearEvent(event);
      Zoom();
    }
  } else if (event.what == evKeyDown) {
    // Tab moves the focus only if the base handler left the key unhandled.
    if (event.keyDown.keyCode == kbTab) {
      FocusNext(true);
      ClearEvent(event);
    } else if (event.keyDown.keyCode == kbShiftTab) {
      FocusNext(false);
      ClearEvent(event);
    }
  } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum) {
    if (number != wnNoNumber && event.message.infoLong == number && (options & ofSelectable)) {
      Select();
      ClearEvent(event);
    }
  }
}

// ---- TDialog ----------------------------------------------------------------

TDialog::TDialog(const TRect& bounds, std::string_view t) : TWindow(bounds, t, wnNoNumber) {
  // A dialog keeps its place and size when its owner is resized. Without wfGrow, KeyboardDrag can
  // only move it.
  growMode = 0;
  flags = wfMove | wfClose;
  palette = wpGrayWindow;
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbEsc) {
      TEvent e;
      e.what = evCommand;
      e.message.command = cmCancel;
      PutEvent(e);
      ClearEvent(event);
    } else if (event.keyDown.keyCode == kbEnter) {
      // Enter is broadcast as cmDefault, leaving it to the controls to respond, whereas Esc
      // becomes a command that this handler itself receives.
      TEvent e;
      e.what = evBroadcast;
      e.message.command = cmDefault;
      PutEvent(e);
      ClearEvent(event);
    }
  } else if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // Outside modal execution these commands stay uncleared, so other handlers can still act
        // on them.
        if (GetState(sfModal)) {
          EndModal(event.message.command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool TDialog::Valid(TCommand command) {
  // Cancelling skips the check of the controls, so invalid input cannot keep the user in the
  // dialog. Closing a dialog that is not modal asks with cmClose and is still checked.
  if (command == cmCancel) return true;
  return TGroup::Valid(command);
}

}  // namespace toolkit
