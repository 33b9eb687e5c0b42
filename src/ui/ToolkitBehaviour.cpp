/*
 * Writes the header's tick constants and four key-draining switches into the tuning object the
 * toolkit hands out by reference. The object is changed in place, and a second call just stores
 * the same values again.
 */
#include "ui/ToolkitBehaviour.h"

#include "toolkit/Program.h"

namespace ui {

void InstallToolkitBehaviour() {
  toolkit::TToolkitTuning& t = toolkit::Tuning();
  t.mouseWaitTicks = kMouseWaitTicks;
  t.windowDragTicks = kWindowDragTicks;
  t.listViewerTicks = kListViewerTicks;
  t.scrollBarTicks = kScrollBarTicks;
  t.inputSelectTicks = kInputSelectTicks;
  t.buttonHoldTicks = kButtonHoldTicks;
  t.drainKeysInScrollBar = true;
  t.drainKeysInListViewer = true;
  t.drainKeysInMoveResize = true;
  t.moveResizeStepTicks = kMoveResizeStepTicks;
  t.buttonKeyDrain = true;
  t.buttonDrainPauseTicks = kButtonDrainPauseTicks;
  t.buttonRepeatPauseTicks = kButtonRepeatPauseTicks;
  t.defaultButtonLookTicks = kDefaultButtonLookTicks;
}

}  // namespace ui
