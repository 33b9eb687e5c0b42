// File security through the machine: searches that deliver the owner record,
// the owner texts of the files of the user, of others and with passwords,
// a security entry overwritten by another search, and file rights.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "machine/dos/Dos.h"
#include "machine/system/Security.h"
#include "machine/system/SysCalls.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/Security.h"
#include "mdos/SysCalls.h"
#include "mdos/tests/SecureMachine.h"

namespace mdos {
namespace {

// Sets up one user, group 0 and user 5, with two files of its own and three of other pairs. SetUp
// leaves the OS layer unstarted, so that a test can still change the environment and then call
// Start.
class SecurityLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only returns from that helper; this wrapper makes SetUp stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseSecurity(
        m, 0, 5, 0x0DD0,
        {{0, 5, "CLERK", "SALES"}, {1, 2, "OTTO", "PRINT  SHOP"}}));
    // File records give the user before the group, the reverse of the user entries above: {2, 1}
    // here is OTTO, entered there as {1, 2}.
    File("DATA/MINE.TXT", {5, 0, 0x0000, 0});
    File("DATA/OTTO.TXT", {2, 1, 0x0DD0, 0});
    File("DATA/SECRET.TXT", {5, 0, 0x0040, machine::PasswordWord("SESAM")});
    File("DATA/LOCKED.TXT", {2, 1, 0x0000, machine::PasswordWord("OTHER")});
    File("OTHER/X.TXT", {9, 9, 0x0000, 0});

    // The program's global password equals that of SECRET.TXT but not that of LOCKED.TXT, so the
    // owner texts can show both outcomes.
    ASSERT_NO_FATAL_FAILURE(mdos::testing::UseProgramImage(m, machine::PasswordWord("SESAM")));
  }

  void Start() { ASSERT_NO_FATAL_FAILURE(testing::StartOsLayerAfresh()); }

  void File(const std::string& rel, const machine::TFileSecurity& sec) {
    ASSERT_TRUE(m.WriteFile('C', rel, "data"));
    std::string host = m.Drive('C') + "/" + rel;
    ASSERT_EQ(machine::WriteFileSecurity(host, sec), 0) << host;
  }

  // Uses EXPECT because ASSERT needs a function returning void; after a failed search the text is
  // still built and returned.
  std::string OwnerOf(const std::string& path) {
    machine::TSearchRec rec;
    TSecurityRecord sec;
    EXPECT_EQ(FindFirstSec(path, 0x27, rec, sec), 0) << path;
    return OwnerText(sec);
  }

  machine::TTestMachine m;
};

TEST_F(SecurityLive, StartUpLearnsTheOwnIdentity) {
  Start();
  EXPECT_EQ(Os().GroupNo, 0);
  EXPECT_EQ(Os().UserNo, 5);
  EXPECT_EQ(Os().DefaultRights, 0x0DD0);
  EXPECT_EQ(Os().SecurityArea, 0x0330);
  // The set-up removed USERNAME and GROUPNAME from the environment, so these names come from the
  // entry for 0/5 in the user file.
  EXPECT_EQ(Os().EnvUserName, "CLERK");
  EXPECT_EQ(Os().EnvGroupName, "SALES");
  EXPECT_EQ(UserLineText(), "CLERK  SALES  /F= rwd --- ---");
  EXPECT_EQ(Os().MailboxFile, "C:\\MDOS\\MAILBOX\\MAIL0005.IN");
}

// The arrow \x18 marks a password equal to the program's global one. The two blanks in "PRINT
// SHOP" shrink to one, and 0x0040 takes only the w from the second group of rights.
TEST_F(SecurityLive, OwnerTextsOfFoundFiles) {
  Start();
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"C:\\DATA\\MINE.TXT", ""},
      {"C:\\DATA\\OTTO.TXT", "\x04Owner=OTTO PRINT SHOP rwd --- ---"},
      {"C:\\DATA\\SECRET.TXT", "*Passw\x18 rwd r-d rwd"},
      {"C:\\DATA\\LOCKED.TXT", "\x04Owner=OTTO PRINT SHOP *Passw rwd rwd rwd"},
      {"C:\\OTHER\\X.TXT", ""},  // a pair the user file does not know
  };
  for (const auto& c : cases) EXPECT_EQ(OwnerOf(c.path), c.text) << c.path;
}

