/*
 * Keeps a tree of views linked by owner pointers, sends events down it, runs modal loops and
 * paints it into a screen buffer. Changing a view draws nothing at once: it marks the screen, or
 * one rectangle of it, as dirty, and a later PaintView walks the tree from the root. PaintView
 * sets the file-level painting state just around each Draw, and WriteBuf and WriteLine do nothing
 * outside it. A group's child list runs from back to front, an order that painting, mouse hits,
 * selection and data records all depend on. The set of enabled commands is one global shared by
 * all views, which ExecView saves and restores around a modal run.
 */
#include "toolkit/View.h"

#include <algorithm>

#include "toolkit/Program.h"

namespace toolkit {
namespace {

TCommandSet InitialCommands() {
  TCommandSet s = TCommandSet::All();
  // Window commands are enabled by the window that is selected.
  for (TCommand c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.Disable(c);
  return s;
}

TCommandSet gCommands = InitialCommands();
// Raised when an enable or disable really alters gCommands, and lowered only by
// ClearCommandSetChanged.
bool gCommandSetChanged = false;
// Starts true so that the first paint covers the whole screen.
bool gScreenDirty = true;
TRect gDirtyArea;  // empty: nothing but what gScreenDirty says
bool gMono = false;

// The view being painted and where it paints.
TView* gPainting = nullptr;
TScreenBuffer* gScreen = nullptr;
// Screen position of the top left corner of the view being painted; WriteBuf and WriteLine add it
// to their view-relative coordinates.
TPoint gOrigin;
// In screen coordinates: the painted view's rectangle cut down by those of its owners, so a child
// can't draw outside its group.
TRect gClip;

bool InputEnded() { return TProgram::application != nullptr && TProgram::application->InputEnded(); }

}  // namespace

// ---- TDrawBuffer ----------------------------------------------------------

void TDrawBuffer::MoveChar(int indent, char c, std::uint8_t attr, int count) {
  // Columns left of 0 are skipped but still use up count: indent -2 with count 5 fills cells 0 to
  // 2. A zero character or zero attribute leaves that half of the cell as it was, so one call can
  // recolour text without replacing it.
  for (int i = indent; i < indent + count && i < kMaxWidth; ++i) {
    if (i < 0) continue;
    if (c != 0) cells_[static_cast<std::size_t>(i)].ch = static_cast<std::uint8_t>(c);
    if (attr != 0) cells_[static_cast<std::size_t>(i)].attr = attr;
  }
}

// Returns the characters passed over, including those that fall left of column 0, so callers can
// add it to indent for the next piece. With indent -1, "abc" puts b and c in cells 0 and 1 and
// returns 3.
int TDrawBuffer::MoveStr(int indent, std::string_view s, std::uint8_t attr) {
  int n = 0;
  for (char c : s) {
    int i = indent + n;
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      cells_[static_cast<std::size_t>(i)].ch = static_cast<std::uint8_t>(c);
      if (attr != 0) cells_[static_cast<std::size_t>(i)].attr = attr;
    }
    ++n;
  }
  return n;
}

// Each tilde switches between attr and hotAttr and takes no cell: "~F~ile" stores four characters,
// with F in hotAttr, and returns 4. Unlike in MoveStr, an attribute of 0 is stored, not treated as
// "keep".
int TDrawBuffer::MoveCStr(int indent, std::string_view s, std::uint8_t attr, std::uint8_t hotAttr) {
  int n = 0;
  bool hot = false;
  for (char c : s) {
    if (c == '~') {
      hot = !hot;
      continue;
    }
    int i = indent + n;
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      cells_[static_cast<std::size_t>(i)].ch = static_cast<std::uint8_t>(c);
      cells_[static_cast<std::size_t>(i)].attr = hot ? hotAttr : attr;
    }
    ++n;
  }
  return n;
}

void TDrawBuffer::PutAttribute(int indent, std::uint8_t attr) {
  if (indent >= 0 && indent < kMaxWidth) cells_[static_cast<std::size_t>(indent)].attr = attr;
}

void TDrawBuffer::PutChar(int indent, char c) {
  if (indent >= 0 && indent < kMaxWidth) cells_[static_cast<std::size_t>(indent)].ch = static_cast<std::uint8_t>(c);
}

// ---- TView ----------------------------------------------------------------

TView::TView(const TRect& bounds) { SetBounds(bounds); }

