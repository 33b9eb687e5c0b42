// File security: identities, rights, passwords and the security area that
// directory searches fill.
#include <cstring>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "machine/Bytes.h"
#include "machine/dos/Dos.h"
#include "machine/dos/DosNames.h"
#include "machine/DosError.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"
#include "machine/system/SysCalls.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// These tests drive file security through the DOS calls and S_ services of a temporary machine and
// compare return codes, rights words and raw system data. The fixture makes the login of the test
// process user 5 of group 1, writes its files, then stores owner, rights and password words on
// them through Set. A test that alters m.cfg calls Apply before it relies on the change. The tests
// after the fixture's own check the rights rules on plain values and machines with security off,
// with an unlisted area address, or with a drive that cannot store the attributes.
std::string MyLogin() {
  struct passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

class Security : public ::testing::Test {
 protected:
  // Apply comes first, so that the files are written and marked on a machine that already runs
  // with security.
  void SetUp() override {
    m.cfg.security = true;
    m.cfg.securityArea = 0x0350;
    // A row is login, user, group and default rights. The second row gives the files of user 9 a
    // known owner that is not the caller.
    m.cfg.users = {{MyLogin(), 5, 1, 0x0D00}, {"nobody-else", 9, 2, 0}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "mine.txt", "mine"));
    ASSERT_TRUE(m.WriteFile('C', "other.txt", "other"));
    ASSERT_TRUE(m.WriteFile('C', "secret.txt", "secret"));
    ASSERT_TRUE(m.WriteFile('C', "vault/gold.txt", "gold"));
    // A rights word holds denials, one nibble per class: owner lowest, then group, then others. In
    // a nibble 8 denies reading, 4 writing and 1 deleting, so 0x0000 denies nothing.
    Set("mine.txt", {5, 1, 0x0000, 0});
    Set("other.txt", {9, 2, 0x0800, 0});  // others may not read
    Set("secret.txt", {5, 1, 0x0000, PasswordWord("Sesame")});
    Set("vault", {5, 1, 0x0000, PasswordWord("door")});
  }
  // Takes the host's relative path in its own case, while the tests name the same file in DOS
  // form. A failed assertion here leaves only this helper, and the calling test runs on.
  void Set(const std::string& rel, TFileSecurity s) {
    ASSERT_EQ(WriteFileSecurity(m.Drive('C') + "/" + rel, s), kErrNone);
  }
  // The handle is closed at once because only the return code matters. Left open, it could get in
  // the way of a later Set or delete on the same file.
  std::uint16_t Open(const std::string& path, std::uint8_t mode = kOpenRead) {
    std::uint16_t h = 0;
    std::uint16_t rc = Dos_Open(path, mode, h);
    if (rc == 0) Dos_Close(h);
    return rc;
  }
  TTestMachine m;
};

TEST_F(Security, IdentityOfTheLoggedInHostUser) {
  std::uint16_t v = 0;
  // Function 0 answers the default rights from the user's row, function 2 the user and group.
  ASSERT_EQ(S_ServiceIdentity(0, v), kErrNone);
  EXPECT_EQ(v, 0x0D00);
  ASSERT_EQ(S_ServiceIdentity(2, v), kErrNone);
  EXPECT_EQ(v, 0x0105);  // group 1 in the high byte, user 5 in the low byte
  EXPECT_EQ(S_ServiceIdentity(7, v), kErrInvalidFunction);
  m.cfg.users = {{"somebody", 1, 1, 0}};
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(S_ServiceIdentity(2, v), kErrInvalidFunction);  // a login missing from the table
}

