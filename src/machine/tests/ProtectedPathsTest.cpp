// Protected directories on every path: a file inside a directory with a
// password (or whose rights deny the user) is reached only with the
// directory's password, whether named by full path, relative path, alias or
// through "..", and the password given with the work directory is kept.
#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>

#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/system/Security.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

std::string MyLogin() {
  struct passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

class ProtectedPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cfg.security = true;
    m.cfg.users = {{MyLogin(), 5, 1, 0x0000}, {"nobody-else", 9, 2, 0}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    for (const char* f : {"private/plan.txt", "private/long file name.txt", "private/sub/deep.txt",
                          "private/sub/key.txt", "Private Stuff/note.txt", "open/free.txt", "locked/x.txt"})
      ASSERT_TRUE(m.WriteFile('C', f, "text"));
    Set("private", {5, 1, 0x0000, PasswordWord("SESAME")});
    Set("Private Stuff", {5, 1, 0x0000, PasswordWord("SESAME")});
    Set("private/sub/key.txt", {5, 1, 0x0000, PasswordWord("TOKEN")});
    Set("locked", {9, 2, 0x0800, 0});  // another group's, others may not read
  }
  void Set(const std::string& rel, TFileSecurity s) {
    ASSERT_EQ(WriteFileSecurity(m.Drive('C') + "/" + rel, s), kErrNone);
  }
  TTestMachine m;
};

// What one machine call answers for a path.
using TCall = std::function<std::uint16_t(const std::string&)>;

std::uint16_t OpenRead(const std::string& p) {
  std::uint16_t h = 0;
  std::uint16_t rc = Dos_Open(p, kOpenRead, h);
  if (rc == 0) Dos_Close(h);
  return rc;
}
std::uint16_t OpenWrite(const std::string& p) {
  std::uint16_t h = 0;
  std::uint16_t rc = Dos_Open(p, kOpenWrite, h);
  if (rc == 0) Dos_Close(h);
  return rc;
}
std::uint16_t Attr(const std::string& p) {
  std::uint8_t a = 0;
  return Dos_GetAttr(p, a);
}
std::uint16_t Find(const std::string& p) {
  TSearchRec rec;
  return Dos_FindFirst(p, 0, rec);
}
std::uint16_t Host(const std::string& p) {
  std::string h;
  return Dos_HostPath(p, h);
}
std::uint16_t HostOfFile(const std::string& p) {
  std::string h;
  return Dos_HostPathOfFile(p, h);
}
// A new file beside the named one, made and removed again.
std::string Beside(const std::string& p, const std::string& name) { return p.substr(0, p.rfind('\\') + 1) + name; }
std::uint16_t CreateBeside(const std::string& p) {
  std::uint16_t h = 0;
  std::uint16_t rc = Dos_Create(Beside(p, "NEW.TXT"), 0, h);
  if (rc) return rc;
  Dos_Close(h);
  return Dos_Delete(Beside(p, "NEW.TXT"));
}
std::uint16_t MkDirBeside(const std::string& p) {
  std::uint16_t rc = Dos_MkDir(Beside(p, "NEWDIR"));
  return rc ? rc : Dos_RmDir(Beside(p, "NEWDIR"));
}
std::uint16_t RenameAndBack(const std::string& p) {
  std::uint16_t rc = Dos_Rename(p, Beside(p, "MOVED.TXT"));
  // The moved file keeps its own password: it is needed on the way back.
  std::string last = p.substr(p.rfind('\\') + 1);
  std::string own = last.find(';') == std::string::npos ? "" : last.substr(last.find(';'));
  return rc ? rc : Dos_Rename(Beside(p, "MOVED.TXT" + own), p.substr(0, p.size() - own.size()));
}
std::uint16_t ChDirOfParent(const std::string& p) {
  auto slash = p.rfind('\\');
  std::string dir = slash == std::string::npos ? (p.size() > 1 && p[1] == ':' ? p.substr(0, 2) + "." : ".")
                                               : p.substr(0, slash);
  return Dos_ChDir(dir);
}

const std::pair<const char*, TCall> kCalls[] = {
    {"open for reading", OpenRead},   {"open for writing", OpenWrite}, {"attributes", Attr},
    {"find first", Find},             {"host path", Host},             {"host path of a file", HostOfFile},
    {"create beside", CreateBeside},  {"make a directory", MkDirBeside}, {"rename", RenameAndBack},
    {"change to its directory", ChDirOfParent},
};

struct TPathCase {
  const char* what;
  const char* workDir;   // where the console stands first
  const char* without;   // the path without the directory's password
  const char* with;      // the same with it
  std::uint16_t refused; // what "without" gives
};