// A view still inserted must leave its owner's list, or the group would keep a dangling pointer.
// Remove hands back the owning pointer if the group had one, and releasing it prevents a second
// delete. Views taken down by ~TGroup have a null owner by then and skip this.
TView::~TView() {
  if (owner != nullptr) {
    // The owner may hold this view; it is being destroyed already.
    std::unique_ptr<TView> self = owner->Remove(this);
    (void)self.release();
  }
}

void TView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  DrawView();
}

// A view may be as large as its owner; one without an owner is practically unlimited.
void TView::SizeLimits(TPoint& min, TPoint& max) const {
  min = {0, 0};
  if (owner != nullptr) {
    max = owner->size;
  } else {
    max = {32767, 32767};
  }
}

// Limits the size but not the position: the top left corner stays and the bottom right one moves.
// Asking for 100 columns in an owner 80 wide gives 80.
void TView::Locate(TRect bounds) {
  TPoint min, max;
  SizeLimits(min, max);
  // std::clamp needs its lower bound not to exceed the upper one, so where an owner is smaller
  // than the view's minimum, the minimum wins.
  int w = std::clamp(bounds.Width(), min.x, std::max(min.x, max.x));
  int h = std::clamp(bounds.Height(), min.y, std::max(min.y, max.y));
  bounds.b = {bounds.a.x + w, bounds.a.y + h};
  if (bounds != GetBounds()) {
    ChangeBounds(bounds);
    DrawView();
  }
}

void TView::MoveTo(int x, int y) { Locate(TRect(x, y, x + size.x, y + size.y)); }

void TView::GrowTo(int x, int y) { Locate(TRect(origin.x, origin.y, origin.x + x, origin.y + y)); }

// Works out the bounds after the owner changed size by delta. The owner must already have its new
// size, as TGroup::ChangeBounds arranges, because the old size is derived as new size minus delta.
void TView::CalcBounds(TRect& bounds, TPoint delta) const {
  bounds = GetBounds();
  TPoint s = owner != nullptr ? owner->size : TPoint{};
  auto grow = [&](int& i, int sz, int d) {
    if (growMode & gfGrowRel) {
      // Scales the edge by new size over old, with half the old size added for rounding. For an
      // owner going from 80 to 100, edge 40 becomes (4000 + 40) / 80 = 50, where the plain shift
      // below would give 60. The test avoids dividing by an old size of 0.
      if (sz != d) i = (i * sz + ((sz - d) >> 1)) / (sz - d);
    } else {
      i += d;
    }
  };
  if (growMode & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
  if (growMode & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
  if (growMode & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
  if (growMode & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
  TPoint min, max;
  SizeLimits(min, max);
  // Edges may have moved independently, so the size is brought back within limits while the top
  // left corner stays.
  bounds.b.x = bounds.a.x + std::clamp(bounds.Width(), min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.Height(), min.y, std::max(min.y, max.y));
}

// Adds up the origins from this view to the root, its own included; MakeLocal subtracts the same
// ones.
TPoint TView::MakeGlobal(TPoint p) const {
  for (const TView* v = this; v != nullptr; v = v->owner) p += v->origin;
  return p;
}

TPoint TView::MakeLocal(TPoint p) const {
  for (const TView* v = this; v != nullptr; v = v->owner) p -= v->origin;
  return p;
}

bool TView::MouseInView(TPoint screenPos) const { return GetExtent().Contains(MakeLocal(screenPos)); }

bool TView::ContainsMouse(const TEvent& e) const { return GetState(sfVisible) && MouseInView(e.mouse.where); }

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', GetColor(crStaticText), size.x);
  WriteLine(0, 0, size.x, size.y, b);
}

// Only requests a repaint of the whole screen, so repeated calls before the next paint cost
// nothing extra.
void TView::DrawView() { gScreenDirty = true; }

// A cheaper DrawView for changes that stay inside the view's own rectangle. Its shadow is not part
// of the area added, and a pending full repaint makes the call unnecessary.
void TView::DrawViewInPlace() {
  if (gScreenDirty) return;
  TPoint org = origin;
  const TView* top = this;
  for (const TView* o = owner; o != nullptr; o = o->owner) {
    org = org + o->origin;
    top = o;
  }
  if (top != TProgram::application) {  // not on the screen: the old way
    gScreenDirty = true;
    return;
  }
  TRect r(org, org + size);
  if (gDirtyArea.IsEmpty()) gDirtyArea = r;
  else gDirtyArea.Union(r);
}

// Coordinates are relative to the view, and cells outside the clip are dropped. For w = 10, row 2
// and column 3 come from buffer cell 23; writing stops once the buffer has no more cells.
void TView::WriteBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
  // Each row takes the next w cells of the buffer.
  if (gPainting != this || gScreen == nullptr) return;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      int sx = gOrigin.x + x + col;
      int sy = gOrigin.y + y + row;
      int idx = row * w + col;
      if (idx >= TDrawBuffer::kMaxWidth) return;
      if (gClip.Contains({sx, sy}) && gScreen->Contains(sx, sy)) gScreen->At(sx, sy) = b[idx];
    }
  }
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& b) {
  // Every row repeats the same w cells.
  if (gPainting != this || gScreen == nullptr) return;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w && col < TDrawBuffer::kMaxWidth; ++col) {
      int sx = gOrigin.x + x + col;
      int sy = gOrigin.y + y + row;
      if (gClip.Contains({sx, sy}) && gScreen->Contains(sx, sy)) gScreen->At(sx, sy) = b[col];
    }
  }
}

