// The pure rules of the machine host: the user file, owners, the security
// description and the environment a started program gets.
#include <gtest/gtest.h>

#include "mdos-tmp/MachineHost.h"

namespace tmp {
namespace {

// The first four characters are two hex numbers, group and then user: "0105" is group 1, user 5,
// and "0A3F" is group 10, user 63. "zz01" is no hex number, so its line is dropped.
const char* kUserFile =
    "GGUU USERNAME     GROUPNAME    header line\r\n"
    "0000 SYSOP        SYSTEM\r\n"
    "0105 CLERK        SALES        anything after column 31\r\n"
    "0A3F ANNA         OFFICE\r\n"
    "zz01 BROKEN       LINE\r\n"
    "\r\n";

TEST(HostRules, ReadsTheUserFile) {
  std::vector<TUserEntry> users = ParseUserFile(kUserFile);
  ASSERT_EQ(users.size(), 3u);  // the header and the bad line are skipped
  EXPECT_EQ(users[1].group, 1u);
  EXPECT_EQ(users[1].user, 5u);
  EXPECT_EQ(users[1].userName, "CLERK");
  EXPECT_EQ(users[1].groupName, "SALES");
  EXPECT_EQ(users[2].group, 10u);
  EXPECT_EQ(users[2].user, 63u);
}

// The cases fix the upper limits at group 15 and user 63, and show that names are found in either
// case.
TEST(HostRules, OwnersByNumbersOrName) {
  std::vector<TUserEntry> users = ParseUserFile(kUserFile);
  struct Case {
    const char* text;
    bool ok;
    unsigned group, user;
  } cases[] = {
      {"1.5", true, 1, 5},   {"clerk", true, 1, 5}, {"ANNA", true, 10, 63}, {"15.63", true, 15, 63},
      {"16.1", false, 0, 0}, {"1.64", false, 0, 0}, {"1.", false, 0, 0},    {"NOBODY", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // 99 lies outside both ranges, so a number that was not filled in shows up.
    unsigned g = 99, u = 99;
    ASSERT_EQ(ParseOwner(c.text, users, g, u), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(g, c.group) << c.text;
      EXPECT_EQ(u, c.user) << c.text;
    }
  }
}

// A set bit takes a right away: 8 is r, 4 is w and 1 is d. The lowest hex digit belongs to the
// first group of letters, so 0x0480 leaves the first whole, takes r from the second and w from the
// third.
TEST(HostRules, RightsAndSecurityText) {
  EXPECT_EQ(RightsLetters(0x0000), " rwd rwd rwd");
  EXPECT_EQ(RightsLetters(0x0DD0), " rwd --- ---");
  EXPECT_EQ(RightsLetters(0x0001), " rw- rwd rwd");
  EXPECT_EQ(RightsLetters(0x0480), " rwd -wd r-d");
  // The user number is passed first, but the text shows the group first.
  EXPECT_EQ(SecurityText(5, 1, 0x0DD0, true, "CLERK SALES"),
            "Owner=1.5 (CLERK SALES)  Rights=0DD0 rwd --- ---  Password=yes");
  EXPECT_EQ(SecurityText(0, 0, 0, false, ""), "Owner=0.0  Rights=0000 rwd rwd rwd  Password=no");
}

TEST(HostRules, ProgramsGetTheHostPathAndTheDosPathBeside) {
  TEnvironment env;
  env.Set("TEMP", "C:\\TEMP");
  env.Set("PATH", "C:\\ZELK;C:\\OSUTILS");
  env.Set("MDOS_PATH", "stale");
  std::vector<std::string> out = TMachineHost::ProgramEnvironment(env, "/usr/bin:/bin");
  EXPECT_EQ(out, (std::vector<std::string>{"TEMP=C:\\TEMP", "PATH=/usr/bin:/bin", "MDOS_PATH=C:\\ZELK;C:\\OSUTILS"}));
  env.Set("PATH", "");
  out = TMachineHost::ProgramEnvironment(env, "/bin");
  // With an empty DOS path there is no MDOS_PATH at all; the stale value is not passed on either.
  EXPECT_EQ(out, (std::vector<std::string>{"TEMP=C:\\TEMP", "PATH=/bin"}));
  // Host-only variables pass unless a DOS variable of that name replaced them.
  out = TMachineHost::ProgramEnvironment(env, "/bin", {"http_proxy=x", "Temp=old", "path=p"});
  // Names are compared without regard to case, so "Temp" and "path" give way.
  EXPECT_EQ(out, (std::vector<std::string>{"http_proxy=x", "TEMP=C:\\TEMP", "PATH=/bin"}));
}

}  // namespace
}  // namespace tmp