TEST_F(Security, PasswordsOpenProtectedFilesAndDirectories) {
  // A password follows its own path component after a semicolon, so one for a directory stands in
  // the middle of the path. Case does not matter, and a password given for an unprotected file is
  // ignored.
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"C:\\SECRET.TXT", kErrInvalidPassword},        {"C:\\SECRET.TXT;wrong", kErrInvalidPassword},
      {"C:\\SECRET.TXT;Sesame", kErrNone},            {"C:\\SECRET.TXT;SESAME", kErrNone},
      {"C:\\MINE.TXT", kErrNone},                     {"C:\\MINE.TXT;anything", kErrNone},
      {"C:\\VAULT\\GOLD.TXT", kErrInvalidPassword},   // inside the protected directory
      {"C:\\VAULT;door\\GOLD.TXT", kErrNone},
  };
  for (auto [path, rc] : cases) EXPECT_EQ(Open(path), rc) << path;
  TSearchRec rec;
  EXPECT_EQ(Dos_FindFirst("C:\\VAULT\\*.*", 0, rec), kErrInvalidPassword);
  EXPECT_EQ(Dos_FindFirst("C:\\VAULT\\*.*;door", 0, rec), kErrNone);
  // The password accepted by the search just above does not carry over: changing directory asks
  // again.
  EXPECT_EQ(Dos_ChDir("C:\\VAULT"), kErrInvalidPassword);
  EXPECT_EQ(Dos_ChDir("C:\\VAULT;nope"), kErrInvalidPassword);
  EXPECT_EQ(Dos_ChDir("C:\\VAULT;door"), kErrNone);
  EXPECT_EQ(Dos_FindFirst("C:\\VAULT\\*.*", 0, rec), kErrNone);  // the work directory keeps it
  // The password is kept as a hash word only: no attribute holds it.
  std::string host = m.Drive('C') + "/secret.txt";
  char names[1024] = {};
  ssize_t n = ::listxattr(host.c_str(), names, sizeof names);
  // Without this the loop could pass without having looked at a single attribute.
  ASSERT_GT(n, 0);
  // The list is a run of names with a zero byte after each, so a step is the length of the name
  // plus one.
  for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
    char buf[256] = {};
    ASSERT_GE(::getxattr(host.c_str(), names + i, buf, sizeof buf - 1), 0) << names + i;
    EXPECT_EQ(DosUpperText(buf).find("SESAME"), std::string::npos) << names + i;
  }
  // Word 0 means no password, so a real password must never hash to it.
  EXPECT_EQ(PasswordWord(""), 0);
  EXPECT_NE(PasswordWord("x"), 0);
  EXPECT_EQ(PasswordWord("abc"), PasswordWord("ABC"));
  EXPECT_NE(PasswordWord("abc"), PasswordWord("abd"));
}

TEST_F(Security, TheConsolesGlobalPasswordOpensWithoutAsking) {
  std::uint8_t vc = 0;
  ASSERT_EQ(ClaimConsole(0, -1, vc), kErrNone);
  EXPECT_EQ(Open("C:\\SECRET.TXT"), kErrInvalidPassword);
  // The global password is stored as the same hash word as a file's, which is why lower case
  // matches the file's "Sesame".
  SetConsoleGlobalPassword(vc, PasswordWord("sesame"));
  EXPECT_EQ(Open("C:\\SECRET.TXT"), kErrNone);
  EXPECT_EQ(Open("C:\\SECRET.TXT;wrong"), kErrInvalidPassword);  // a given password must be right
  TSysdatImage sd = S_ReadSysdat();
  EXPECT_EQ(sd.Word(P_PdAddr().off + TPdOfs::GlobalPassword), PasswordWord("sesame"));
  // Gives the console back, so that the claim and its global password do not outlast the test.
  ReleaseConsole(vc);
}

