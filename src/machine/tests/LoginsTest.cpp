// The login pool: configuration, concurrent logins on distinct stations,
// stations freed with their holders, the station a user holds, the guest.
#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/Config.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/TestMachine.h"
#include "machine/system/Logins.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"

using namespace machine;

namespace {

// The text names one [[station]]; parsing itself appends the three pool stations behind it, so the
// station list grows to 1 + 3 = 4 and the pool starts at index 1.
TEST(LoginConfig, PoolStationsFollowTheConfiguredOnesAndRoundTrip) {
  TConfig c;
  TConfigError err;
  ASSERT_TRUE(ParseConfig("[[station]]\nconsoles = 4\n[login]\nstations = 3\nconsoles = 2\n"
                          "[limits]\ndirect_command = false\nprogram_dirs = [\"C:\\\\OSUTILS\"]\ngroups = [2]\n",
                          "m.toml", c, err))
      << err.Text();
  ASSERT_EQ(c.stations.size(), 4u);
  EXPECT_EQ(c.FirstLoginStation(), 1u);
  // Consoles are numbered through the stations in order: 4 + 3 * 2 = 10 in all, and station 3
  // begins after 4 + 2 + 2 = 8 of them.
  EXPECT_EQ(c.ConsoleCount(), 10u);
  EXPECT_EQ(c.FirstConsoleOf(3), 8u);
  EXPECT_FALSE(c.limits.directCommand);
  EXPECT_TRUE(c.Limited(2));
  EXPECT_FALSE(c.Limited(1));
  TConfig back;
  // The formatted text must not list the pool stations as [[station]] entries: parsing would add
  // the pool once more and give 7 stations instead of 4.
  ASSERT_TRUE(ParseConfig(FormatConfig(c), "again.toml", back, err)) << err.Text();
  EXPECT_EQ(back.stations.size(), 4u);
  EXPECT_EQ(back.login.stations, 3u);
  EXPECT_EQ(back.limits.programDirs, c.limits.programDirs);
  EXPECT_EQ(back.limits.groups, c.limits.groups);
}

// Each text has one fault, and the error must name the key at fault, not merely refuse the text.
TEST(LoginConfig, PoolsBeyondTheSystemsLimitsAndBadKeysAreErrors) {
  struct TCase {
    const char* toml;
    const char* key;
  } cases[] = {
      {"[login]\nstations = 64\nconsoles = 4\n", "login"},  // 4 + 256 consoles: console numbers are bytes
      {"[login]\nstations = 255\n", "login.stations"},
      {"[login]\nstations = 2\nguest = \"nobody\"\n", "login.guest"},  // no such [[user]]
      {"[login]\ntemp_dir = \"TEMP\"\n", "login.temp_dir"},
      {"[limits]\nprogram_dirs = [\"OSUTILS\"]\n", "limits.program_dirs"},
      {"[limits]\ngroups = [16]\n", "limits.groups"},
      {"[login]\npool = 3\n", "login.pool"},
  };
  for (const auto& k : cases) {
    TConfig c;
    TConfigError err;
    EXPECT_FALSE(ParseConfig(k.toml, "m.toml", c, err)) << k.toml;
    EXPECT_EQ(err.key, k.key) << k.toml << " -> " << err.Text();
  }
  // The counterpart that must pass: 64 pool stations are fine when each has the default single
  // console, 1 + 64 = 65. The first case above therefore fails on its console total, not on its
  // station count.
  TConfig c;
  TConfigError err;
  EXPECT_TRUE(ParseConfig("[[station]]\nconsoles = 1\n[login]\nstations = 64\n", "m.toml", c, err)) << err.Text();
  EXPECT_EQ(c.ConsoleCount(), 65u);
}

// Gives the child's exit code, 128 if it did not exit normally and -1 if waitpid failed, so a
// caller expecting 0 notices all of these.
int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The stations are built by hand here rather than parsed, so the six entries marked login must
// agree with login.stations. Station 0 is an ordinary one and the pool is 1 to 6.
class Logins : public ::testing::Test {
 protected:
  void SetUp() override {
    m_.cfg.stations.resize(1);
    m_.cfg.login.stations = 6;
    m_.cfg.login.consoles = 1;
    TStationConfig pool;
    pool.consoles = 1;
    pool.login = true;
    m_.cfg.stations.insert(m_.cfg.stations.end(), 6, pool);
    ASSERT_TRUE(m_.Apply()) << m_.LastError();
  }
  TTestMachine m_;
};

TEST_F(Logins, ConcurrentLoginsGetDistinctStationsAndAFullPoolSaysSo) {
  // Six logins at once, each holding its station until told to end.
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  std::vector<pid_t> kids;
  for (int i = 0; i < 6; ++i) {
    pid_t p = ::fork();
    // The child reports its station, or 0xFF for a refusal, then blocks on the go pipe so that its
    // claim stays alive. It leaves by _exit, which runs no destructors on its copy of the fixture.
    if (p == 0) {
      TLoginRecord r;
      std::uint16_t rc = ClaimLoginStation("user" + std::to_string(i), "USER" + std::to_string(i), r);
      unsigned char st = rc == 0 ? r.station : 0xFF;
      (void)!::write(done[1], &st, 1);
      char c;
      (void)!::read(go[0], &c, 1);
      ::_exit(0);
    }
    kids.push_back(p);
  }
  std::set<int> stations;
  // One byte arrives per child, after its claim. When all six are read the pool is known to be
  // full, which the late login below relies on.
  for (int i = 0; i < 6; ++i) {
    unsigned char st = 0;
    ASSERT_EQ(::read(done[0], &st, 1), 1);
    stations.insert(st);
  }
  EXPECT_EQ(stations, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(LoginRecords().size(), 6u);
  // Which child gets which station depends on the race between them, so the station of USER3 is
  // looked up rather than assumed.
  int held = -1;
  for (const auto& rec : LoginRecords())
    if (rec.user == "USER3") held = rec.station;
  EXPECT_GE(held, 1);
  EXPECT_EQ(StationOfUser("user3 "), held);  // any case, trailing blanks as typed
  TLoginRecord r;
  EXPECT_EQ(ClaimLoginStation("late", "LATE", r), kQErrQueueInUse);
  (void)!::write(go[1], "xxxxxx", 6);
  // The children end without releasing anything, so the empty table below comes from their ending
  // alone.
  for (pid_t p : kids) EXPECT_EQ(Wait(p), 0);
  // Their holders ended: every station is free again, and nobody holds one.
  EXPECT_TRUE(LoginRecords().empty());
  EXPECT_EQ(StationOfUser("USER3"), -1);
  ASSERT_EQ(ClaimLoginStation("late", "LATE", r), kErrNone);
  EXPECT_EQ(r.station, 1);
  EXPECT_EQ(StationOfUser("late"), 1);
  // This process lives on, so its claim must be given back explicitly, both the station and the
  // console that came with it.
  ReleaseLoginStation(r.station);
  ReleaseConsole(r.vc);
  EXPECT_EQ(StationOfUser("LATE"), -1);
}

// Having no pool is told apart from a full one: this error differs from the queue-in-use answer
// above.
TEST_F(Logins, AMachineWithoutAPoolRefusesLogins) {
  m_.cfg.login.stations = 0;
  m_.cfg.stations.resize(1);
  ASSERT_TRUE(m_.Apply()) << m_.LastError();
  TLoginRecord r;
  EXPECT_EQ(ClaimLoginStation("anna", "ANNA", r), kErrInvalidDrive);
}

// The only user entry bears a login that is not this process's own. Without a guest there is no
// identity; once the guest setting names that entry, its user 7 and group 2 are taken. Each change
// of the settings needs another Apply.
TEST_F(Logins, ALoginTheTableDoesNotNameWorksAsTheGuestOnlyWhenOneIsNamed) {
  m_.cfg.security = true;
  m_.cfg.users = {{"no-such-login-here", 7, 2, 0x0DD0}};
  ASSERT_TRUE(m_.Apply()) << m_.LastError();
  TIdentity me;
  EXPECT_FALSE(OwnIdentity(me));
  m_.cfg.login.guest = "no-such-login-here";
  ASSERT_TRUE(m_.Apply()) << m_.LastError();
  ASSERT_TRUE(OwnIdentity(me));
  EXPECT_EQ(me.user, 7);
  EXPECT_EQ(me.group, 2);
}

}  // namespace