void TView::WriteChar(int x, int y, char c, std::uint8_t attr, int count) {
  TDrawBuffer b;
  b.MoveChar(0, c, attr, count);
  WriteLine(x, y, count, 1, b);
}

void TView::WriteStr(int x, int y, std::string_view s, std::uint8_t attr) {
  TDrawBuffer b;
  int n = b.MoveStr(0, s, attr);
  WriteLine(x, y, n, 1, b);
}

// Views without a palette of their own take that of the nearest owner that has one.
TWindowPalette TView::Palette() const { return owner != nullptr ? owner->Palette() : wpNone; }

// gMono is set by PaintView before Draw, so outside painting the colour follows the mode of the
// last paint.
std::uint8_t TView::GetColor(TColorRole role) const { return PaletteColor(Palette(), role, gMono); }

// Worked out afresh from the owner chain, not read from sfExposed: the view and its owners must
// all be visible and the root must be the application.
bool TView::Exposed() const {
  for (const TView* v = this; v != nullptr; v = v->owner) {
    if (!v->GetState(sfVisible)) return false;
    if (v->owner == nullptr) return v == TProgram::application;
  }
  return false;
}

void TView::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown && !(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
    Select();
    // Without ofFirstClick the click that selects the view is used up by that and doesn't also act
    // on its contents.
    if (!(options & ofFirstClick)) ClearEvent(event);
  }
}

void TView::GetEvent(TEvent& event) {
  if (owner != nullptr) {
    owner->GetEvent(event);
  } else {
    event.what = evNothing;
  }
}

void TView::PutEvent(const TEvent& event) {
  if (owner != nullptr) owner->PutEvent(event);
}

// Leaves this view in infoPtr as the one that handled the event; Message returns that pointer to
// its caller.
void TView::ClearEvent(TEvent& event) {
  event.what = evNothing;
  event.message.infoPtr = this;
}

// Waits for the next event of interest while a button is held, dropping others, and returns false
// on release, so callers can loop while it is true. When input has ended a release is made up, as
// a real one can't arrive and the loop would not finish.
bool TView::MouseEvent(TEvent& event, std::uint16_t mask) {
  for (;;) {
    GetEvent(event);
    if (event.what & (mask | evMouseUp)) break;
    if (event.what == evNothing && InputEnded()) {
      event.what = evMouseUp;
      break;
    }
  }
  return event.what != evMouseUp;
}

