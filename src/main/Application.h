#pragma once
// Creating and running the application object on a display.

#include "toolkit/Driver.h"

namespace zmain {

// Runs the menu's event loop until the user quits.
void RunApplication(toolkit::TDisplayDriver& driver);

}  // namespace zmain
