/*
 * Forwards the tick count unchanged to the toolkit's delay.
 */
#include "ui/Pause.h"

#include "toolkit/Program.h"

namespace ui {

void Pause(unsigned ticks) { toolkit::Delay(ticks); }

}  // namespace ui
