// The mail transport through the machine's real queues: several copies of
// the program on different consoles and stations, each started in turn on
// the same machine.

#include <gtest/gtest.h>

#include <cstdlib>

#include "machine/system/Queue.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/Mail.h"
#include "mdos/SysCalls.h"

namespace mdos {
namespace {

class MailQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"DURARARI", "DODUDIZ", "USERNAME", "GROUPNAME"}) unsetenv(v);
    // Stations: 0 = main console (VC 0..3), 1 = VC 4, 2 = VC 5, 3 = VC 6..9.
    m.cfg.stations.assign(4, machine::TStationConfig{});
    m.cfg.stations[0].consoles = 4;
    m.cfg.stations[1].consoles = 1;
    m.cfg.stations[2].consoles = 1;
    m.cfg.stations[3].consoles = 4;
    ASSERT_TRUE(m.Apply()) << m.LastError();
    SetOsOutput([this](std::string_view s) { written += s; });
  }
  void TearDown() override {
    SetOsOutput({});
    unsetenv("DURARARI");
  }

  // Starts the OS layer as a program on console vc (in the foreground or not).
  void StartOn(std::uint8_t vc, bool foreground = true) {
    machine::TSysdatBuilder b;
    const std::uint8_t stations[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    std::uint16_t tmp[10] = {};
    for (std::uint8_t v = 0; v < 10; ++v) {
      machine::TPdSpec proc;
      proc.name = "Tmp" + std::to_string(v);
      proc.system = true;
      proc.vc = v;
      tmp[v] = b.AddPd(proc);
    }
    machine::TPdSpec me;
    me.name = "ZELK2";
    me.vc = vc;
    me.parent = tmp[vc];
    me.mode = foreground ? machine::TPdOfs::ModeForeground : 0;
    std::uint16_t own = b.AddPd(me);
    for (std::uint8_t v = 0; v < 10; ++v) b.AddConsole(stations[v], v == vc ? own : tmp[v]);
    b.SetRunningPd(own);
    b.SetSystemDir("C:\\MDOS\\");
    m.cfg.ownPd = own;
    ASSERT_TRUE(m.UseImage(b.Image())) << m.LastError();
    Os() = TOsState{};
    TFault f = StartOsLayer(Os());
    ASSERT_FALSE(f) << f.output;
  }

  static const machine::TQueueInfo* FindQueue(const std::vector<machine::TQueueInfo>& qs, const std::string& name) {
    for (const auto& q : qs)
      if (q.name == name) return &q;
    return nullptr;
  }

  // Sends text from the current program to station dest as typed.
  std::uint16_t Send(unsigned dest, const std::string& text) {
    if (!StartMailChat(dest)) return 9;
    for (char c : text) TypeMailChar(c);
    return SendTypedMailLine();
  }

  machine::TTestMachine m;
  std::string written;
};

TEST_F(MailQueue, MainConsoleCreatesMMAIL00) {
  StartOn(0);
  EXPECT_EQ(Os().MailQueueStatus, 0);
  auto qs = machine::ListQueues();
  ASSERT_EQ(qs.size(), 1u);
  EXPECT_EQ(qs[0].name, "MMAIL00 ");
  EXPECT_EQ(qs[0].msgLen, 80);
  EXPECT_EQ(qs[0].msgCount, 2);
  EXPECT_EQ(written, "");
}

TEST_F(MailQueue, SecondCopyOnTheStationOpensTheExistingQueue) {
  // A queue made elsewhere with other sizes: creating it again would fail
  // with "queue in use", opening it works.
  TQueueDescriptor qd{};
  std::uint16_t rc = Q_Make(MailQueueName(3), 80, 5, qd);
  ASSERT_EQ(rc, 0);
  StartOn(7);
  EXPECT_EQ(Os().MailQueueStatus, 0);
  ASSERT_EQ(Send(3, "FIRST"), 0);
  StartOn(9);
  EXPECT_EQ(Os().MailQueueStatus, 0);
  EXPECT_EQ(written, "");
  auto qs = machine::ListQueues();
  ASSERT_EQ(qs.size(), 1u);
  EXPECT_EQ(qs[0].msgCount, 5);
  EXPECT_EQ(qs[0].waiting, 1);  // the message sent before is still there
  ASSERT_TRUE(ReceiveMail());
  EXPECT_EQ(Os().MailRecvBuffer, " 3 FIRST\r\n");
}