const TPathCase kPaths[] = {
    {"full path", "C:\\", "C:\\PRIVATE\\PLAN.TXT", "C:\\PRIVATE;SESAME\\PLAN.TXT", kErrInvalidPassword},
    {"lower case", "C:\\", "c:\\private\\plan.txt", "c:\\private;sesame\\plan.txt", kErrInvalidPassword},
    {"alias of a file", "C:\\", "C:\\PRIVATE\\LONGFI~1.TXT", "C:\\PRIVATE;SESAME\\LONGFI~1.TXT",
     kErrInvalidPassword},
    {"alias of the directory", "C:\\", "C:\\PRIVAT~1\\NOTE.TXT", "C:\\PRIVAT~1;SESAME\\NOTE.TXT",
     kErrInvalidPassword},
    {"deeper down", "C:\\", "C:\\PRIVATE\\SUB\\DEEP.TXT", "C:\\PRIVATE;SESAME\\SUB\\DEEP.TXT", kErrInvalidPassword},
    {"relative", "C:\\", "PRIVATE\\PLAN.TXT", "PRIVATE;SESAME\\PLAN.TXT", kErrInvalidPassword},
    {"relative from elsewhere", "C:\\OPEN", "..\\PRIVATE\\PLAN.TXT", "..\\PRIVATE;SESAME\\PLAN.TXT",
     kErrInvalidPassword},
    {"through ..", "C:\\", "C:\\OPEN\\..\\PRIVATE\\PLAN.TXT", "C:\\OPEN\\..\\PRIVATE;SESAME\\PLAN.TXT",
     kErrInvalidPassword},
    {"drive without a backslash", "C:\\", "C:PRIVATE\\PLAN.TXT", "C:PRIVATE;SESAME\\PLAN.TXT", kErrInvalidPassword},
    {"wrong password", "C:\\", "C:\\PRIVATE;WRONG\\PLAN.TXT", "C:\\PRIVATE;SESAME\\PLAN.TXT", kErrInvalidPassword},
    {"a password in the middle and one at the end", "C:\\", "C:\\PRIVATE;SESAME\\SUB\\KEY.TXT",
     "C:\\PRIVATE;SESAME\\SUB\\KEY.TXT;TOKEN", kErrInvalidPassword},
};

TEST_F(ProtectedPaths, EveryCallRefusesWithoutTheDirectorysPasswordAndAllowsWithIt) {
  for (const TPathCase& c : kPaths)
    for (const auto& [call, run] : kCalls) {
      // The file's own password only guards opening it and naming it for a program.
      bool fileOwn = std::string(c.what).find("at the end") != std::string::npos;
      bool guardedByFile = call == std::string("open for reading") || call == std::string("open for writing") ||
                           call == std::string("host path of a file") || call == std::string("rename");
      if (fileOwn && !guardedByFile) continue;
      ASSERT_EQ(Dos_ChDir(c.workDir), kErrNone) << c.what;
      EXPECT_EQ(run(c.without), c.refused) << c.what << ", " << call << ": " << c.without;
      ASSERT_EQ(Dos_ChDir(c.workDir), kErrNone) << c.what;
      EXPECT_EQ(run(c.with), kErrNone) << c.what << ", " << call << ": " << c.with;
    }
}

TEST_F(ProtectedPaths, ADirectoryWhoseRightsDenyTheUserHidesItsFiles) {
  for (const auto& [call, run] : kCalls) {
    if (call == std::string("change to its directory")) continue;  // entering needs only the password
    EXPECT_EQ(run("C:\\LOCKED\\X.TXT"), kErrAccessDenied) << call;
  }
  EXPECT_EQ(Dos_ChDir("C:\\LOCKED\\SUB"), kErrAccessDenied);
  // A password does not open what the rights deny.
  EXPECT_EQ(OpenRead("C:\\LOCKED;ANY\\X.TXT"), kErrAccessDenied);
  // Unprotected directories stay open.
  for (const auto& [call, run] : kCalls) EXPECT_EQ(run("C:\\OPEN\\FREE.TXT"), kErrNone) << call;
}

TEST_F(ProtectedPaths, TheWorkDirectoryKeepsThePasswordItWasEnteredWith) {
  EXPECT_EQ(Dos_ChDir("C:\\PRIVATE"), kErrInvalidPassword);
  ASSERT_EQ(Dos_ChDir("C:\\PRIVATE;SESAME"), kErrNone);
  std::string cur;
  ASSERT_EQ(Dos_GetCurrentDir('C', cur), kErrNone);
  EXPECT_EQ(cur, "PRIVATE");  // never shown with the password
  for (const char* p : {"PLAN.TXT", "C:\\PRIVATE\\PLAN.TXT", "SUB\\DEEP.TXT", "C:PLAN.TXT"})
    for (const auto& [call, run] : kCalls) {
      EXPECT_EQ(run(p), kErrNone) << call << ": " << p;
      ASSERT_EQ(Dos_ChDir("C:\\PRIVATE;SESAME"), kErrNone);
    }
  // Down into a subdirectory: still kept; back up past it: gone.
  ASSERT_EQ(Dos_ChDir("SUB"), kErrNone);
  EXPECT_EQ(OpenRead("..\\PLAN.TXT"), kErrNone);
  EXPECT_EQ(OpenRead("DEEP.TXT"), kErrNone);
  ASSERT_EQ(Dos_ChDir("C:\\OPEN"), kErrNone);
  EXPECT_EQ(OpenRead("C:\\PRIVATE\\PLAN.TXT"), kErrInvalidPassword);
  EXPECT_EQ(Dos_ChDir("C:\\PRIVATE\\SUB"), kErrInvalidPassword);
  // Another directory of the same password is not opened by it.
  ASSERT_EQ(Dos_ChDir("C:\\PRIVATE;SESAME"), kErrNone);
  EXPECT_EQ(OpenRead("C:\\PRIVAT~1\\NOTE.TXT"), kErrInvalidPassword);
}

TEST_F(ProtectedPaths, ThePasswordsInAPathAreEachComponentsOwn) {
  // Before, a path was split at its first ";": the directory's password was
  // taken for the whole rest and the file's own was lost.
  EXPECT_EQ(OpenRead("C:\\PRIVATE;SESAME\\SUB\\KEY.TXT;TOKEN"), kErrNone);
  EXPECT_EQ(OpenRead("C:\\PRIVATE;TOKEN\\SUB\\KEY.TXT;SESAME"), kErrInvalidPassword);
  std::string full;
  ASSERT_EQ(Dos_ExpandPath("C:\\PRIVATE;SESAME\\SUB\\..\\PLAN.TXT;X", full), kErrNone);
  EXPECT_EQ(full, "C:\\PRIVATE\\PLAN.TXT");
}

}  // namespace
