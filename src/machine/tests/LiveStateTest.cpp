// Live data from the host: the state table, the drive of an open file, the
// memory granules, the published form of a console, and a real console
// whose program holds a file open and sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "machine/system/LiveState.h"
#include "machine/system/Registry.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

struct TStateCase {
  char host;
  const char* wchan;
  bool terminal;
  std::uint8_t want;
};

TEST(LiveState, HostStatesMapToTheSystemsStates) {
  const TStateCase cases[] = {
      {'R', "", false, kPsReady},
      {'R', "wait_woken", true, kPsReady},  // running beats any channel
      {'D', "io_schedule", false, kPsPolling},
      {'S', "hrtimer_nanosleep", true, kPsDelay},
      {'S', "do_nanosleep", false, kPsDelay},
      {'S', "wait_woken", true, kPsSuspended},
      {'S', "n_tty_read", true, kPsSuspended},
      {'S', "do_select", true, kPsSuspended},
      {'S', "wait_woken", false, kPsSleep},  // a socket, not the terminal
      {'S', "do_select", false, kPsSleep},
      {'S', "anon_pipe_read", false, kPsReadQueue},
      {'S', "pipe_read", true, kPsReadQueue},
      {'S', "pipe_write", false, kPsWriteQueue},
      {'S', "futex_wait_queue", false, kPsFlagWait},
      {'S', "locks_lock_inode_wait", false, kPsFlagWait},
      {'S', "do_wait", false, kPsSleep},
      {'S', "", false, kPsSleep},
      {'I', "", false, kPsSleep},
      {'T', "do_signal_stop", true, kPsSuspended},
      {'t', "ptrace_stop", false, kPsSuspended},
      {'Z', "", false, kPsTerminating},
      {'X', "", false, kPsTerminating},
  };
  for (const TStateCase& c : cases)
    EXPECT_EQ(DosStateOfHost(c.host, c.wchan, c.terminal), c.want)
        << c.host << " " << c.wchan << " terminal=" << c.terminal;
}

TEST(LiveState, AnOpenFileIsOnTheDriveWithTheLongestRootHoldingIt) {
  const std::vector<TDriveRoot> roots = {{'C', "/m/c"}, {'D', "/m/c/d"}, {'E', "/"}};
  const std::vector<TDriveRoot> noHostRoot = {{'C', "/m/c"}, {'D', "/m/c/d"}};
  struct TCase {
    const char* path;
    char all, noRoot;
  } cases[] = {
      {"/m/c/x.txt", 'C', 'C'},
      {"/m/c", 'C', 'C'},
      {"/m/c/d/f.txt", 'D', 'D'},
      {"/m/c/dd/f.txt", 'C', 'C'},  // a name that starts like a root is not inside it
      {"/m/cd/f.txt", 'E', 0},
      {"/etc/passwd", 'E', 0},
      {"pipe:[1234]", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriveOfHostPath(c.path, roots), c.all) << c.path;
    EXPECT_EQ(DriveOfHostPath(c.path, noHostRoot), c.noRoot) << c.path;
  }
}

TEST(LiveState, MemoryIsWholeGranulesUpToWhatThreeDigitsShow) {
  // Paragraphs of one descriptor; the status shows paragraphs / 64 KB.
  const std::pair<std::uint64_t, std::uint16_t> cases[] = {
      {0, 0}, {1, 1024}, {16, 1024}, {17, 2048}, {991, 63488}, {992, 63488}, {993, 63488}, {50000, 63488},
  };
  for (auto [kb, paragraphs] : cases) EXPECT_EQ(ResidentParagraphs(kb), paragraphs) << kb;
  EXPECT_LE(ResidentParagraphs(~0ull) / 64, 999);
}

TEST(LiveState, APublishedConsoleReadsBackAndDamageIsRefused) {
  TLiveConsole c;
  c.vc = 5;
  c.openDrives = 0x0009;
  c.processor = {.pid = 1234, .startTime = 777, .name = "mdos", .state = kPsSleep, .residentKB = 300, .foreground = true};
  c.owner = {.pid = 1240, .startTime = 790, .name = "my prog", .state = kPsDelay, .residentKB = 128, .foreground = false};
  const std::string text = FormatLiveConsole(c);
  TLiveConsole back;
  ASSERT_TRUE(ParseLiveConsole(text, back)) << text;
  EXPECT_EQ(back.vc, 5);
  EXPECT_EQ(back.openDrives, 0x0009);
  EXPECT_EQ(back.owner.pid, 1240);
  EXPECT_EQ(back.owner.startTime, 790u);
  EXPECT_EQ(back.owner.state, kPsDelay);
  EXPECT_EQ(back.owner.name, "my prog");
  EXPECT_EQ(back.owner.residentKB, 128u);
  EXPECT_FALSE(back.owner.foreground);
  EXPECT_EQ(back.processor.name, "mdos");
  EXPECT_TRUE(back.processor.foreground);

  const std::string bad[] = {
      "",
      text.substr(0, text.size() - 1),                       // cut short
      "console 5 9\n",                                       // no processes
      "console 5 99999999\n" + text.substr(text.find('\n') + 1),  // a mask beyond 16 drives
      "console x 9\n" + text.substr(text.find('\n') + 1),
      "consul 5 9\n" + text.substr(text.find('\n') + 1),
  };
  for (const std::string& b : bad) EXPECT_FALSE(ParseLiveConsole(b, back)) << b;
}

