#pragma once
// Windows: a frame with title, number and icons; selection by Alt+digit;
// moving, resizing and zooming by mouse and keyboard.

#include <string>
#include <string_view>

#include "toolkit/View.h"

namespace toolkit {

enum : std::uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
enum : int { wnNoNumber = 0 };

class TWindow;
class TScrollBar;

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;

 private:
  TWindow* Window() const;
  void DrawFramedViews(bool doubleFrame, std::uint8_t attr);
};

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string_view title, int number);

  virtual void Close();
  virtual void Zoom();
  // Moves or resizes the window from the keyboard until Enter or Esc.
  void KeyboardDrag();
  // Follows the mouse from a press on the frame: mode dmDragMove or dmDragGrow.
  void MouseDrag(TEvent& event, std::uint8_t mode);
  bool IsZoomed() const;
  virtual std::string GetTitle(int maxLen) const;
  // A scroll bar along the right (vertical) or bottom edge of the frame; with
  // keyboard handling it also takes the arrow keys the focused view leaves.
  TScrollBar* StandardScrollBar(bool vertical, bool handleKeyboard);

  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;
  void SizeLimits(TPoint& min, TPoint& max) const override;
  TWindowPalette Palette() const override { return palette; }

  std::string title;
  int number = wnNoNumber;
  std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  TWindowPalette palette = wpBlueWindow;
  TRect zoomRect;
  TFrame* frame = nullptr;
  TPoint minSize{16, 6};

 private:
  void EnableWindowCommands(bool enable);
  // Keeps bounds inside the owner and within the size limits.
  TRect Limit(TRect r, bool resizing) const;
};

}  // namespace toolkit