TEST_F(MailQueue, LineFromStation3ArrivesWithPrefixAndCrLf) {
  StartOn(0);                  // station 0 has its queue
  StartOn(6);                  // a copy at station 3 sends
  EXPECT_EQ(Os().StationNo, 3);
  ASSERT_EQ(Send(0, "HELLO"), 0);
  EXPECT_EQ(Os().MailSendLine, " 3 ");  // the line starts again
  StartOn(1);                  // another copy on the main console reads
  EXPECT_EQ(MailIndicator(), ">>Mail<<");
  EXPECT_EQ(Os().MailSender, " 3");
  EXPECT_EQ(Os().MailPeekBuffer, " 3 HELLO\r\n");
  ASSERT_TRUE(ReceiveMail());  // the peek left the message in the queue
  EXPECT_EQ(Os().MailRecvBuffer, " 3 HELLO\r\n");
  EXPECT_FALSE(ReceiveMail());
  EXPECT_EQ(MailIndicator(), "");
  EXPECT_EQ(Os().MailSender, "");
  EXPECT_EQ(written, "");
}

TEST_F(MailQueue, ThirdMessageToAFullQueueFailsAndTheLineIsKept) {
  StartOn(0);
  StartOn(6);
  EXPECT_EQ(Send(0, "ONE"), 0);
  EXPECT_EQ(Send(0, "TWO"), 0);
  EXPECT_EQ(Send(0, "THREE"), 15);
  EXPECT_EQ(Os().MailSendLine, " 3 THREE");
  EXPECT_EQ(written, "");  // a full queue is an expected outcome
  StartOn(0);
  ASSERT_TRUE(ReceiveMail());
  EXPECT_EQ(Os().MailRecvBuffer, " 3 ONE\r\n");
  StartOn(6);
  ASSERT_TRUE(StartMailChat(0));
  for (char c : std::string("THREE")) TypeMailChar(c);
  EXPECT_EQ(SendTypedMailLine(), 0);  // once there is room the same line goes
}

TEST_F(MailQueue, DurarariSuppressesCreation) {
  setenv("DURARARI", "1", 1);
  StartOn(6);
  EXPECT_EQ(Os().MailQueueStatus, 9);
  EXPECT_TRUE(machine::ListQueues().empty());
  EXPECT_EQ(MailIndicator(), "");
  EXPECT_FALSE(ReceiveMail());  // quietly: the mail functions are off
  unsetenv("DURARARI");
  StartOn(0);
  EXPECT_FALSE(StartMailChat(3));  // station 3 cannot receive
  EXPECT_EQ(Os().MailDest, 0);
  EXPECT_EQ(written, "");
}

TEST_F(MailQueue, CreationFailureIsReported) {
  for (unsigned i = 0; i < machine::kMaxQueues; ++i) {
    TQueueDescriptor qd{};
    ASSERT_EQ(Q_Make("FILL" + std::to_string(i), 10, 1, qd), 0);
  }
  StartOn(0);
  EXPECT_EQ(Os().MailQueueStatus, 7);
  EXPECT_EQ(written, "Q_Make\x07 error: No unused queue descriptors\r\n");
}

TEST_F(MailQueue, IndicatorStaysEmptyInTheBackground) {
  StartOn(6);
  StartOn(0);
  ASSERT_EQ(Send(3, "PING"), 0);
  StartOn(7, /*foreground=*/false);
  EXPECT_EQ(MailIndicator(), "");
  EXPECT_EQ(Os().MailSender, "");
  StartOn(7, /*foreground=*/true);
  EXPECT_EQ(MailIndicator(), ">>Mail<<");
  EXPECT_EQ(Os().MailSender, " 0");
}

TEST_F(MailQueue, MailboxFileMarkerBySize) {
  StartOn(0);
  Os().MailboxFile = "C:\\MDOS\\MAILBOX\\MAIL0005.IN";
  EXPECT_EQ(MailIndicator(), "");  // no mailbox file
  ASSERT_TRUE(m.WriteFile('C', "MDOS/MAILBOX/MAIL0005.IN", ""));
  EXPECT_EQ(MailIndicator(), "");  // an empty one
  StartOn(6);
  ASSERT_EQ(Send(0, "HI"), 0);
  StartOn(0);
  Os().MailboxFile = "C:\\MDOS\\MAILBOX\\MAIL0005.IN";
  EXPECT_EQ(MailIndicator(), ">>Mail<<");
  ASSERT_TRUE(m.WriteFile('C', "MDOS/MAILBOX/MAIL0005.IN", "x"));
  EXPECT_EQ(MailIndicator(), "\xB1\xB0Mail\xB0\xB1");  // even while a message waits
}

}  // namespace
}  // namespace mdos
