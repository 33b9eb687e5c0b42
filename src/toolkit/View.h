#pragma once
// TView, the base of everything on the screen, and TGroup, a view that owns
// and manages other views (focus, selection, event phases, modal execution).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Objects.h"
#include "toolkit/Palette.h"

namespace toolkit {

class TGroup;

// View state flags.
enum : std::uint16_t {
  sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004, sfShadow = 0x008,
  sfActive = 0x010, sfSelected = 0x020, sfFocused = 0x040, sfDragging = 0x080,
  sfDisabled = 0x100, sfModal = 0x200, sfExposed = 0x800,
};
// View options.
enum : std::uint16_t {
  ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004, ofFramed = 0x008,
  ofPreProcess = 0x010, ofPostProcess = 0x020, ofTileable = 0x080,
  ofCenterX = 0x100, ofCenterY = 0x200, ofCentered = 0x300, ofValidate = 0x400,
};
// How a view follows a change of its owner's size.
enum : std::uint8_t {
  gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08, gfGrowAll = 0x0F,
  gfGrowRel = 0x10,
};
// How a view may be dragged.
enum : std::uint8_t {
  dmDragMove = 0x01, dmDragGrow = 0x02,
  dmLimitLoX = 0x10, dmLimitLoY = 0x20, dmLimitHiX = 0x40, dmLimitHiY = 0x80, dmLimitAll = 0xF0,
};

// One line of cells a view composes before writing it.
class TDrawBuffer {
 public:
  static constexpr int kMaxWidth = 256;
  // Fills count cells from indent with c (0: keep the character) and attr
  // (0: keep the attribute).
  void MoveChar(int indent, char c, std::uint8_t attr, int count);
  // Writes s from indent; attr 0 keeps the attributes. Returns cells written.
  int MoveStr(int indent, std::string_view s, std::uint8_t attr);
  // Writes s with "~" toggling between the two attributes.
  int MoveCStr(int indent, std::string_view s, std::uint8_t attr, std::uint8_t hotAttr);
  void PutAttribute(int indent, std::uint8_t attr);
  void PutChar(int indent, char c);
  TScreenCell& operator[](int i) { return cells_[static_cast<std::size_t>(i)]; }
  const TScreenCell& operator[](int i) const { return cells_[static_cast<std::size_t>(i)]; }
  const TScreenCell* Data() const { return cells_.data(); }

 private:
  std::array<TScreenCell, kMaxWidth> cells_{};
};

// The values a dialog's controls carry in and out, in the order the controls
// were inserted: input lines give text, list boxes and clusters a number.
struct TDataValue {
  std::string text;
  long number = 0;
  friend bool operator==(const TDataValue&, const TDataValue&) = default;
};
using TDataRecord = std::vector<TDataValue>;

class TView : public TObject {
 public:
  explicit TView(const TRect& bounds);
  ~TView() override;

  // ---- geometry (origin relative to the owner) ----
  TRect GetBounds() const { return TRect(origin, origin + size); }
  TRect GetExtent() const { return TRect(0, 0, size.x, size.y); }
  void SetBounds(const TRect& r) { origin = r.a; size = r.b - r.a; }
  virtual void ChangeBounds(const TRect& bounds);
  // Moves and sizes the view within its size limits, redrawing as needed.
  void Locate(TRect bounds);
  void MoveTo(int x, int y);
  void GrowTo(int x, int y);
  virtual void SizeLimits(TPoint& min, TPoint& max) const;
  // The new bounds after the owner's size changed by delta, by growMode.
  void CalcBounds(TRect& bounds, TPoint delta) const;
  TPoint MakeGlobal(TPoint p) const;
  TPoint MakeLocal(TPoint p) const;
  bool MouseInView(TPoint screenPos) const;
  bool ContainsMouse(const TEvent& e) const;

  // ---- drawing ----
  // Composes the view's cells with the Write* calls below. Called by the
  // painter only; Draw never has effects beyond drawing.
  virtual void Draw();
  // Asks for the screen to be redrawn before the next wait.
  void DrawView();
  // Asks for this view's own place alone to be repainted (everything that
  // lies over it included): for a view whose contents changed while its
  // place, and every other view, stayed as they were.
  void DrawViewInPlace();
  void WriteBuf(int x, int y, int w, int h, const TDrawBuffer& b);
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& b);
  void WriteChar(int x, int y, char c, std::uint8_t attr, int count);
  void WriteStr(int x, int y, std::string_view s, std::uint8_t attr);
  std::uint8_t GetColor(TColorRole role) const;
  // The palette of the window this view lies in (wpNone: none).
  virtual TWindowPalette Palette() const;
  bool Exposed() const;

  // ---- cursor ----
  void SetCursor(int x, int y) { cursor = {x, y}; DrawView(); }
  void ShowCursor() { SetState(sfCursorVis, true); }
  void HideCursor() { SetState(sfCursorVis, false); }
  void NormalCursor() { SetState(sfCursorIns, false); }
  void BlockCursor() { SetState(sfCursorIns, true); }

  // ---- events ----
  virtual void HandleEvent(TEvent& event);
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(const TEvent& event);
  void ClearEvent(TEvent& event);
  // Waits for the next mouse event of the mask while the button is held;
  // false when the button was released (event then holds the release).
  bool MouseEvent(TEvent& event, std::uint16_t mask);

