// DOS services of the machine over real host directories.
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/dos/DosNames.h"
#include "machine/system/SysCalls.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// Runs a whole search and collects the names in a set, because the order in which the host lists
// its entries must not matter. An empty set doesn't tell why nothing was found, so callers who
// care pass firstRc and get the result of the first call. An error from a later call just ends the
// loop.
std::set<std::string> Find(const std::string& pattern, std::uint8_t mask, std::uint16_t* firstRc = nullptr) {
  std::set<std::string> names;
  TSearchRec rec;
  std::uint16_t rc = Dos_FindFirst(pattern, mask, rec);
  if (firstRc) *firstRc = rc;
  for (; rc == kErrNone; rc = Dos_FindNext(rec)) names.insert(rec.Name());
  return names;
}

// Reads through the DOS calls, not the host's, so path lookup is tested along with the content. A
// failed open gives a marker text, which keeps it apart from an empty file.
std::string ReadAll(const std::string& path) {
  std::uint16_t h = 0;
  if (Dos_Open(path, kOpenRead, h) != kErrNone) return "<open failed>";
  std::string s;
  // Kept small so that longer files need several reads: the ten bytes of LOG.TXT below can't
  // arrive in one.
  std::uint8_t buf[7];
  std::size_t got = 0;
  while (Dos_Read(h, buf, got) == kErrNone && got > 0) s.append(reinterpret_cast<char*>(buf), got);
  Dos_Close(h);
  return s;
}

// gtest builds a new fixture for each test, so a test may delete, rename or reconfigure without
// harming the next. The tree holds one entry for each special case: long name, executable, dot
// file, read-only file, pipe and nested directories.
class DosServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.WriteFile('C', "readme.txt", "hello"));
    ASSERT_TRUE(m.WriteFile('C', "Long File Name.text", "long one"));
    ASSERT_TRUE(m.WriteFile('C', "tool", "#!/bin/sh\n"));
    ::chmod((m.Drive('C') + "/tool").c_str(), 0755);
    ASSERT_TRUE(m.WriteFile('C', ".hidden", "h"));
    ASSERT_TRUE(m.WriteFile('C', "ro.txt", "read only"));
    ::chmod((m.Drive('C') + "/ro.txt").c_str(), 0444);
    ASSERT_TRUE(m.WriteFile('C', "sub/inner.bat", "@echo off\r\n"));
    ASSERT_TRUE(m.WriteFile('C', "sub/deeper/x.c", ""));
    ::mkfifo((m.Drive('C') + "/pipe").c_str(), 0644);
  }
  TTestMachine m{true};
};

