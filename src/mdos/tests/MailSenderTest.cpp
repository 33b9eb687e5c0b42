// A copy cannot speak for another station: the sender prefix of a received
// line is the station the system says wrote it.

#include <gtest/gtest.h>

#include "machine/Bytes.h"
#include "machine/system/Queue.h"
#include "machine/system/Registry.h"
#include "machine/system/SysdatLayout.h"
#include "machine/TestMachine.h"
#include "mdos/Mail.h"

namespace mdos {
namespace {

TEST(VerifiedMailText, PrefixFollowsTheWritingStation) {
  struct Case {
    std::string_view text;
    int writer;
    std::string_view expect;
  };
  const Case cases[] = {
      {" 3 HELLO\r\n", 3, " 3 HELLO\r\n"},  // true prefix kept
      {" 5 HELLO\r\n", 1, " 1 HELLO\r\n"},  // forged prefix replaced
      {"12 X\r\n", 1, " 1 X\r\n"},
      {"HELLO", 2, " 2 HELLO"},            // no prefix at all
      {" 5 HI", -1, " 5 HI"},              // writer unknown: as it came
      {"100 X", 100, "100 X"},
      {" 7 X", 100, "100 X"},
      {"", 4, " 4 "},
  };
  for (const Case& c : cases) EXPECT_EQ(VerifiedMailText(c.text, c.writer), c.expect) << c.text;
  std::string longLine = " 9 " + std::string(76, 'A');
  EXPECT_EQ(VerifiedMailText(longLine, 100).size(), 79u);
}

TEST(QueueWriter, TheMachineStampsTheWritersStation) {
  machine::TTestMachine m;
  m.cfg.stations.assign(2, machine::TStationConfig{});
  m.cfg.stations[0].consoles = 2;
  m.cfg.stations[1].consoles = 2;
  ASSERT_TRUE(m.Apply()) << m.LastError();

  std::array<std::uint8_t, 28> qd{};
  machine::PutText(qd, machine::TQdOfs::Name, "MMAIL00 ", 8);
  machine::PutWord(qd, machine::TQdOfs::MsgLen, 80);
  machine::PutWord(qd, machine::TQdOfs::MsgCount, 2);
  ASSERT_EQ(machine::Q_Make(qd), 0);
  std::array<std::uint8_t, 16> qpb{};
  machine::PutText(qpb, machine::TQpbOfs::Name, "MMAIL00 ", 8);
  ASSERT_EQ(machine::Q_Open(qpb), 0);

  auto forged = MailMessageOf(" 0 I AM THE MAIN CONSOLE\r\n");
  ASSERT_EQ(machine::Q_CWrite(qpb, forged), 0);  // this process has no console yet
  std::uint8_t vc = 0;
  ASSERT_EQ(machine::ClaimConsole(1, -1, vc), 0);
  ASSERT_EQ(machine::Q_CWrite(qpb, forged), 0);  // now written from station 1

  TMailMessage got{};
  int writer = 99;
  ASSERT_EQ(machine::Q_CRead(qpb, got, &writer), 0);
  EXPECT_EQ(writer, -1);
  ASSERT_EQ(machine::Q_CPeek(qpb, got, &writer), 0);
  EXPECT_EQ(writer, 1);
  EXPECT_EQ(VerifiedMailText(MailTextOf(got), writer), " 1 I AM THE MAIN CONSOLE\r\n");
  machine::ReleaseConsole(vc);
}

}  // namespace
}  // namespace mdos
