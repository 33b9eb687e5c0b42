#pragma once
// Start-up and the normal end of the menu program.

#include <string>
#include <vector>

namespace zmain {

// Runs the program: the OS layer, the start-up settings, the application and
// the closing banner. Returns the exit code (fatal exits end the process on
// their own, as the menu batch expects).
int Main(const std::vector<std::string>& args);

// Start-up steps up to the application; returns 0 to go on, else the exit
// code (usage 5, environment 2).
int PrepareStartup(const std::vector<std::string>& args);

// Writes OCD<console>.BAT for the directory that is current now; a failure
// is ignored.
void WriteRestoreDirBatch();

}  // namespace zmain