TEST_F(Security, RightsAreEnforced) {
  // The caller is 5/1 and the file 9/2, so the others nibble of 0x0800 applies, and its 8 denies
  // reading.
  EXPECT_EQ(Open("C:\\OTHER.TXT"), kErrAccessDenied);
  Set("other.txt", {9, 1, 0x0080, 0});  // same group: the group nibble counts
  EXPECT_EQ(Open("C:\\OTHER.TXT"), kErrAccessDenied);
  // Opening for writing alone needs only the write right; the denied read does not matter.
  EXPECT_EQ(Open("C:\\OTHER.TXT", kOpenWrite), kErrNone);
  Set("other.txt", {9, 1, 0x0040, 0});
  EXPECT_EQ(Open("C:\\OTHER.TXT", kOpenWrite), kErrAccessDenied);
  Set("mine.txt", {5, 1, 0x0001, 0});  // owner may not delete
  EXPECT_EQ(Dos_Delete("C:\\MINE.TXT"), kErrAccessDenied);
  // Same file and same call with the one bit cleared, which shows that the refusal came from that
  // bit.
  Set("mine.txt", {5, 1, 0x0000, 0});
  EXPECT_EQ(Dos_Delete("C:\\MINE.TXT"), kErrNone);
}

TEST_F(Security, RightsServiceReadsAndSetsForTheOwnerOnly) {
  std::uint16_t r = 0;
  // Function 2 reads the rights into r and function 3 sets them from r. Reading them is allowed
  // even on a file whose contents the caller may not read.
  ASSERT_EQ(S_ServiceRights("C:\\OTHER.TXT", 2, r), kErrNone);
  EXPECT_EQ(r, 0x0800);
  r = 0x0111;
  EXPECT_EQ(S_ServiceRights("C:\\OTHER.TXT", 3, r), kErrAccessDenied);
  r = 0x0DD0;
  ASSERT_EQ(S_ServiceRights("C:\\MINE.TXT", 3, r), kErrNone);
  ASSERT_EQ(S_ServiceRights("C:\\MINE.TXT", 2, r), kErrNone);
  EXPECT_EQ(r, 0x0DD0);
  EXPECT_EQ(S_ServiceRights("C:\\NONE.TXT", 2, r), kErrFileNotFound);
  // A new file belongs to its creator with the creator's default rights.
  std::uint16_t h = 0;
  ASSERT_EQ(Dos_Create("C:\\NEW.TXT", 0, h), kErrNone);
  Dos_Close(h);
  TFileSecurity s;
  // Read straight from the host file, so the check does not depend on the service tested above.
  ASSERT_TRUE(ReadFileSecurity(m.Drive('C') + "/new.txt", s));
  EXPECT_EQ(s.user, 5);
  EXPECT_EQ(s.group, 1);
  EXPECT_EQ(s.rights, 0x0D00);
  EXPECT_EQ(s.password, 0);
}

TEST_F(Security, SearchesFillTheSecurityAreaEntryOfTheirRecord) {
  TSysdatImage sd = S_ReadSysdat();
  // A probe word lies 0xCC above its area and holds the area's address: 0x0350 + 0xCC = 0x041C.
  // The probes of the other layouts stay 0.
  ASSERT_EQ(sd.Word(0x041C), 0x0350);  // the probe of the configured layout
  EXPECT_EQ(sd.Word(0x03FC), 0);
  EXPECT_EQ(sd.Word(0x0426), 0);
  TSearchRec rec;
  ASSERT_EQ(Dos_FindFirst("C:\\*.TXT", 0, rec), kErrNone);
  int seen = 0;
  // The first match is already in rec, so rc starts at 0. The count rises after each FindNext,
  // including the one that fails, which makes three matches give 3.
  for (std::uint16_t rc = 0; rc == 0; rc = Dos_FindNext(rec), ++seen) {
    std::array<std::uint8_t, 32> e{};
    // The area is a ring of four entries of 32 bytes. Entry index 5, for example, lands in slot 1
    // at 0x0370.
    S_ReadSysdatBytes(static_cast<std::uint16_t>(0x0350 + 32 * (rec.EntryIndex() % 4)), e);
    std::string base = rec.Name().substr(0, rec.Name().find('.'));
    EXPECT_EQ(GetText(e, TSecEntryOfs::Name, 8), (base + "        ").substr(0, 8));
    TFileSecurity want;
    std::string host;
    ASSERT_EQ(Dos_HostPath("C:\\" + rec.Name(), host), kErrNone);
    ASSERT_TRUE(ReadFileSecurity(host, want));
    EXPECT_EQ(GetByte(e, TSecEntryOfs::User), want.user) << rec.Name();
    EXPECT_EQ(GetByte(e, TSecEntryOfs::Group), want.group) << rec.Name();
    EXPECT_EQ(GetWord(e, TSecEntryOfs::Rights), want.rights) << rec.Name();
    EXPECT_EQ(GetWord(e, TSecEntryOfs::Password), want.password) << rec.Name();
    // The whole image shows the same entry.
    TSysdatImage now = S_ReadSysdat();
    EXPECT_EQ(now.Byte(static_cast<std::uint16_t>(0x0350 + 32 * (rec.EntryIndex() % 4) + TSecEntryOfs::User)),
              want.user);
  }
  // gold.txt lies inside the vault directory and is not matched by a search of the root.
  EXPECT_EQ(seen, 3);
}