  // ---- state ----
  virtual void SetState(std::uint16_t aState, bool enable);
  bool GetState(std::uint16_t aState) const { return (state & aState) == aState; }
  void Select();
  void Show();
  void Hide();
  // Brings the view to the front of its owner's views.
  void MakeFirst();
  // Puts the view just above target in its owner's order (nullptr: front).
  void PutInFrontOf(TView* target);
  virtual bool Valid(TCommand command);
  virtual THelpCtx GetHelpCtx() const;
  virtual void GetData(TDataRecord& record);
  virtual void SetData(const TDataRecord& record, std::size_t& pos);
  TDataRecord GetDataRecord();
  void SetDataRecord(const TDataRecord& record);
  virtual TCommand Execute();
  virtual void EndModal(TCommand command);
  TView* TopView();
  TGroup* Owner() const { return owner; }
  // This view or an owner of it is the program's focused chain.
  bool IsFocusedChain() const { return GetState(sfFocused); }

  // ---- commands ----
  static bool CommandEnabled(TCommand c);
  static void EnableCommand(TCommand c);
  static void DisableCommand(TCommand c);
  static void EnableCommands(const TCommandSet& s);
  static void DisableCommands(const TCommandSet& s);
  static TCommandSet GetCommands();
  static void SetCommands(const TCommandSet& s);
  // The set a program starts with: all on but the window commands.
  static TCommandSet DefaultCommands();
  static bool CommandSetChanged();
  static void ClearCommandSetChanged();

  // The screen is monochrome (the application's driver says so).
  static bool IsMonochrome();

  // The screen needs repainting (all of it, or the area that DirtyArea gives).
  static bool ScreenDirty();
  static void SetScreenDirty(bool dirty);
  // What needs repainting, in screen coordinates: the whole extent when the
  // screen is dirty, else the union of the places DrawViewInPlace named.
  static TRect DirtyArea(const TRect& extent);

  TGroup* owner = nullptr;
  TPoint origin;
  TPoint size;
  TPoint cursor;
  std::uint8_t growMode = 0;
  std::uint8_t dragMode = dmLimitLoY;
  THelpCtx helpCtx = hcNoContext;
  std::uint16_t state = sfVisible;
  std::uint16_t options = 0;
  std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

 protected:
  friend void PaintView(TView& v, TPoint ownerOrigin, TRect clip, TScreenBuffer& screen, bool mono);
  friend class TGroup;
};

// Sends a message event to receiver and returns the infoPtr of the event if
// a view handled it (cleared it), otherwise nullptr.
void* Message(TView* receiver, std::uint16_t what, TCommand command, void* infoPtr, long infoLong = 0);

enum TSelectMode : std::uint8_t { normalSelect, enterSelect, leaveSelect };
enum TPhase : std::uint8_t { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  // Inserts a view in front of the others; the group owns it.
  TView* Insert(std::unique_ptr<TView> view);
  template <class T>
  T* Add(std::unique_ptr<T> view) {
    T* raw = view.get();
    Insert(std::unique_ptr<TView>(std::move(view)));
    return raw;
  }
  // Inserts a view the caller keeps owning (it must outlive its membership).
  void InsertView(TView& view);
  // Inserts above target's position (nullptr: at the front).
  void InsertBefore(TView& view, TView* target);
  // Takes a view out; returns it when the group owned it.
  std::unique_ptr<TView> Remove(TView* view);
  // Takes a view out and destroys it when the group owned it.
  void Delete(TView* view);
  // Back to front.
  const std::vector<TView*>& Children() const { return children_; }
  bool Contains(const TView* view) const;
  TView* Current() const { return current_; }
  void SetCurrent(TView* view, TSelectMode mode);
  void SelectNext(bool forwards);
  bool FocusNext(bool forwards);
  // The frontmost view satisfying pred.
  TView* FirstThat(const std::function<bool(TView&)>& pred) const;
  void ForEach(const std::function<void(TView&)>& fn);
  void ResetCurrent();
  TPhase Phase() const { return phase_; }

  TCommand ExecView(TView& view);
  TCommand Execute() override;
  void EndModal(TCommand command) override;
  // Called with an event that no view handled.
  virtual void EventError(TEvent& event);

  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;
  bool Valid(TCommand command) override;
  void ChangeBounds(const TRect& bounds) override;
  void GetData(TDataRecord& record) override;
  void SetData(const TDataRecord& record, std::size_t& pos) override;
  THelpCtx GetHelpCtx() const override;

 protected:
  TCommand endState_ = 0;

 private:
  friend class TView;
  void DoHandle(TView* p, TEvent& e);
  void FocusView(TView* p, bool enable);
  std::vector<TView*> children_;
  std::vector<std::unique_ptr<TView>> owned_;
  TView* current_ = nullptr;
  TPhase phase_ = phFocused;
};

// Paints a view tree into a screen buffer (back to front, clipped to owners).
void PaintView(TView& v, TPoint ownerOrigin, TRect clip, TScreenBuffer& screen, bool mono);
// Paints a view alone, at its own origin, into a fresh buffer of its size plus
// room for a shadow; for tests and previews.
TScreenBuffer RenderView(TView& v, bool mono = false);

}  // namespace toolkit