void TView::SetState(std::uint16_t aState, bool enable) {
  std::uint16_t before = state;
  if (enable) {
    state |= aState;
  } else {
    state &= static_cast<std::uint16_t>(~aState);
  }
  // Stopping when nothing changed avoids repeated focus broadcasts and repaints. Without an owner
  // only the bits are stored, as there is no one to tell.
  if (state == before) return;
  if (owner == nullptr) return;
  if (aState & sfVisible) {
    // Exposure follows visibility only under an exposed owner; for a group, TGroup::SetState
    // passes it on to the visible children.
    if (owner->GetState(sfExposed)) SetState(sfExposed, enable);
    // Hiding the current view makes the owner pick another, and showing a selectable view where
    // none is current gives the owner a chance to pick it.
    if (!enable && owner->Current() == this) owner->ResetCurrent();
    if (enable && owner->Current() == nullptr && (options & ofSelectable)) owner->ResetCurrent();
  }
  if (aState & sfFocused) {
    Message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
  DrawView();
}

// A top-select view becomes current by being raised, since PutInFrontOf then calls ResetCurrent;
// other views become current where they stand.
void TView::Select() {
  if (!(options & ofSelectable) || owner == nullptr) return;
  if (options & ofTopSelect) {
    MakeFirst();
  } else {
    owner->SetCurrent(this, normalSelect);
  }
}

void TView::Show() {
  if (!GetState(sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (GetState(sfVisible)) SetState(sfVisible, false);
}

void TView::MakeFirst() { PutInFrontOf(nullptr); }

// Null brings the view to the very front, the end of the child list. Otherwise it lands just in
// front of target: with A, B, C from back to front, putting A in front of B gives B, A, C. A
// target that isn't in the list counts as null.
void TView::PutInFrontOf(TView* target) {
  if (owner == nullptr || target == this) return;
  TGroup* g = owner;
  auto& ch = g->children_;
  auto it = std::find(ch.begin(), ch.end(), this);
  if (it == ch.end()) return;
  ch.erase(it);
  if (target == nullptr) {
    ch.push_back(this);
  } else {
    auto t = std::find(ch.begin(), ch.end(), target);
    ch.insert(t == ch.end() ? ch.end() : t + 1, this);
  }
  if ((options & ofSelectable) && GetState(sfVisible)) {
    // The frontmost selectable view of a group of top-select views is current.
    if (options & ofTopSelect) {
      g->ResetCurrent();
    }
  }
  DrawView();
}

bool TView::Valid(TCommand) { return true; }

THelpCtx TView::GetHelpCtx() const { return GetState(sfDragging) ? THelpCtx{hcNoContext} : helpCtx; }

void TView::GetData(TDataRecord&) {}
void TView::SetData(const TDataRecord&, std::size_t&) {}

TDataRecord TView::GetDataRecord() {
  TDataRecord r;
  GetData(r);
  return r;
}

// The position starts at 0 and is handed by reference from view to view, so each can read its part
// and advance it for the next.
void TView::SetDataRecord(const TDataRecord& record) {
  std::size_t pos = 0;
  SetData(record, pos);
}

TCommand TView::Execute() { return cmCancel; }

// Hands the command to the nearest modal view up the chain. Excluding this view itself prevents
// endless recursion when it is the modal one.
void TView::EndModal(TCommand command) {
  if (TView* top = TopView(); top != nullptr && top != this) top->EndModal(command);
}

TView* TView::TopView() {
  for (TView* v = this; v != nullptr; v = v->owner) {
    if (v->GetState(sfModal)) return v;
  }
  return nullptr;
}

bool TView::CommandEnabled(TCommand c) { return gCommands.Has(c); }

void TView::EnableCommand(TCommand c) {
  if (!gCommands.Has(c)) {
    gCommands.Enable(c);
    gCommandSetChanged = true;
    gScreenDirty = true;
  }
}

void TView::DisableCommand(TCommand c) {
  // Commands beyond the size of the set are left alone and don't raise the changed flag.
  if (gCommands.Has(c) && c < TCommandSet::kCommandSetSize) {
    gCommands.Disable(c);
    gCommandSetChanged = true;
    gScreenDirty = true;
  }
}

void TView::EnableCommands(const TCommandSet& s) {
  // Comparing before and after keeps a call that alters nothing from causing a repaint.
  TCommandSet before = gCommands;
  gCommands.Enable(s);
  if (!(before == gCommands)) {
    gCommandSetChanged = true;
    gScreenDirty = true;
  }
}

void TView::DisableCommands(const TCommandSet& s) {
  TCommandSet before = gCommands;
  gCommands.Disable(s);
  if (!(before == gCommands)) {
    gCommandSetChanged = true;
    gScreenDirty = true;
  }
}

TCommandSet TView::GetCommands() { return gCommands; }

TCommandSet TView::DefaultCommands() { return InitialCommands(); }

void TView::SetCommands(const TCommandSet& s) {
  if (!(s == gCommands)) {
    gCommands = s;
    gCommandSetChanged = true;
    gScreenDirty = true;
  }
}

bool TView::IsMonochrome() {
  // The driver decides when an application exists; otherwise the mode of the last paint is used.
  return TProgram::application != nullptr ? TProgram::application->Driver().IsMonochrome() : gMono;
}

bool TView::CommandSetChanged() { return gCommandSetChanged; }
void TView::ClearCommandSetChanged() { gCommandSetChanged = false; }
bool TView::ScreenDirty() { return gScreenDirty || !gDirtyArea.IsEmpty(); }
// The partial area is dropped either way: a full repaint covers it, and a clean screen has none.
void TView::SetScreenDirty(bool dirty) {
  gScreenDirty = dirty;
  gDirtyArea = TRect();
}
// What the next paint must cover: the whole extent, or the collected rectangle cut to it, which is
// empty when nothing is pending.
TRect TView::DirtyArea(const TRect& extent) {
  if (gScreenDirty) return extent;
  TRect r = gDirtyArea;
  r.Intersect(extent);
  return r;
}

// Delivers the event at once and directly, without the disabled and eventMask tests of DoHandle.
// Returns null if nobody cleared the event; after ClearEvent the result is the view that handled
// it.
void* Message(TView* receiver, std::uint16_t what, TCommand command, void* infoPtr, long infoLong) {
  if (receiver == nullptr) return nullptr;
  TEvent e;
  e.what = what;
  e.message.command = command;
  e.message.infoPtr = infoPtr;
  e.message.infoLong = infoLong;
  receiver->HandleEvent(e);
  if (e.what == evNothing) return e.message.infoPtr;
  return nullptr;
}

// ---- TGroup ---------------------------------------------------------------

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable;
  // DoHandle filters by this mask, so a group has to accept every kind of event for its children
  // to get them.
  eventMask = 0xFFFF;
}

TGroup::~TGroup() {
  // Take every view out before destroying the owned ones, so that no view
  // refers to a sibling that is already gone.
  while (!children_.empty()) {
    TView* v = children_.back();
    children_.pop_back();
    v->owner = nullptr;
  }
  current_ = nullptr;
  // Newest first. Their owner is already null, so their destructors don't call Remove on a group
  // that is itself being destroyed. Views inserted without ownership were only detached above.
  while (!owned_.empty()) {
    owned_.pop_back();
  }
}

// The group owns the view from here until Remove hands it back or Delete destroys it; the returned
// pointer is for reference only.
TView* TGroup::Insert(std::unique_ptr<TView> view) {
  if (!view) return nullptr;
  TView* raw = view.get();
  owned_.push_back(std::move(view));
  InsertBefore(*raw, nullptr);
  return raw;
}

// Ownership stays with the caller. If the view is destroyed first, its destructor takes it out of
// the group.
void TGroup::InsertView(TView& view) { InsertBefore(view, nullptr); }

// Places the view in front of target, that is after it in the child list, or frontmost when target
// is null. A view that already has an owner is left where it is.
void TGroup::InsertBefore(TView& view, TView* target) {
  if (view.owner != nullptr) return;
  // Centre the view when it asks for it.
  if (view.options & ofCenterX) view.origin.x = (size.x - view.size.x) / 2;
  if (view.options & ofCenterY) view.origin.y = (size.y - view.size.y) / 2;
  view.owner = this;
  if (target == nullptr) {
    children_.push_back(&view);
  } else {
    auto t = std::find(children_.begin(), children_.end(), target);
    children_.insert(t == children_.end() ? children_.end() : t + 1, &view);
  }
  if (GetState(sfExposed) && view.GetState(sfVisible)) view.state |= sfExposed;
  if (GetState(sfActive)) view.SetState(sfActive, true);
  if ((view.options & ofSelectable) && view.GetState(sfVisible)) {
    // A top-select view takes over as current on insertion; any other only fills an empty place.
    if (view.options & ofTopSelect || current_ == nullptr) SetCurrent(&view, normalSelect);
  }
  DrawView();
}

// Returns the view only if the group owned it. Null therefore means either that it was not a child
// or that it was taken out but belongs to someone else.
std::unique_ptr<TView> TGroup::Remove(TView* view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return nullptr;
  if (current_ == view) {
    // Focus and selection are given up while the owner is still set, because SetState without an
    // owner sends no broadcast.
    FocusView(view, false);
    view->SetState(sfSelected, false);
    current_ = nullptr;
  }
  // Searched again because handlers of the focus broadcast may have changed the list and made the
  // first iterator stale.
  children_.erase(std::find(children_.begin(), children_.end(), view));
  view->owner = nullptr;
  view->state &= static_cast<std::uint16_t>(~(sfExposed | sfActive));
  // Done after the view has left the list, so that it can't be chosen again.
  if (current_ == nullptr) ResetCurrent();
  DrawView();
  for (auto o = owned_.begin(); o != owned_.end(); ++o) {
    if (o->get() == view) {
      std::unique_ptr<TView> out = std::move(*o);
      owned_.erase(o);
      return out;
    }
  }
  return nullptr;
}

void TGroup::Delete(TView* view) {
  std::unique_ptr<TView> gone = Remove(view);
  (void)gone;
}

bool TGroup::Contains(const TView* view) const {
  return std::find(children_.begin(), children_.end(), view) != children_.end();
}

// Focus reaches a child only through a focused group; otherwise the child is merely selected until
// the group gets the focus and TGroup::SetState passes it on.
void TGroup::FocusView(TView* p, bool enable) {
  if (p != nullptr && GetState(sfFocused)) p->SetState(sfFocused, enable);
}

// The old view loses focus before current_ changes and the new one gains it afterwards.
// enterSelect leaves the old view marked as selected, and leaveSelect doesn't mark the new one;
// ExecView uses these on the way in and out of a modal view.
void TGroup::SetCurrent(TView* view, TSelectMode mode) {
  if (current_ == view) return;
  TView* old = current_;
  FocusView(old, false);
  if (mode != enterSelect && old != nullptr) old->SetState(sfSelected, false);
  current_ = view;
  if (mode != leaveSelect && view != nullptr) view->SetState(sfSelected, true);
  FocusView(view, true);
  DrawView();
}

void TGroup::ResetCurrent() {
  // The frontmost visible, enabled, selectable view becomes current.
  TView* next = nullptr;
  // Runs backwards because the last child is the frontmost. If no view qualifies, the group ends
  // up with no current view.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    TView* v = *it;
    if ((v->options & ofSelectable) && v->GetState(sfVisible) && !v->GetState(sfDisabled)) {
      next = v;
      break;
    }
  }
  SetCurrent(next, normalSelect);
}

void TGroup::SelectNext(bool forwards) {
  if (current_ == nullptr) {
    ResetCurrent();
    return;
  }
  auto n = static_cast<int>(children_.size());
  auto it = std::find(children_.begin(), children_.end(), current_);
  int i = static_cast<int>(it - children_.begin());
  for (int step = 1; step <= n; ++step) {
    // Wraps round in both directions; the extra + n is needed because % keeps the sign. With 4
    // children, one step back from index 0 gives (-1 + 4) % 4 = 3.
    int j = ((i + (forwards ? step : -step)) % n + n) % n;
    TView* v = children_[static_cast<std::size_t>(j)];
    if (v == current_) return;
    if ((v->options & ofSelectable) && v->GetState(sfVisible) && !v->GetState(sfDisabled)) {
      v->Select();
      return;
    }
  }
}

// Returns false only when the current view refuses to give up the focus; true doesn't promise that
// another view was found.
bool TGroup::FocusNext(bool forwards) {
  TView* before = current_;
  if (before != nullptr && !before->Valid(cmReleasedFocus)) return false;
  SelectNext(forwards);
  return true;
}

// Searches from front to back, so for a mouse position the topmost view wins.
TView* TGroup::FirstThat(const std::function<bool(TView&)>& pred) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (pred(**it)) return *it;
  }
  return nullptr;
}

