#pragma once
// What the machine lets this user do, and who holds which login station.

#include <string_view>

namespace mdos {

// False when the machine's limits switch the direct command line off for
// this user's group.
bool DirectCommandAllowed();
// The station a logged-in user holds, found by the DOS user name (any
// case); -1 when no such user is logged in.
int StationOfLoggedInUser(std::string_view userName);

}  // namespace mdos
