// Directory listings kept between searches: what a host program or another
// process of the machine changes is seen by the next search at once, also
// right after a listing the cache serves; entry data (size, time, security)
// is never served stale; a read-only open and close keeps the listing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "machine/dos/Dos.h"
#include "machine/dos/HostDir.h"
#include "machine/DosError.h"
#include "machine/system/Security.h"
#include "machine/system/SysdatLayout.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

struct TSeen {
  std::uint32_t size = 0;
  std::uint32_t dateTime = 0;
  std::uint16_t rights = 0;
  bool operator==(const TSeen&) const = default;
};

// Every file of C:\D as a search delivers it, with the rights word of the
// security area entry the search filled.
std::map<std::string, TSeen> List() {
  std::map<std::string, TSeen> out;
  TSearchRec rec;
  for (auto rc = Dos_FindFirst("C:\\D\\*.*", 0, rec); rc == kErrNone; rc = Dos_FindNext(rec)) {
    std::array<std::uint8_t, TSecurityLayout::EntrySize> e{};
    S_ReadSysdatBytes(static_cast<std::uint16_t>(0x0350 + 32 * (rec.EntryIndex() % 4)), e);
    out[rec.Name()] = {rec.Size(), rec.DateTime(), GetWord(e, TSecEntryOfs::Rights)};
  }
  return out;
}

class DirCache : public ::testing::Test {
 protected:
  void SetUp() override {
    const passwd* pw = ::getpwuid(::geteuid());
    m.cfg.security = true;
    m.cfg.securityArea = 0x0350;
    m.cfg.users = {{pw ? pw->pw_name : "", 5, 1, 0}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    for (const char* f : {"keep.txt", "old.txt", "grow.txt", "gone.txt"}) ASSERT_TRUE(m.WriteFile('C', std::string("d/") + f, "x"));
    // Set one file's mtime to a known old time, so that a change shows in its date too.
    ::truncate(Host("grow.txt").c_str(), 1);
    struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, Host("grow.txt").c_str(), old, 0);
  }
  std::string Host(const std::string& name) const { return m.Drive('C') + "/d/" + name; }
  // Lists until the cache serves the listing (the directory's last change
  // is old enough to be trusted); the listing is then the cached one.
  std::map<std::string, TSeen> CachedList() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
      std::uint64_t before = HostDirReads();
      auto l = List();
      if (HostDirReads() == before) return l;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the listing was never served from the cache";
        return l;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  TTestMachine m;
};

TEST_F(DirCache, AReadOnlyCloseKeepsTheListing) {
  CachedList();
  std::uint64_t before = HostDirReads();
  for (int i = 0; i < 20; ++i) {
    std::uint16_t h = 0;
    ASSERT_EQ(Dos_Open("C:\\D\\KEEP.TXT", kOpenRead, h), kErrNone);
    std::uint8_t buf[8];
    std::size_t got = 0;
    ASSERT_EQ(Dos_Read(h, buf, got), kErrNone);
    ASSERT_EQ(Dos_Close(h), kErrNone);
  }
  List();
  EXPECT_EQ(HostDirReads(), before);
}