void TGroup::ForEach(const std::function<void(TView&)>& fn) {
  // Works on a copy and checks membership before each call, so fn may insert or remove views; ones
  // added meanwhile are not visited.
  std::vector<TView*> copy = children_;
  for (TView* v : copy) {
    if (Contains(v)) fn(*v);
  }
}

TCommand TGroup::ExecView(TView& view) {
  if (&view == this) return cmCancel;
  // A view can't run modally inside itself or one of its own descendants, as inserting it would
  // close the owner chain into a ring.
  for (TView* o = owner; o != nullptr; o = o->owner) {
    if (o == &view) return cmCancel;
  }
  bool inserted = false;
  std::uint16_t saveOptions = view.options;
  TView* saveCurrent = current_;
  TCommandSet saveCommands = GetCommands();
  // A view without an owner is inserted for the run and removed afterwards; one already in this
  // group stays in it.
  if (view.owner == nullptr) {
    InsertView(view);
    inserted = true;
  }
  if (view.owner != this) return cmCancel;
  // While modal the view is not a candidate for ResetCurrent or SelectNext; its options are put
  // back after the run.
  view.options &= static_cast<std::uint16_t>(~ofSelectable);
  view.SetState(sfModal, true);
  SetCurrent(&view, enterSelect);
  TCommand result = view.Execute();
  view.SetState(sfModal, false);
  view.options = saveOptions;
  // The view may have been taken out during its own run, and the earlier current view may be gone
  // too, hence both membership tests.
  if (inserted && view.owner == this) Remove(&view);
  if (saveCurrent != nullptr && Contains(saveCurrent)) SetCurrent(saveCurrent, leaveSelect);
  // Undoes any enabling or disabling of commands made during the modal run.
  SetCommands(saveCommands);
  return result;
}