TEST(SecurityRules, RightsFromHostModes) {
  // A missing host r denies reading (8), a missing w denies writing and deleting (4 + 1). For 0640
  // the owner gets 0, the group 5 and others D, together 0x0D50.
  const std::pair<unsigned, std::uint16_t> cases[] = {
      {0666, 0x0000}, {0644, 0x0550}, {0640, 0x0D50}, {0600, 0x0DD0}, {0400, 0x0DD5}, {0000, 0x0DDD},
  };
  for (auto [mode, rights] : cases) EXPECT_EQ(RightsFromMode(mode), rights) << std::oct << mode;
}

TEST(SecurityRules, AccessClassesAndTheSystemOwner) {
  TFileSecurity f{5, 1, 0x0DD0, 0};  // owner may, group and others may not
  struct {
    TIdentity who;
    std::uint16_t what;
    bool ok;
  } cases[] = {
      {{5, 1, 0}, kDenyRead, true},   {{6, 1, 0}, kDenyRead, false}, {{6, 2, 0}, kDenyWrite, false},
      {{0, 0, 0}, kDenyWrite, true},  // user 0 of group 0 may do everything
      {{5, 2, 0}, kDenyRead, false},  // same user number in another group is somebody else
      {{255, 255, 0}, kDenyRead, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AccessAllowed(f, c.who, c.what), c.ok) << int(c.who.user) << "/" << int(c.who.group);
}

TEST(SecurityRules, OffMeansNoIdentityAndNoArea) {
  TTestMachine m;
  std::uint16_t v = 0;
  EXPECT_EQ(S_ServiceIdentity(2, v), kErrInvalidFunction);
  // A refused call still sets v, to 0xFFFF.
  EXPECT_EQ(v, 0xFFFF);
  TSysdatImage sd = S_ReadSysdat();
  for (auto probe : TSecurityLayout::Probe) EXPECT_EQ(sd.Word(probe), 0);
  m.cfg.security = true;
  m.cfg.securityArea = 0;  // a layout the program does not know
  ASSERT_TRUE(m.Apply());
  sd = S_ReadSysdat();
  // A layout counts as present when its probe holds its own area address, so the test asks for
  // inequality and not for zero.
  for (int i = 0; i < 3; ++i) EXPECT_NE(sd.Word(TSecurityLayout::Probe[i]), TSecurityLayout::Area[i]);
}

TEST(SecurityDrives, ADriveWithoutExtendedAttributesIsNamed) {
  TTestMachine m;
  // The drive is added while security is off, and the same drive list is then applied with
  // security on, so only that switch can change the answer.
  m.cfg.drives.push_back({'P', "/proc", TDriveKind::Fixed, "", ""});  // keeps no user attributes
  m.cfg.security = false;
  ASSERT_TRUE(m.Apply()) << m.LastError();
  EXPECT_EQ(DrivesWithoutFileSecurity(), "");  // only security needs them
  m.cfg.security = true;
  ASSERT_TRUE(m.Apply()) << m.LastError();
  EXPECT_EQ(DrivesWithoutFileSecurity(), "P");
}

}  // namespace