TEST_F(SecurityLive, NextMatchesDeliverTheirOwnRecords) {
  Start();
  machine::TSearchRec rec;
  TSecurityRecord sec;
  std::map<std::string, TSecurityRecord> seen;
  // The same sec is refilled at each step, so the map keeps a copy under each file name.
  for (auto rc = FindFirstSec("C:\\DATA\\*.TXT", 0x27, rec, sec); rc == 0; rc = FindNextSec(rec, sec))
    seen[rec.Name()] = sec;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["OTTO.TXT"], (TSecurityRecord{2, 1, 0x0DD0, 0}));
  EXPECT_EQ(seen["MINE.TXT"], (TSecurityRecord{5, 0, 0x0000, 0}));
  EXPECT_EQ(seen["SECRET.TXT"].password, machine::PasswordWord("SESAM"));
}

TEST_F(SecurityLive, AnEntryOverwrittenByAnotherSearchGivesNoOwner) {
  Start();
  machine::TSearchRec first;
  TSecurityRecord sec;
  ASSERT_EQ(FindFirstSec("C:\\DATA\\OTTO.TXT", 0x27, first, sec), 0);
  // sec now holds OTTO's record, so the later check for an empty one shows that it was cleared and
  // not merely never filled.
  ASSERT_EQ(sec.user, 2);
  // Another search whose record selects the same entry of the area.
  machine::TSearchRec other;
  bool overwritten = false;
  for (auto rc = machine::Dos_FindFirst("C:\\OTHER\\*.*", 0x37, other); rc == 0; rc = machine::Dos_FindNext(other)) {
    // Records whose index has the same remainder modulo 4 share an entry. The loop stops at the
    // first such match, while the entry still belongs to the other file.
    if (other.EntryIndex() % 4 == first.EntryIndex() % 4) {
      overwritten = true;
      break;
    }
  }
  // Without a collision the checks below would prove nothing, so the test ends here.
  ASSERT_TRUE(overwritten);
  // Reads the entry again for the first file; it now carries another name, so the result must be
  // an empty record and not the other file's owner.
  SecurityOfFound(first, sec);
  EXPECT_EQ(sec, TSecurityRecord{});
  EXPECT_EQ(OwnerText(sec), "");
}

TEST_F(SecurityLive, PriorityIsNormalAfterEverySearch) {
  Start();
  machine::TSearchRec rec;
  TSecurityRecord sec;
  machine::P_Priority(150);
  FindFirstSec("C:\\DATA\\MINE.TXT", 0x27, rec, sec);
  EXPECT_EQ(machine::CurrentPriority(), kPriorityNormal);
  // Raised again so that the failing search has to restore the priority itself. That search must
  // also clear the record left by the first one.
  machine::P_Priority(150);
  EXPECT_NE(FindFirstSec("C:\\DATA\\NONE.TXT", 0x27, rec, sec), 0);
  EXPECT_EQ(machine::CurrentPriority(), kPriorityNormal);
  EXPECT_EQ(sec, TSecurityRecord{});
}

TEST_F(SecurityLive, DoDuDizTurnsSecurityOff) {
  // Must be set before Start, which reads it, and is removed right after so that later tests do
  // not inherit it.
  setenv("DODUDIZ", "X", 1);
  Start();
  unsetenv("DODUDIZ");
  EXPECT_EQ(Os().UserNo, kNoSecurity);
  EXPECT_EQ(Os().GroupNo, kNoSecurity);
  EXPECT_EQ(Os().MailboxFile, "");
  EXPECT_EQ(UserLineText(), "");
  // The file still has its owner record on disk; only the program's view of security is off.
  EXPECT_EQ(OwnerOf("C:\\DATA\\OTTO.TXT"), "");
}

TEST_F(SecurityLive, RightsOfAFile) {
  Start();
  std::uint16_t rights = 0;
  ASSERT_TRUE(GetFileRights("C:\\DATA\\OTTO.TXT", rights));
  EXPECT_EQ(rights, 0x0DD0);
  // MINE.TXT began with 0x0000, so reading back 0x0DD0 shows that the write took place: 0x8DD0
  // without bit 15.
  SetFileRights("C:\\DATA\\MINE.TXT", 0x8DD0);  // bit 15 is never passed on
  ASSERT_TRUE(GetFileRights("C:\\DATA\\MINE.TXT", rights));
  EXPECT_EQ(rights, 0x0DD0);
  EXPECT_FALSE(GetFileRights("C:\\DATA\\NONE.TXT", rights));
}

}  // namespace
}  // namespace mdos