// The inner loop runs until EndModal sets a non-zero endState_. The outer one starts again if
// Valid refuses that command, so a child can keep the group open. cmInputEnded skips the question,
// because no further input could answer it.
TCommand TGroup::Execute() {
  do {
    endState_ = 0;
    do {
      TEvent e;
      GetEvent(e);
      HandleEvent(e);
      if (e.what != evNothing) EventError(e);
      // Gives up only when this round left no event, no handler ended the loop and the application
      // has none waiting, so input queued before the end is still processed.
      if (e.what == evNothing && endState_ == 0 && InputEnded() &&
          (TProgram::application == nullptr || !TProgram::application->EventWaiting())) {
        // Show the last state before giving up.
        if (TProgram::application != nullptr) TProgram::application->FlushScreen();
        endState_ = cmInputEnded;
      }
    } while (endState_ == 0);
  } while (endState_ != cmInputEnded && !Valid(endState_));
  return endState_;
}

// Only records the command; Execute notices it once the current event has been handled. A command
// of 0 would not end the loop.
void TGroup::EndModal(TCommand command) {
  if (GetState(sfModal)) {
    endState_ = command;
  } else {
    TView::EndModal(command);
  }
}

void TGroup::EventError(TEvent& event) {
  if (owner != nullptr) owner->EventError(event);
}

