// Two host users on one host: what the first one's machine writes (its
// state, a queue with a message, the auxiliary batch in a shared TEMP) the
// second can neither read nor replace, and a file the second plants where
// the first's batch goes is never written through. Needs root to switch
// to the two uids; skipped otherwise.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machine/Machine.h"
#include "machine/dos/Dos.h"
#include "machine/system/Queue.h"
#include "machine/system/SysdatLayout.h"

using namespace machine;

namespace {

constexpr uid_t kFirst = 64711, kSecond = 64712;  // no user of the host needs to exist for them

// Runs body as uid (and gid) in a child; its exit code.
int As(uid_t uid, const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(90);
    ::_exit(body());
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 99;
}

std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
    ::closedir(d);
  }
  return out;
}

TEST(Privacy, AnotherUserReadsNoQueueStateOrBatchAndReplacesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to two host users needs root";
  char tmpl[] = "/tmp/mdos-privacy-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string top = tmpl, m = top + "/m", c = top + "/c";
  ::chmod(top.c_str(), 0755);
  // The first user's machine, made open to all as a careless set-up would;
  // its drive C: lies outside it, with a TEMP that everybody may write, as a
  // shared /tmp.
  ASSERT_EQ(::mkdir(m.c_str(), 0755), 0);
  ::chmod(m.c_str(), 0755);
  ASSERT_EQ(::mkdir(c.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((c + "/temp").c_str(), 01777), 0);
  ::chmod((c + "/temp").c_str(), 01777);
  std::ofstream(m + "/machine.toml") << "[[drive]]\nletter = \"C\"\npath = \"" << c << "\"\n[[station]]\nconsoles = 2\n";
  ASSERT_EQ(::chown(m.c_str(), kFirst, kFirst), 0);
  ASSERT_EQ(::chown((m + "/machine.toml").c_str(), kFirst, kFirst), 0);
  // The second user plants a link where the first one's second batch goes.
  const std::string bait = top + "/bait.txt";
  std::ofstream(bait) << "untouched";
  ::chmod(bait.c_str(), 0666);
  ASSERT_EQ(As(kSecond, [&] { return ::symlink(bait.c_str(), (c + "/temp/aux1.bat").c_str()) == 0 ? 0 : 1; }), 0);

  ASSERT_EQ(As(kFirst,
               [&] {
                 TConfigError err;
                 if (!OpenMachine(m, err)) return 1;
                 std::array<std::uint8_t, 28> qd{};
                 std::memcpy(qd.data() + TQdOfs::Name, "PRIVQ   ", 8);
                 qd[TQdOfs::MsgLen] = 80;
                 qd[TQdOfs::MsgCount] = 2;
                 if (Q_Make(qd) != 0) return 2;
                 std::array<std::uint8_t, 16> qpb{};
                 std::memcpy(qpb.data() + TQpbOfs::Name, "PRIVQ   ", 8);
                 std::array<std::uint8_t, 80> msg{};
                 std::memcpy(msg.data(), "\x06SECRET", 7);
                 if (Q_Open(qpb) != 0 || Q_CWrite(qpb, msg) != 0) return 3;
                 for (const char* name : {"C:\\TEMP\\AUX0.BAT", "C:\\TEMP\\AUX1.BAT"}) {
                   std::uint16_t h = 0;
                   if (Dos_CreatePrivate(name, h) != 0) continue;  // refused rather than written through
                   const std::string text = "CALL C:\\SECRET.BAT;PASSWORD\r\n";
                   std::size_t n = 0;
                   Dos_Write(h, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), n);
                   Dos_Close(h);
                 }
                 return 0;
               }),
            0);

  // The first user's files exist: the state, the queue and the batch.
  std::vector<std::string> own = FilesBelow(m + "/state");
  for (const std::string& q : FilesBelow(m + "/queues")) own.push_back(q);
  ASSERT_FALSE(own.empty());
  const std::string batch = c + "/temp/aux0.bat";
  struct stat st {};
  ASSERT_EQ(::lstat(batch.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kFirst);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  own.push_back(batch);

  for (const std::string& f : own) {
    EXPECT_EQ(As(kSecond, [&] { return ::open(f.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0) << "readable: " << f;
    EXPECT_EQ(As(kSecond, [&] { return ::open(f.c_str(), O_WRONLY) < 0 ? 0 : 1; }), 0) << "writable: " << f;
  }
  // In the shared TEMP the batch can be neither removed nor renamed over.
  EXPECT_EQ(As(kSecond,
               [&] {
                 std::ofstream(c + "/temp/mine.bat") << "ECHO HIJACKED\r\n";
                 bool replaced = ::rename((c + "/temp/mine.bat").c_str(), batch.c_str()) == 0;
                 bool removed = ::unlink(batch.c_str()) == 0;
                 return replaced || removed ? 1 : 0;
               }),
            0);
  // The planted link was not written through.
  std::ifstream in(bait);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "untouched");
  std::string rm = "rm -rf '" + top + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

}  // namespace
