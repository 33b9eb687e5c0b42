#pragma once
// Test set-up shared by the folders that read files with security: a test
// machine with file security on and this process's host login as one user,
// a user file, and the OS layer started as a program under the command
// processor of console 0.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/OsState.h"

namespace mdos::testing {

// One entry of the user file: group and user in hex, then the user and the
// group name in 13 columns each.
struct TUserEntry {
  unsigned group = 0;
  unsigned user = 0;
  std::string name;
  std::string groupName;
};

inline std::string UserFileText(const std::vector<TUserEntry>& entries) {
  auto padded = [](std::string s) {
    s.resize(13, ' ');
    return s;
  };
  std::string text = "header\r\n";
  for (const TUserEntry& e : entries) {
    char id[5];
    std::snprintf(id, sizeof id, "%02X%02X", e.group & 0xFF, e.user & 0xFF);
    text += std::string(id) + " " + padded(e.name) + padded(e.groupName) + "\r\n";
  }
  return text;
}

// Security on, the host login as (group, user) with the default rights, and
// C:\MDOS\USER.INF with the entries. Files may be secured after this.
inline void UseSecurity(machine::TTestMachine& m, std::uint8_t group, std::uint8_t user,
                        std::uint16_t defaultRights, const std::vector<TUserEntry>& entries) {
  for (const char* v : {"DURARARI", "DODUDIZ", "USERNAME", "GROUPNAME"}) unsetenv(v);
  const passwd* pw = getpwuid(geteuid());
  m.cfg.security = true;
  m.cfg.securityArea = 0x0330;
  m.cfg.systemDir = "C:\\MDOS\\";
  m.cfg.users = {machine::TUserConfig{pw ? pw->pw_name : "", user, group, defaultRights}};
  ASSERT_TRUE(m.WriteFile('C', "MDOS/USER.INF", UserFileText(entries)));
}

// A fixed system image with the program as the child of Tmp0 on console 0
// (security layout 0330h; globalPassword: the program's global password word).
inline void UseProgramImage(machine::TTestMachine& m, std::uint16_t globalPassword = 0) {
  machine::TSysdatBuilder b;
  machine::TPdSpec tmp;
  tmp.name = "Tmp0";
  tmp.system = true;
  std::uint16_t tmpPd = b.AddPd(tmp);
  machine::TPdSpec me;
  me.name = "ZELK2";
  me.parent = tmpPd;
  me.globalPassword = globalPassword;
  std::uint16_t own = b.AddPd(me);
  b.AddConsole(0, own);
  b.SetRunningPd(own);
  b.SetSystemDir("C:\\MDOS\\");
  b.SetSecurityLayout(0x0330);
  m.cfg.ownPd = own;
  ASSERT_TRUE(m.UseImage(b.Image())) << m.LastError();
}

// The OS layer started afresh, as the program starts it.
inline void StartOsLayerAfresh() {
  Os() = TOsState{};
  TFault f = StartOsLayer(Os());
  ASSERT_FALSE(f) << f.output;
}

// Both: the image, then the OS layer.
inline void StartProgramOsLayer(machine::TTestMachine& m) {
  UseProgramImage(m);
  if (::testing::Test::HasFatalFailure()) return;
  StartOsLayerAfresh();
}

}  // namespace mdos::testing