void TGroup::DoHandle(TView* p, TEvent& e) {
  if (p == nullptr) return;
  // Disabled views get no mouse, keyboard or command events but still receive broadcasts, so they
  // can follow changes.
  if (p->GetState(sfDisabled) && (e.what & (evMouse | evMouseWheel | evKeyboard | evCommand))) return;
  if (!(e.what & p->eventMask)) return;
  p->HandleEvent(e);
}

void TGroup::HandleEvent(TEvent& event) {
  // Comes first so that a click on an unselected group selects it, and may be used up, before a
  // child sees it.
  TView::HandleEvent(event);
  if (event.what & (evKeyboard | evCommand)) {
    // Keys and commands are offered in three rounds: to ofPreProcess views, to the current view,
    // then to ofPostProcess views, until one clears the event. phase_ tells a view taking part in
    // several rounds which one is running.
    phase_ = phPreProcess;
    for (TView* v : std::vector<TView*>(children_)) {
      if (event.what == evNothing) break;
      if ((v->options & ofPreProcess) && Contains(v)) DoHandle(v, event);
    }
    phase_ = phFocused;
    if (event.what != evNothing) DoHandle(current_, event);
    phase_ = phPostProcess;
    for (TView* v : std::vector<TView*>(children_)) {
      if (event.what == evNothing) break;
      if ((v->options & ofPostProcess) && Contains(v)) DoHandle(v, event);
    }
    phase_ = phFocused;
  } else if (event.what & (evMouse | evMouseWheel)) {
    phase_ = phFocused;
    // Only the frontmost view under the mouse is tried: if it is disabled or masks the event out,
    // the views behind it don't get it.
    TView* hit = FirstThat([&](TView& v) { return v.ContainsMouse(event); });
    DoHandle(hit, event);
  } else if (event.what & evBroadcast) {
    phase_ = phFocused;
    // Handlers may change the child list, so the loop runs on a copy and skips views that have
    // left.
    for (TView* v : std::vector<TView*>(children_)) {
      if (event.what == evNothing) break;
      if (Contains(v)) DoHandle(v, event);
    }
  }
}

void TGroup::SetState(std::uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Active and dragging go to all children, focus only to the current one, and exposure only to
  // the visible ones.
  if (aState & (sfActive | sfDragging)) {
    for (TView* v : std::vector<TView*>(children_)) v->SetState(aState & (sfActive | sfDragging), enable);
  }
  if ((aState & sfFocused) && current_ != nullptr) current_->SetState(sfFocused, enable);
  if (aState & sfExposed) {
    for (TView* v : children_) {
      if (v->GetState(sfVisible)) v->SetState(sfExposed, enable);
    }
  }
}