// The fd links of a process, for failure messages.
std::string FdsOf(pid_t pid) {
  std::string out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  for (int fd = 0; fd < 16; ++fd) {
    char target[512];
    ssize_t n = ::readlink((dir + "/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n > 0) out += std::to_string(fd) + "=" + std::string(target, static_cast<std::size_t>(n)) + " ";
  }
  return out;
}

// A console held by this test process, with a program that holds a file of
// C: open while it sleeps.
class LiveConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cfg.stations[0].printMap.lpt = {2, 255, 255};
    m.cfg.stations[0].printMap.com = {1, 255};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "held.txt", "open\r\n"));
    std::uint8_t vc = 0;
    ASSERT_EQ(ClaimConsole(0, 1, vc), 0);
    for (const TConsoleClaim& c : ConsoleClaims())
      if (c.pid == ::getpid()) claim = c;
    ASSERT_EQ(claim.pid, ::getpid());
  }
  void TearDown() override {
    StopChild();
    ReleaseConsole(1);
  }
  void StartSleeper() {
    const std::string held = m.Drive('C') + "/held.txt";
    child = ::fork();
    if (child == 0) {
      int fd = ::open(held.c_str(), O_RDONLY);  // kept across exec
      if (fd < 0) ::_exit(3);
      ::execlp("sleep", "sleep", "100", static_cast<char*>(nullptr));
      ::_exit(4);
    }
  }
  void StopChild() {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    int st = 0;
    ::waitpid(child, &st, 0);
    child = 0;
  }
  // Walks until the program sleeps in its timed wait (up to 20 s). The
  // walk that first sees it may have read the files while the child was
  // still opening its file before the exec: the walk after it is the one
  // returned.
  TLiveConsole WalkUntilDelay() {
    TLiveConsole c;
    for (int i = 0; i < 400; ++i) {
      c = WalkConsole(claim);
      if (c.owner.pid == child && c.owner.state == kPsDelay) return WalkConsole(claim);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return c;
  }

  TTestMachine m;
  TConsoleClaim claim;
  pid_t child = 0;
};

TEST_F(LiveConsole, AProgramsOpenFileAndDelayShowAndGoWithIt) {
  StartSleeper();
  TLiveConsole c = WalkUntilDelay();
  EXPECT_TRUE(c.complete);
  EXPECT_EQ(c.processor.pid, ::getpid());
  EXPECT_EQ(c.owner.pid, child);
  EXPECT_EQ(c.owner.name, "sleep");
  EXPECT_EQ(c.owner.state, kPsDelay);
  EXPECT_NE(c.openDrives & 0x0004, 0) << "C: holds the program's open file; its files: " << FdsOf(child)
                                      << " complete=" << c.complete;

  // The system data: the open-file vector and the console's owner with the
  // devices of its printer map.
  TSysdatImage img = S_ReadSysdat();
  EXPECT_NE(img.Word(TSysdatOfs::OpenFileDrives) & 0x0004, 0);
  const std::uint16_t ccb = img.Word(static_cast<std::uint16_t>(img.Word(TSysdatOfs::CcbTable) + 2 * 1));
  const std::uint16_t pd = img.Word(ccb + TCcbOfs::Owner);
  EXPECT_EQ(img.Text(pd + TPdOfs::Name, 8), "SLEEP   ");
  EXPECT_EQ(img.Byte(pd + TPdOfs::State), kPsDelay);
  EXPECT_EQ(img.Byte(pd + TPdOfs::ListDevice), 2);
  EXPECT_EQ(img.Byte(pd + TPdOfs::AuxDevice), 1);

  // What the command processor publishes is what a reader gets back.
  PublishConsoleState();
  TLiveConsole published;
  ASSERT_TRUE(ReadPublishedConsole(claim, published));
  EXPECT_EQ(published.owner.pid, child);
  EXPECT_EQ(published.owner.state, kPsDelay);
  EXPECT_EQ(published.openDrives & 0x0004, 0x0004);

  StopChild();
  c = WalkConsole(claim);
  EXPECT_EQ(c.openDrives & 0x0004, 0) << "the file went with the program";
  EXPECT_EQ(c.owner.pid, ::getpid());
  // The command processor publishes again when its program has ended.
  PublishConsoleState();
  const TSysdatImage& after = S_ReadSysdatLive(true);
  EXPECT_EQ(after.Word(TSysdatOfs::OpenFileDrives) & 0x0004, 0);

  // A publication of an earlier holder of the console is not taken.
  TConsoleClaim other = claim;
  other.startTime += 1;
  EXPECT_FALSE(ReadPublishedConsole(other, published));
  ReleaseConsole(1);
  EXPECT_FALSE(ReadPublishedConsole(claim, published)) << "released consoles withdraw their publication";
}

TEST_F(LiveConsole, APublicationIsSeenByTheNextReadWithoutARefresh) {
  EXPECT_EQ(S_ReadSysdatLive(true).Word(TSysdatOfs::OpenFileDrives) & 0x0004, 0);
  StartSleeper();
  WalkUntilDelay();
  PublishConsoleState();
  EXPECT_NE(S_ReadSysdatLive(false).Word(TSysdatOfs::OpenFileDrives) & 0x0004, 0);
}

TEST_F(LiveConsole, WhileAProgramRunsTheConsoleIsPublishedOnlyWhenAReaderAsks) {
  StartSleeper();
  WalkUntilDelay();
  TLiveConsole published;
  PublishConsoleStateWhenAsked();
  EXPECT_FALSE(ReadPublishedConsole(claim, published)) << "nobody asked: an idle console costs one stat";
  AskForConsoleStates();
  // At most once a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  PublishConsoleStateWhenAsked();
  ASSERT_TRUE(ReadPublishedConsole(claim, published));
  EXPECT_EQ(published.owner.pid, child);
}

}  // namespace
