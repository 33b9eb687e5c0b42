// The machine's own files: owner-only or group modes, nothing for the world,
// no text of a taken message left behind.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/Bytes.h"
#include "machine/dos/Dos.h"
#include "machine/Machine.h"
#include "machine/system/Queue.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"
#include "machine/system/SysdatLayout.h"
#include "machine/TestMachine.h"

using namespace machine;
namespace fs = std::filesystem;

namespace {

// The process's own effective group is one it may give files to without being root. The result is
// empty if the gid has no name on this host.
std::string OwnGroupName() {
  struct group* g = ::getgrgid(::getegid());
  return g ? g->gr_name : "";
}

// Does what makes machine files: a console claim, a directory change (the
// console state), a queue with a message, a search (the security area).
void UseTheMachine() {
  std::uint8_t vc = 0;
  ASSERT_EQ(ClaimConsole(0, -1, vc), 0);
  ASSERT_EQ(Dos_MkDir("C:\\WORK"), 0);
  ASSERT_EQ(Dos_ChDir("C:\\WORK"), 0);
  std::array<std::uint8_t, 28> qd{};
  PutText(qd, TQdOfs::Name, "MMAIL01 ", 8);
  PutWord(qd, TQdOfs::MsgLen, 40);
  PutWord(qd, TQdOfs::MsgCount, 4);
  ASSERT_EQ(Q_Make(qd), 0);
  TSearchRec rec;
  // The search is made only for its effect on the machine's files, so its result is not checked.
  Dos_FindFirst("C:\\*.*", 0x16, rec);
  Dos_SetVerify(true);
  ReleaseConsole(vc);
}

// Both modes are compared over all of 07777, so set-id and sticky bits count as well as the
// permissions.
struct TModeCase {
  const char* what;
  bool group;
  unsigned fileMode, dirMode;
};

// googletest finds this by name and prints the case's label instead of its raw bytes.
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.what; }

class MachineFileModes : public ::testing::TestWithParam<TModeCase> {};

TEST_P(MachineFileModes, EveryMachineFileHasTheMachinesMode) {
  const TModeCase& c = GetParam();
  ::umask(0);  // the modes must not depend on the caller's umask
  // Created while the umask is 0, so a mode that is too wide shows up instead of being masked off.
  TTestMachine m;
  m.cfg.security = true;
  if (c.group) m.cfg.group = OwnGroupName();
  ASSERT_TRUE(m.Apply()) << m.LastError();
  UseTheMachine();
  ::umask(022);
  std::vector<std::string> paths = {m.Dir(), m.Dir() + "/machine.toml"};
  // The iterator yields what lies below a directory but not the directory itself, hence the two
  // added after the loop.
  for (const char* sub : {"/state", "/queues"})
    for (const auto& e : fs::recursive_directory_iterator(m.Dir() + sub)) paths.push_back(e.path().string());
  paths.push_back(m.Dir() + "/state");
  paths.push_back(m.Dir() + "/queues");
  // Four of the paths are fixed, so this demands at least five entries below state and queues;
  // otherwise the loop could pass with little to check.
  ASSERT_GT(paths.size(), 8u);
  for (const auto& p : paths) {
    struct stat st {};
    // lstat judges a symbolic link itself, not the file it points to.
    ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
    unsigned mode = st.st_mode & 07777;
    EXPECT_EQ(mode, S_ISDIR(st.st_mode) ? c.dirMode : c.fileMode) << c.what << ": " << p;
    EXPECT_EQ(mode & 07, 0u) << p << " is open to the world";
    // The mode says nothing about which group it admits, so the owning group is checked too.
    if (c.group) {
      EXPECT_EQ(st.st_gid, ::getegid()) << p;
    }
  }
}

// The leading 2 in 02770 is the set-group-ID bit: files created in such a directory take over its
// group, whichever group the creating process has.
INSTANTIATE_TEST_SUITE_P(Modes, MachineFileModes,
                         ::testing::Values(TModeCase{"owner-only", false, 0600, 0700},
                                           TModeCase{"group", true, 0660, 02770}));

TEST(MachineFiles, AnUnknownGroupIsAConfigurationError) {
  TConfig c;
  TConfigError err;
  EXPECT_FALSE(ParseConfig("group = \"zk14-no-such-group\"\n", "machine.toml", c, err));
  EXPECT_EQ(err.key, "group");
  EXPECT_EQ(err.line, 1u);
}

// No group is configured, so Apply must bring both loosened directories back to the owner-only
// 0700.
TEST(MachineFiles, AnOlderLooseMachineIsTightenedOnOpen) {
  TTestMachine m;
  ::chmod(m.Dir().c_str(), 0755);
  ::chmod((m.Dir() + "/state").c_str(), 0777);
  ASSERT_TRUE(m.Apply());
  struct stat st {};
  ASSERT_EQ(::stat((m.Dir() + "/state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(m.Dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Reads the raw bytes; a file that cannot be opened gives an empty string, which the caller must
// check before searching it.
std::string FileText(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes two messages, takes the first and then searches the queue's file on disk for the text of
// each.
TEST(MachineFiles, ATakenMessageLeavesNoTextInTheQueueFile) {
  TTestMachine m;
  std::array<std::uint8_t, 28> qd{};
  PutText(qd, TQdOfs::Name, "MMAIL02 ", 8);
  PutWord(qd, TQdOfs::MsgLen, 32);
  PutWord(qd, TQdOfs::MsgCount, 3);
  ASSERT_EQ(Q_Make(qd), 0);
  std::array<std::uint8_t, 16> qpb{};
  PutText(qpb, TQpbOfs::Name, "MMAIL02 ", 8);
  ASSERT_EQ(Q_Open(qpb), 0);
  std::array<std::uint8_t, 32> msg{};
  const std::string kept = "KEEP-ME-WAITING", taken = "TAKEN-SECRET-TEXT";
  std::copy(taken.begin(), taken.end(), msg.begin());
  ASSERT_EQ(Q_CWrite(qpb, msg), 0);
  // The second text is shorter, 15 bytes against 17; without clearing, the last two bytes of the
  // first would travel along in the second message.
  msg.fill(0);
  std::copy(kept.begin(), kept.end(), msg.begin());
  ASSERT_EQ(Q_CWrite(qpb, msg), 0);
  std::array<std::uint8_t, 32> got{};
  ASSERT_EQ(Q_CRead(qpb, got), 0);
  EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<long>(taken.size())), taken);
  std::string file;
  for (const auto& e : fs::directory_iterator(m.Dir() + "/queues"))
    if (e.path().extension() == ".q") file = FileText(e.path().string());
  ASSERT_FALSE(file.empty());
  // Only the start of the text is searched for, so a remnant whose tail was overwritten is found
  // as well.
  EXPECT_EQ(file.find("TAKEN-SECRET"), std::string::npos);
  // This also shows that messages lie in the file as plain text, without which the search above
  // would prove nothing.
  EXPECT_NE(file.find(kept), std::string::npos);  // the waiting one is still there
  // Wiping the taken message must not disturb the next one, which still reads back whole.
  ASSERT_EQ(Q_CRead(qpb, got), 0);
  EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<long>(kept.size())), kept);
}

}  // namespace