bool TGroup::Valid(TCommand command) {
  // Giving up the focus concerns the current child alone, and only if it has ofValidate. Any other
  // command needs the consent of every child, and the first refusal settles it.
  if (command == cmReleasedFocus) {
    return current_ == nullptr || !(current_->options & ofValidate) || current_->Valid(command);
  }
  for (TView* v : std::vector<TView*>(children_)) {
    if (!v->Valid(command)) return false;
  }
  return true;
}

void TGroup::ChangeBounds(const TRect& bounds) {
  TPoint delta{bounds.Width() - size.x, bounds.Height() - size.y};
  // A pure move leaves the children untouched, since their origins are relative to the group.
  if (delta == TPoint{0, 0}) {
    SetBounds(bounds);
    DrawView();
    return;
  }
  // Must come before the children are resized: CalcBounds reads the owner's new size.
  SetBounds(bounds);
  for (TView* v : std::vector<TView*>(children_)) {
    TRect r;
    v->CalcBounds(r, delta);
    v->ChangeBounds(r);
  }
  DrawView();
}

// The record is laid out in child order, and SetData reads it in the same order. Raising or
// lowering a child between the two would shift the fields.
void TGroup::GetData(TDataRecord& record) {
  for (TView* v : children_) v->GetData(record);
}

void TGroup::SetData(const TDataRecord& record, std::size_t& pos) {
  for (TView* v : children_) v->SetData(record, pos);
}

// The innermost current view decides; a group's own context serves only where that one has none.
THelpCtx TGroup::GetHelpCtx() const {
  THelpCtx h = hcNoContext;
  if (current_ != nullptr) h = current_->GetHelpCtx();
  if (h == hcNoContext) h = TView::GetHelpCtx();
  return h;
}

// ---- painting -------------------------------------------------------------

void PaintView(TView& v, TPoint ownerOrigin, TRect clip, TScreenBuffer& screen, bool mono) {
  // An invisible view hides its whole subtree, and its shadow with it.
  if (!v.GetState(sfVisible)) return;
  TPoint org = ownerOrigin + v.origin;
  TRect own(org, org + v.size);
  TRect inner = clip;
  inner.Intersect(own);
  gMono = mono;
  if (!inner.IsEmpty()) {
    // Saved and restored so that a paint started from within a Draw doesn't disturb the outer one.
    TView* savePainting = gPainting;
    TScreenBuffer* saveScreen = gScreen;
    TPoint saveOrigin = gOrigin;
    TRect saveClip = gClip;
    gPainting = &v;
    gScreen = &screen;
    gOrigin = org;
    gClip = inner;
    v.Draw();
    gPainting = savePainting;
    gScreen = saveScreen;
    gOrigin = saveOrigin;
    gClip = saveClip;
    if (auto* g = dynamic_cast<TGroup*>(&v)) {
      // Children are painted after their group and from back to front, each over the ones before,
      // so the frontmost ends on top.
      for (TView* child : std::vector<TView*>(g->Children())) PaintView(*child, org, inner, screen, mono);
    }
  }
  // Clipped by the owner's area, not the view's own, because the shadow lies outside the view.
  // Only attributes change, so the text beneath stays readable. A 20 by 4 view at column 10, row 5
  // shades columns 30 and 31 in rows 6 to 9, and row 9 from column 12 to 29.
  if (v.GetState(sfShadow)) {
    // A shadow two columns wide at the right and one row high below,
    // darkening what lies under it.
    std::uint8_t attr = PaletteColor(wpNone, crShadow, mono);
    auto shade = [&](int x, int y) {
      if (clip.Contains({x, y}) && screen.Contains(x, y)) {
        TScreenCell& c = screen.At(x, y);
        c.attr = mono ? 0x07 : attr;
      }
    };
    for (int y = own.a.y + 1; y < own.b.y + 1; ++y) {
      shade(own.b.x, y);
      shade(own.b.x + 1, y);
    }
    for (int x = own.a.x + 2; x < own.b.x; ++x) shade(x, own.b.y);
  }
}

TScreenBuffer RenderView(TView& v, bool mono) {
  // Two extra columns and one extra row leave room for the shadow.
  TScreenBuffer screen(v.size.x + 2, v.size.y + 1);
  TPoint saveOrigin = v.origin;
  // The view is painted as if it stood at the top left corner, and its real origin is put back
  // afterwards.
  v.origin = {0, 0};
  PaintView(v, {0, 0}, TRect(0, 0, screen.Width(), screen.Height()), screen, mono);
  v.origin = saveOrigin;
  return screen;
}

}  // namespace toolkit
