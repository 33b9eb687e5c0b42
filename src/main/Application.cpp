/*
 * Hands the caller's display driver straight to the shell's menu loop.
 */
#include "main/Application.h"

#include "shell/MenuApp.h"

namespace zmain {

void RunApplication(toolkit::TDisplayDriver& driver) { shell::RunMenuApp(driver); }

}  // namespace zmain