TEST_F(DirCache, HostChangesRightAfterACachedListingAreSeen) {
  struct TCase {
    const char* what;
    std::function<void()> change;
    std::function<void(const std::map<std::string, TSeen>& before, const std::map<std::string, TSeen>& after)> check;
  };
  const TCase cases[] = {
      {"create", [&] { FILE* f = std::fopen(Host("new.txt").c_str(), "w"); std::fclose(f); },
       [](auto&, auto& after) { EXPECT_TRUE(after.count("NEW.TXT")); }},
      {"delete", [&] { ::unlink(Host("gone.txt").c_str()); },
       [](auto&, auto& after) { EXPECT_FALSE(after.count("GONE.TXT")); }},
      {"rename", [&] { ::rename(Host("old.txt").c_str(), Host("renamed.txt").c_str()); },
       [](auto&, auto& after) { EXPECT_FALSE(after.count("OLD.TXT")); EXPECT_TRUE(after.count("RENAMED.TXT")); }},
      {"append", [&] { FILE* f = std::fopen(Host("grow.txt").c_str(), "a"); std::fputs("more", f); std::fclose(f); },
       [](auto& before, auto& after) {
         EXPECT_EQ(after.at("GROW.TXT").size, 5u);
         EXPECT_NE(after.at("GROW.TXT").dateTime, before.at("GROW.TXT").dateTime);
       }},
      {"security", [&] {
         const char v[] = "5,1,0x0123,0x0000";
         ASSERT_EQ(::setxattr(Host("keep.txt").c_str(), "user.mdos.sec", v, sizeof v - 1, 0), 0);
       },
       [](auto&, auto& after) { EXPECT_EQ(after.at("KEEP.TXT").rights, 0x0123); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = CachedList();
    c.change();  // at once, no pause
    auto after = List();
    c.check(before, after);
  }
}

TEST_F(DirCache, AnotherProcessOfTheMachineChangesAreSeen) {
  auto before = CachedList();
  ASSERT_TRUE(before.count("GONE.TXT"));
  pid_t child = ::fork();
  if (child == 0) {
    // A second process of the same machine, with listings of its own.
    List();
    std::uint16_t h = 0;
    bool ok = Dos_Delete("C:\\D\\GONE.TXT") == kErrNone && Dos_Create("C:\\D\\MADE.TXT", 0, h) == kErrNone &&
              Dos_Close(h) == kErrNone && Dos_Rename("C:\\D\\OLD.TXT", "C:\\D\\NEW.TXT") == kErrNone;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto after = List();
  EXPECT_FALSE(after.count("GONE.TXT"));
  EXPECT_FALSE(after.count("OLD.TXT"));
  EXPECT_TRUE(after.count("MADE.TXT"));
  EXPECT_TRUE(after.count("NEW.TXT"));
  // Opening by name follows too.
  std::uint16_t h = 0;
  EXPECT_EQ(Dos_Open("C:\\D\\NEW.TXT", kOpenRead, h), kErrNone);
  Dos_Close(h);
  EXPECT_EQ(Dos_Open("C:\\D\\GONE.TXT", kOpenRead, h), kErrFileNotFound);
}

TEST_F(DirCache, ChangesThroughTheMachineAreSeenAtOnce) {
  CachedList();
  std::uint16_t h = 0;
  ASSERT_EQ(Dos_Create("C:\\D\\MINE.TXT", 0, h), kErrNone);
  Dos_Close(h);
  ASSERT_EQ(Dos_MkDir("C:\\D\\SUB"), kErrNone);
  ASSERT_EQ(Dos_Delete("C:\\D\\KEEP.TXT"), kErrNone);
  auto after = List();
  EXPECT_TRUE(after.count("MINE.TXT"));
  EXPECT_FALSE(after.count("KEEP.TXT"));
  TSearchRec rec;
  EXPECT_EQ(Dos_FindFirst("C:\\D\\SUB", kAttrDirectory, rec), kErrNone);
  ASSERT_EQ(Dos_RmDir("C:\\D\\SUB"), kErrNone);
  EXPECT_EQ(Dos_FindFirst("C:\\D\\SUB", kAttrDirectory, rec), kErrFileNotFound);
}

// Files stamped with the three single attributes of earlier versions read as
// before; a new stamp replaces them with the one attribute.
TEST_F(DirCache, SecurityStampsOldAndNewAreRead) {
  struct TCase {
    std::vector<std::pair<const char*, const char*>> attrs;
    TFileSecurity expect;
  };
  const TCase cases[] = {
      {{{"user.mdos.owner", "7,2"}, {"user.mdos.rights", "0x0440"}, {"user.mdos.password", "0x1234"}}, {7, 2, 0x0440, 0x1234}},
      {{{"user.mdos.rights", "0x0F00"}}, {5, 1, 0x0F00, 0}},  // owner from the host login
      {{{"user.mdos.sec", "3,4,0x0880,0x00FF"}}, {3, 4, 0x0880, 0x00FF}},
      {{{"user.mdos.sec", "3,4,0x0880,0x00FF"}, {"user.mdos.rights", "0x0001"}}, {3, 4, 0x0880, 0x00FF}},
      {{{"user.mdos.sec", "garbage"}, {"user.mdos.rights", "0x0001"}}, {5, 1, 0x0001, 0}},
  };
  std::string host = Host("keep.txt");
  ::chmod(host.c_str(), 0644);
  for (const TCase& c : cases) {
    for (const char* n : {"user.mdos.sec", "user.mdos.owner", "user.mdos.rights", "user.mdos.password"}) ::removexattr(host.c_str(), n);
    for (auto [n, v] : c.attrs) ASSERT_EQ(::setxattr(host.c_str(), n, v, std::char_traits<char>::length(v), 0), 0) << n;
    TFileSecurity s;
    ASSERT_TRUE(ReadFileSecurity(host, s));
    std::string what = std::string(c.attrs.front().first) + "=" + c.attrs.front().second;
    EXPECT_EQ(s.user, c.expect.user) << what;
    EXPECT_EQ(s.group, c.expect.group) << what;
    EXPECT_EQ(s.rights, c.expect.rights) << what;
    EXPECT_EQ(s.password, c.expect.password) << what;
  }
  ASSERT_EQ(WriteFileSecurity(host, {9, 3, 0x0044, 0x0042}), kErrNone);
  char buf[64];
  EXPECT_LT(::getxattr(host.c_str(), "user.mdos.rights", buf, sizeof buf), 0);
  TFileSecurity s;
  ASSERT_TRUE(ReadFileSecurity(host, s));
  EXPECT_EQ(s.user, 9);
  EXPECT_EQ(s.group, 3);
  EXPECT_EQ(s.rights, 0x0044);
  EXPECT_EQ(s.password, 0x0042);
}

}  // namespace
