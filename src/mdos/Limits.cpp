/*
 * Answers from the machine's configuration and login data whether this user may use the direct
 * command line and which station a user holds.
 */
#include "mdos/Limits.h"

#include <string>

#include "machine/Machine.h"
#include "machine/system/Logins.h"
#include "machine/system/Security.h"

namespace mdos {

bool DirectCommandAllowed() {
  const machine::TConfig& cfg = machine::Machine().Config();
  if (cfg.limits.directCommand) return true;
  machine::TIdentity me;
  // Without an own identity, the limits are looked up for group 255.
  unsigned group = machine::OwnIdentity(me) ? me.group : 255;
  return !cfg.Limited(group);
}

int StationOfLoggedInUser(std::string_view userName) { return machine::StationOfUser(std::string(userName)); }

}  // namespace mdos