// The mask adds kinds of entries to the search and doesn't filter by them: plain files are found
// with each mask here. The dot file counts as hidden and the pipe as a system entry, so 0x16,
// which is 0x10 + 0x02 + 0x04, brings in all three extras.
TEST_F(DosServices, AttributeMasksSelectEntries) {
  // "Long File Name.text" loses its blanks, is cut to six letters plus ~1, and keeps three letters
  // of its extension. The executable "tool" has none on the host and is shown with .EXE.
  const std::set<std::string> normal = {"README.TXT", "LONGFI~1.TEX", "TOOL.EXE", "RO.TXT"};
  struct {
    std::uint8_t mask;
    std::set<std::string> extra;
  } cases[] = {
      {0x00, {}},
      {0x01, {}},  // read-only and archive in the mask select nothing more
      {0x20, {}},
      {0x10, {"SUB"}},
      {0x02, {"HIDDEN~1"}},
      {0x04, {"PIPE"}},
      {0x16, {"SUB", "HIDDEN~1", "PIPE"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> want = normal;
    want.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(Find("C:\\*.*", c.mask), want) << "mask " << int(c.mask);
  }
}

TEST_F(DosServices, SearchRecordCarriesAttributesSizesAndTimes) {
  struct stat st {};
  // The expected time comes from the host file itself, so the test doesn't depend on the clock.
  ASSERT_EQ(::stat((m.Drive('C') + "/readme.txt").c_str(), &st), 0);
  TSearchRec rec;
  ASSERT_EQ(Dos_FindFirst("C:\\README.TXT", 0, rec), kErrNone);
  EXPECT_EQ(rec.Name(), "README.TXT");
  EXPECT_EQ(rec.Size(), 5u);
  EXPECT_EQ(rec.Attr(), kAttrArchive);
  EXPECT_EQ(rec.DateTime(), PackDosDateTime(st.st_mtime));
  ASSERT_EQ(Dos_FindFirst("C:\\RO.TXT", 0, rec), kErrNone);
  // The read-only bit stems from the host mode 0444 set in SetUp. It is reported although the
  // search mask was 0.
  EXPECT_EQ(rec.Attr(), kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(Dos_FindFirst("C:\\SUB", kAttrDirectory, rec), kErrNone);
  EXPECT_EQ(rec.Attr(), kAttrDirectory);
  EXPECT_EQ(rec.Size(), 0u);
  // A pattern without wildcards fits one entry, so the search is over right after the first.
  EXPECT_EQ(Dos_FindNext(rec), kErrNoMoreFiles);
  EXPECT_EQ(Dos_FindNext(rec), kErrNoMoreFiles);  // stays at the end
}

TEST_F(DosServices, SubdirectoriesStartWithDotEntriesRootsDoNot) {
  TSearchRec rec;
  // The order counts here, which Find would hide: "." and ".." have to come before the host's own
  // entries.
  ASSERT_EQ(Dos_FindFirst("C:\\SUB\\*.*", kAttrDirectory, rec), kErrNone);
  EXPECT_EQ(rec.Name(), ".");
  ASSERT_EQ(Dos_FindNext(rec), kErrNone);
  EXPECT_EQ(rec.Name(), "..");
  EXPECT_EQ(rec.Attr() & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(Find("C:\\SUB\\*.*", kAttrDirectory), (std::set<std::string>{".", "..", "INNER.BAT", "DEEPER"}));
  EXPECT_EQ(Find("C:\\*.*", kAttrDirectory).count(".."), 0u);
  EXPECT_EQ(Find("C:\\SUB\\*.*", 0), (std::set<std::string>{"INNER.BAT"}));  // dot entries are directories
}

TEST_F(DosServices, NamesResolveBackCaseInsensitively) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\README.TXT", "hello"},       {"c:\\readme.txt", "hello"},
      {"C:\\LONGFI~1.TEX", "long one"},  {"C:\\TOOL.EXE", "#!/bin/sh\n"},
      {"C:\\SUB\\..\\README.TXT", "hello"}, {"c:/sub/inner.bat", "@echo off\r\n"},
  };
  for (auto [path, content] : cases) EXPECT_EQ(ReadAll(path), content) << path;
  std::string host;
  // The short alias has to lead back to the real host name, with its blanks and mixed case.
  ASSERT_EQ(Dos_HostPath("C:\\LONGFI~1.TEX", host), kErrNone);
  EXPECT_EQ(host, m.Drive('C') + "/Long File Name.text");
  std::string dos;
  // The opposite direction: a host path below the drive's directory becomes a DOS path with its
  // drive letter.
  ASSERT_TRUE(Dos_DosPathOfHost(m.Drive('C') + "/sub/deeper", dos));
  EXPECT_EQ(dos, "C:\\SUB\\DEEPER");
}

TEST_F(DosServices, NewFilesAreLowerCaseOnTheHost) {
  std::uint16_t h = 0;
  ASSERT_EQ(Dos_Create("C:\\SUB\\NEWFILE.TXT", 0, h), kErrNone);
  const std::string text = "abc";
  std::size_t w = 0;
  ASSERT_EQ(Dos_Write(h, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), w), kErrNone);
  EXPECT_EQ(w, 3u);
  ASSERT_EQ(Dos_Close(h), kErrNone);
  struct stat st {};
  EXPECT_EQ(::stat((m.Drive('C') + "/sub/newfile.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_EQ(Find("C:\\SUB\\NEW*.*", 0), (std::set<std::string>{"NEWFILE.TXT"}));
  // Names are cut to 8.3 as DOS does; characters no name may hold are refused.
  ASSERT_EQ(Dos_Create("C:\\LONGFILENAME.TEXT", 0, h), kErrNone);
  Dos_Close(h);
  // Eight letters and three of the extension remain, without a ~1. The numbered alias is for long
  // names that already exist on the host, not for names a program creates.
  EXPECT_EQ(::stat((m.Drive('C') + "/longfile.tex").c_str(), &st), 0);
  EXPECT_EQ(Dos_Create("C:\\A+B.TXT", 0, h), kErrPathNotFound);
  EXPECT_EQ(Dos_Create("C:\\*.TXT", 0, h), kErrPathNotFound);
  EXPECT_EQ(Dos_MkDir("C:\\BAD DIR"), kErrPathNotFound);
  ASSERT_EQ(Dos_MkDir("C:\\NEWDIR"), kErrNone);
  EXPECT_EQ(::stat((m.Drive('C') + "/newdir").c_str(), &st), 0);
}

// The calls share one tree, and those on C: are meant to fail without changing it. README.TXT, for
// one, is needed again after the failed CreateNew and the failed renames.
TEST_F(DosServices, ErrorCodes) {
  std::uint16_t h = 0;
  std::uint8_t attr = 0;
  EXPECT_EQ(Dos_Open("C:\\MISSING.TXT", kOpenRead, h), kErrFileNotFound);
  // A missing directory on the way gives another code than a missing file in a directory that
  // exists.
  EXPECT_EQ(Dos_Open("C:\\NODIR\\X.TXT", kOpenRead, h), kErrPathNotFound);
  EXPECT_EQ(Dos_Open("C:\\README.TXT\\X", kOpenRead, h), kErrPathNotFound);  // a file is no directory
  EXPECT_EQ(Dos_Open("C:\\SUB", kOpenRead, h), kErrAccessDenied);
  EXPECT_EQ(Dos_Open("C:\\RO.TXT", kOpenWrite, h), kErrAccessDenied);
  // DOS access modes are 0 to 2, so 3 is refused even though the file exists.
  EXPECT_EQ(Dos_Open("C:\\README.TXT", 3, h), kErrInvalidAccess);
  EXPECT_EQ(Dos_Open("Q:\\X", kOpenRead, h), kErrInvalidDrive);
  EXPECT_EQ(Dos_Create("C:\\NODIR\\X.TXT", 0, h), kErrPathNotFound);
  EXPECT_EQ(Dos_Create("C:\\RO.TXT", 0, h), kErrAccessDenied);
  EXPECT_EQ(Dos_CreateNew("C:\\README.TXT", 0, h), kErrFileExists);
  EXPECT_EQ(Dos_Delete("C:\\RO.TXT"), kErrAccessDenied);
  EXPECT_EQ(Dos_Delete("C:\\MISSING"), kErrFileNotFound);
  EXPECT_EQ(Dos_Delete("C:\\SUB"), kErrAccessDenied);
  EXPECT_EQ(Dos_RmDir("C:\\SUB"), kErrAccessDenied);  // not empty
  EXPECT_EQ(Dos_RmDir("C:\\NOPE"), kErrPathNotFound);
  // An existing directory gives access denied, unlike CreateNew above, which has a code of its own
  // for an existing name.
  EXPECT_EQ(Dos_MkDir("C:\\SUB"), kErrAccessDenied);
  EXPECT_EQ(Dos_MkDir("C:\\NODIR\\NEW"), kErrPathNotFound);
  EXPECT_EQ(Dos_ChDir("C:\\NOPE"), kErrPathNotFound);
  EXPECT_EQ(Dos_ChDir("C:\\README.TXT"), kErrPathNotFound);
  // The drive letters alone rule this out, as a rename can't move data between drives.
  EXPECT_EQ(Dos_Rename("C:\\README.TXT", "D:\\README.TXT"), kErrNotSameDevice);
  EXPECT_EQ(Dos_Rename("C:\\README.TXT", "C:\\RO.TXT"), kErrAccessDenied);
  EXPECT_EQ(Dos_GetAttr("C:\\MISSING", attr), kErrFileNotFound);
  std::size_t n = 0;
  std::uint8_t b[4];
  EXPECT_EQ(Dos_Read(999, b, n), kErrInvalidHandle);
  EXPECT_EQ(Dos_Close(4), kErrInvalidHandle);
  std::uint16_t rc = 0;
  // A wildcard pattern without a match reports no more files, while a plain name, as in the next
  // search, reports file not found.
  Find("C:\\*.XYZ", 0, &rc);
  EXPECT_EQ(rc, kErrNoMoreFiles);
  Find("C:\\NOSUCH.TXT", 0, &rc);
  EXPECT_EQ(rc, kErrFileNotFound);
  Find("C:\\NODIR\\*.*", 0, &rc);
  EXPECT_EQ(rc, kErrPathNotFound);
  Find("Q:\\*.*", 0, &rc);
  EXPECT_EQ(rc, kErrInvalidDrive);
  EXPECT_EQ(Dos_SetCurrentDrive('Q'), kErrInvalidDrive);
}

// One chain of steps on LOG.TXT, each building on the content the last one left. That is why most
// calls are asserted: going on after a failure would only produce misleading errors.
TEST_F(DosServices, ReadWriteAppendSeekAndTruncate) {
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  std::uint16_t h = 0;
  std::size_t w = 0;
  std::uint64_t pos = 0;
  ASSERT_EQ(Dos_Append("C:\\LOG.TXT", h), kErrNone);  // created when missing
  ASSERT_EQ(Dos_Write(h, bytes("one\r\n"), w), kErrNone);
  ASSERT_EQ(Dos_Commit(h), kErrNone);
  ASSERT_EQ(Dos_Close(h), kErrNone);
  ASSERT_EQ(Dos_Append("C:\\LOG.TXT", h), kErrNone);
  ASSERT_EQ(Dos_Write(h, bytes("two\r\n"), w), kErrNone);
  ASSERT_EQ(Dos_Close(h), kErrNone);
  // All ten bytes are there, so the second append started at the end and not at offset 0.
  EXPECT_EQ(ReadAll("C:\\LOG.TXT"), "one\r\ntwo\r\n");
  ASSERT_EQ(Dos_Open("C:\\LOG.TXT", kOpenReadWrite, h), kErrNone);
  // Offset 3 is just behind "one" and before its line end.
  ASSERT_EQ(Dos_Seek(h, 3, kSeekSet, pos), kErrNone);
  ASSERT_EQ(Dos_Write(h, {}, w), kErrNone);  // a write of nothing cuts the file here
  // Seeking to the end returns the file length in pos, which shows that the cut took effect.
  ASSERT_EQ(Dos_Seek(h, 0, kSeekEnd, pos), kErrNone);
  EXPECT_EQ(pos, 3u);
  ASSERT_EQ(Dos_Close(h), kErrNone);
  EXPECT_EQ(Dos_Close(h), kErrInvalidHandle);  // closed handles are gone
  EXPECT_EQ(ReadAll("C:\\LOG.TXT"), "one");
  ASSERT_EQ(Dos_Create("C:\\LOG.TXT", 0, h), kErrNone);  // create truncates
  ASSERT_EQ(Dos_Close(h), kErrNone);
  EXPECT_EQ(ReadAll("C:\\LOG.TXT"), "");
  // Source and target differ in directory but not in drive, so the rename moves the file.
  ASSERT_EQ(Dos_Rename("C:\\LOG.TXT", "C:\\SUB\\MOVED.TXT"), kErrNone);
  EXPECT_EQ(Find("C:\\SUB\\MOVED.TXT", 0).size(), 1u);
  ASSERT_EQ(Dos_Delete("C:\\SUB\\MOVED.TXT"), kErrNone);
  EXPECT_TRUE(Find("C:\\SUB\\MOVED.TXT", 0).empty());
}

TEST_F(DosServices, CurrentDirectoryAndRelativeNames) {
  ASSERT_EQ(Dos_SetCurrentDrive('C'), kErrNone);
  ASSERT_EQ(Dos_ChDir("\\SUB\\DEEPER"), kErrNone);
  std::string dir, full;
  // Drive 0 stands for the current drive. The result has neither drive letter nor leading
  // backslash, so a root directory comes back as an empty string.
  ASSERT_EQ(Dos_GetCurrentDir(0, dir), kErrNone);
  EXPECT_EQ(dir, "SUB\\DEEPER");
  ASSERT_EQ(Dos_ChDir(".."), kErrNone);
  EXPECT_EQ(ReadAll("INNER.BAT"), "@echo off\r\n");
  // The current directory is C:\SUB by now, so ".." leads to the root. The part from the semicolon
  // on doesn't appear in the result.
  ASSERT_EQ(Dos_ExpandPath("..\\README.TXT;pw", full), kErrNone);
  EXPECT_EQ(full, "C:\\README.TXT");
  ASSERT_EQ(Dos_SetCurrentDrive('D'), kErrNone);
  EXPECT_EQ(Dos_GetCurrentDrive(), 'D');
  ASSERT_EQ(Dos_GetCurrentDir('C', dir), kErrNone);  // C: keeps its own directory
  EXPECT_EQ(dir, "SUB");
  ASSERT_EQ(Dos_GetCurrentDir(0, dir), kErrNone);
  EXPECT_EQ(dir, "");
  // Without a backslash after the colon, the name starts from C:'s own directory, SUB, although D:
  // is current.
  EXPECT_EQ(ReadAll("C:INNER.BAT"), "@echo off\r\n");
  // SUB is not empty either, which alone would give access denied as in ErrorCodes. The current
  // directory is the reason that gets reported, even while another drive is selected.
  EXPECT_EQ(Dos_RmDir("C:\\SUB"), kErrCurrentDirectory);
}

TEST_F(DosServices, DrivesAndSystemQueries) {
  m.cfg.drives.push_back({'A', "a", TDriveKind::Removable, "", ""});
  m.cfg.drives.push_back({'N', "", TDriveKind::Fixed, "C:\\SUB", ""});
  m.cfg.drives.push_back({'S', "d", TDriveKind::Network, "", ""});
  m.cfg.lastDrive = 'E';
  m.cfg.machineName = "FRONTDESK";
  m.cfg.machineNumber = 7;
  m.cfg.dosVersionMinor = 0x63;
  ASSERT_TRUE(m.Apply()) << m.LastError();
  // Drives are numbered from 1 for A:, so 3 is C:, 14 is N: and 19 is S:. In al, 0 means removable
  // and 1 fixed. The network drive refuses the question as an invalid function, and B: and Z:
  // don't exist.
  struct {
    std::uint8_t drive;
    std::uint16_t rc;
    std::uint8_t al;
  } kinds[] = {{1, kErrNone, 0}, {3, kErrNone, 1}, {14, kErrNone, 1}, {19, kErrInvalidFunction, 0},
               {2, kErrInvalidDrive, 0}, {26, kErrInvalidDrive, 0}};
  for (auto k : kinds) {
    // 9 is neither answer, so a call that leaves al untouched fails the check.
    std::uint8_t al = 9;
    EXPECT_EQ(Dos_IoctlRemovable(k.drive, al), k.rc) << int(k.drive);
    if (k.rc == kErrNone) {
      EXPECT_EQ(al, k.al) << int(k.drive);
    }
  }
  std::uint16_t dx = 0;
  ASSERT_EQ(Dos_IoctlRemote(19, dx), kErrNone);
  EXPECT_TRUE(dx & 0x1000);
  ASSERT_EQ(Dos_IoctlRemote(3, dx), kErrNone);
  EXPECT_FALSE(dx & 0x1000);
  // LASTDRIVE=E alone would give 5, but a configured drive with a higher letter raises the result.
  EXPECT_EQ(Dos_LastDrive(), 19);  // S: lies beyond LASTDRIVE=E
  std::array<std::uint8_t, 16> name{};
  std::uint8_t number = 0;
  ASSERT_TRUE(Dos_MachineName(name, number));
  EXPECT_EQ(number, 7);
  // Nine letters and six blanks fill 15 bytes. The 16th must be zero, as the string is built up to
  // it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name.data())), "FRONTDESK      ");
  EXPECT_EQ(Dos_OsVersion(), 0x1463);
  Dos_SetVerify(true);
  EXPECT_TRUE(Dos_GetVerify());
  Dos_SetVerify(false);
  EXPECT_FALSE(Dos_GetVerify());
  TDiskFree df;
  ASSERT_EQ(Dos_DiskFree(3, df), kErrNone);
  EXPECT_EQ(df.bytesPerSector, 512);
  // Free space on the host may change at any moment, so only the relation between the counts is
  // checked.
  EXPECT_LE(df.freeClusters, df.totalClusters);
  EXPECT_EQ(Dos_DiskFree(2, df), kErrInvalidDrive);
  // The failure also shows in the structure, as sectors per cluster of 0xFFFF.
  EXPECT_EQ(df.sectorsPerCluster, 0xFFFF);
  // The mapped drive N: shows C:\SUB.
  EXPECT_EQ(ReadAll("N:\\INNER.BAT"), "@echo off\r\n");
  std::array<std::uint8_t, 79> out{};
  ASSERT_EQ(S_ServiceTruePath("N:\\", out), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), "C:\\SUB");
  ASSERT_EQ(S_ServiceTruePath("N:\\DEEPER", out), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), "C:\\SUB\\DEEPER");
  ASSERT_EQ(Dos_IoctlRemote(14, dx), kErrNone);
  // The mapped drive is marked by this bit, whereas S: above was marked by 0x1000.
  EXPECT_TRUE(dx & 0x8000);
  // Drives log out on reset and in again on their next access.
  std::uint16_t before = Drv_LoginVec();
  // The vector has one bit per drive, with bit 0 for A: and bit 2, 0x0004, for C:. Drv_Reset takes
  // its drives in the same form.
  EXPECT_EQ(before & 1, 0);  // removable A: not yet read
  Drv_Reset(0x0004);
  EXPECT_EQ(Drv_LoginVec() & 0x0004, 0);
  // The names found don't matter; the search is here only to access C:.
  Find("C:\\*.*", 0);
  EXPECT_EQ(Drv_LoginVec() & 0x0004, 0x0004);
}

TEST_F(DosServices, SearchSeesChangesMadeByOthersAtOnce) {
  // The failed lookup comes first on purpose: if its outcome or a directory listing were kept, the
  // file made next would stay invisible.
  EXPECT_TRUE(Find("C:\\LATE.TXT", 0).empty());
  ASSERT_TRUE(m.WriteFile('C', "late.txt", "x"));  // created behind the machine's back
  EXPECT_EQ(Find("C:\\LATE.TXT", 0), (std::set<std::string>{"LATE.TXT"}));
  EXPECT_EQ(ReadAll("C:\\LATE.TXT"), "x");
}

}  // namespace
