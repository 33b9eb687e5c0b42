// File passwords against the machine's salted hashes: the 16-bit word stays
// what the program reads, a password that only shares the word opens
// nothing, wrong tries are slowed down, and the store is the machine's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>

#include "machine/dos/Dos.h"
#include "machine/dos/DosNames.h"
#include "machine/DosError.h"
#include "machine/system/Passwords.h"
#include "machine/system/Security.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

std::string MyLogin() {
  struct passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

// Another password with the same 16-bit word as `password`.
std::string Collision(const std::string& password) {
  const std::uint16_t want = PasswordWord(password);
  for (unsigned n = 0;; ++n) {
    std::string t = "X" + std::to_string(n);
    if (PasswordWord(t) == want && t != password) return t;
  }
}

class Passwords : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cfg.security = true;
    m.cfg.users = {{MyLogin(), 5, 1, 0x0000}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "plan.txt", "plan"));
    ASSERT_TRUE(m.WriteFile('C', "vault/gold.txt", "gold"));
    Protect("plan.txt", "Sesame");
    Protect("vault", "door");
    SetPasswordDelayHook([this](unsigned ms) { waits.push_back(ms); });
  }
  void TearDown() override { SetPasswordDelayHook({}); }
  void Protect(const std::string& rel, const std::string& password) {
    TFileSecurity sec;
    ASSERT_TRUE(ReadFileSecurity(m.Drive('C') + "/" + rel, sec));
    sec.user = 5;
    sec.group = 1;
    ASSERT_EQ(SetFilePassword(m.Drive('C') + "/" + rel, sec, password), kErrNone);
  }
  std::uint16_t Open(const std::string& path) {
    std::uint16_t h = 0;
    std::uint16_t rc = Dos_Open(path, kOpenRead, h);
    if (rc == 0) Dos_Close(h);
    return rc;
  }
  TTestMachine m;
  std::vector<unsigned> waits;
};

TEST_F(Passwords, TheWordStaysWhatTheProgramReads) {
  TFileSecurity sec;
  ASSERT_TRUE(ReadFileSecurity(m.Drive('C') + "/plan.txt", sec));
  EXPECT_EQ(sec.password, PasswordWord("SESAME"));
  EXPECT_EQ(Open("C:\\PLAN.TXT;sesame"), kErrNone);  // case-insensitive, as DOS passwords are
  EXPECT_EQ(Open("C:\\PLAN.TXT"), kErrInvalidPassword);
}

TEST_F(Passwords, APasswordWithTheSameWordOpensNothing) {
  for (const char* target : {"C:\\PLAN.TXT;", "C:\\VAULT;"}) {
    std::string right = std::string(target).find("VAULT") != std::string::npos ? "door" : "Sesame";
    std::string other = Collision(DosUpperText(right));
    ASSERT_EQ(PasswordWord(other), PasswordWord(right));
    std::string rest = std::string(target).find("VAULT") != std::string::npos ? "\\GOLD.TXT" : "";
    EXPECT_EQ(Open(target + other + rest), kErrInvalidPassword) << other;
    EXPECT_EQ(Open(target + right + rest), kErrNone);
  }
  EXPECT_EQ(Dos_ChDir("C:\\VAULT;" + Collision("DOOR")), kErrInvalidPassword);
}

TEST_F(Passwords, AWordSetByHandIsCheckedByTheWordAlone) {
  ASSERT_TRUE(m.WriteFile('C', "old.txt", "old"));
  ASSERT_EQ(WriteFileSecurity(m.Drive('C') + "/old.txt", {5, 1, 0, PasswordWord("KEY")}), kErrNone);
  EXPECT_EQ(Open("C:\\OLD.TXT;key"), kErrNone);
  EXPECT_EQ(Open("C:\\OLD.TXT;nokey"), kErrInvalidPassword);
}

TEST_F(Passwords, AfterThreeWrongTriesEachTryWaitsLonger) {
  const std::string near = Collision("SESAME");  // a colliding try is refused like any other
  const std::vector<std::string> tries = {"a", near, "b", "c", near, "d"};
  std::vector<std::uint16_t> answers;
  for (const auto& t : tries) answers.push_back(Open("C:\\PLAN.TXT;" + t));
  EXPECT_EQ(answers, std::vector<std::uint16_t>(tries.size(), kErrInvalidPassword));
  // The fourth try is the first that waits; each wait is longer.
  ASSERT_EQ(waits.size(), tries.size() - 3);
  for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_GT(waits[i], waits[i - 1]);
  EXPECT_GT(waits[0], 0u);
  // Another file counts its own tries.
  waits.clear();
  EXPECT_EQ(Open("C:\\VAULT;x\\GOLD.TXT"), kErrInvalidPassword);
  EXPECT_TRUE(waits.empty());
  // The right password waits too, then opens, and the count starts again.
  EXPECT_EQ(Open("C:\\PLAN.TXT;Sesame"), kErrNone);
  EXPECT_EQ(waits.size(), 1u);
  waits.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Open("C:\\PLAN.TXT;wrong"), kErrInvalidPassword);
  EXPECT_TRUE(waits.empty());
}

TEST_F(Passwords, TheDelayGrowsAndIsBounded) {
  const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {2, 0}, {3, 1000}, {4, 2000}, {5, 4000},
                                                 {7, 16000}, {8, 30000}, {100, 30000}};
  for (auto [failures, ms] : cases) EXPECT_EQ(PasswordDelayMs(failures), ms) << failures;
}

TEST_F(Passwords, TheStoreHoldsSaltedHashesOnlyTheMachineCanRead) {
  Protect("vault/gold.txt", "Sesame");  // the same password as plan.txt
  std::ifstream in(m.Dir() + "/state/passwords");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(DosUpperText(text).find("SESAME"), std::string::npos);
  std::vector<std::string> hashes;
  std::istringstream lines(text);
  std::string key, hash;
  while (lines >> key >> hash) hashes.push_back(hash);
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_NE(hashes[0], hashes[2]);  // salted: the same password, another hash
  struct stat st {};
  ASSERT_EQ(::stat((m.Dir() + "/state/passwords").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  // A new password replaces the old one's entry; none removes it.
  Protect("plan.txt", "other");
  EXPECT_EQ(Open("C:\\PLAN.TXT;Sesame"), kErrInvalidPassword);
  EXPECT_EQ(Open("C:\\PLAN.TXT;other"), kErrNone);
  Protect("plan.txt", "");
  EXPECT_EQ(Open("C:\\PLAN.TXT"), kErrNone);
  std::ifstream again(m.Dir() + "/state/passwords");
  std::string after((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2);
}

TEST_F(Passwords, ANewPasswordEndsTheWorkDirectorysGrant) {
  ASSERT_EQ(Dos_ChDir("C:\\VAULT;door"), kErrNone);
  EXPECT_EQ(Open("GOLD.TXT"), kErrNone);
  Protect("vault", "door");  // set again: a new key
  EXPECT_EQ(Open("GOLD.TXT"), kErrInvalidPassword);
  EXPECT_EQ(Open("C:\\VAULT;door\\GOLD.TXT"), kErrNone);
}

}  // namespace
