/*
 * Holds the settings in a function-local static, constructed on first use.
 */
#include "ui/StartupSettings.h"

namespace ui {

TStartupSettings& Startup() {
  static TStartupSettings settings;
  return settings;
}

}  // namespace ui
