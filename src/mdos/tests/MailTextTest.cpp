/*
 * Checks the mail and printer-map text functions on plain values, without a queue or a started OS
 * layer. Each test hands its inputs straight to one function, or to a pair that undo each other,
 * so a failure points at formatting and not at start-up state. Expected strings are compared byte
 * for byte, control and block characters included.
 */
#include <gtest/gtest.h>

#include "mdos/Mail.h"
#include "mdos/PrintMap.h"

namespace mdos {
namespace {

// The number takes at least two digits and a blank fills the eighth byte; 123 uses that byte
// itself, so the name is still eight long.
TEST(MailQueueName, TwoDigitsPaddedToEightBytes) {
  EXPECT_EQ(MailQueueName(0), "MMAIL00 ");
  EXPECT_EQ(MailQueueName(7), "MMAIL07 ");
  EXPECT_EQ(MailQueueName(12), "MMAIL12 ");
  EXPECT_EQ(MailQueueName(123), "MMAIL123");
}

// The \x07 sits between the function name and " error"; a code without a text of its own, here 42,
// is printed as its number.
TEST(QueueErrorText, NamedCodesAndNumbers) {
  EXPECT_EQ(QueueErrorText("Q_Make", 7), "Q_Make\x07 error: No unused queue descriptors\r\n");
  EXPECT_EQ(QueueErrorText("Q_Open", 8), "Q_Open\x07 error: No free queue buffer\r\n");
  EXPECT_EQ(QueueErrorText("Q_Open", 9), "Q_Open\x07 error: Cannot find queue\r\n");
  EXPECT_EQ(QueueErrorText("Q_Make", 10), "Q_Make\x07 error: Queue in use\r\n");
  EXPECT_EQ(QueueErrorText("Q_CRead", 13), "Q_CRead\x07 error: No queue access\r\n");
  EXPECT_EQ(QueueErrorText("Q_CRead", 14), "Q_CRead\x07 error: Empty Queue\r\n");
  EXPECT_EQ(QueueErrorText("Q_CWrite", 15), "Q_CWrite\x07 error: Full Queue\r\n");
  EXPECT_EQ(QueueErrorText("Q_CWrite", 42), "Q_CWrite\x07 error: 42\r\n");
}

// Byte 0 is the length: 3 for the prefix, 5 for HELLO and 2 for CR LF make 10, so the text fills
// bytes 1 to 10 and byte 11 stays zero.
TEST(MailMessage, LengthByteTextAndBack) {
  TMailMessage m = MailMessageOf(" 3 HELLO\r\n");
  EXPECT_EQ(m[0], 10);
  EXPECT_EQ(m[1], ' ');
  EXPECT_EQ(m[3], ' ');
  EXPECT_EQ(m[10], '\n');
  EXPECT_EQ(m[11], 0);
  EXPECT_EQ(MailTextOf(m), " 3 HELLO\r\n");
  TMailMessage bad{};
  bad[0] = 200;  // a length beyond the message keeps within it
  EXPECT_EQ(MailTextOf(bad).size(), 79u);
}

TEST(MailSendLine, PrefixAndAcceptedCharacters) {
  EXPECT_EQ(MailPrefix(0), " 0 ");
  EXPECT_EQ(MailPrefix(3), " 3 ");
  EXPECT_EQ(MailPrefix(12), "12 ");
  EXPECT_EQ(MailPrefix(100), "100 ");
  // The limit counts the whole line with its prefix: at 75 one more character is taken, at 76
  // none.
  const std::string l75(75, 'x');
  const std::string l76(76, 'x');
  const struct {
    std::string line;
    char c;
    bool ok;
  } cases[] = {
      {" 3 ", 'A', true},      {" 3 ", ' ', true},    {" 3 ", '\t', true},   {" 3 ", '\x07', true},
      {" 3 ", '\xFE', true},   {" 3 ", '\xFF', false}, {" 3 ", '\x1F', false}, {" 3 ", '\r', false},
      {l75, 'A', true},        {l76, 'A', false},
  };
  // The character is printed as a number because control characters would not be readable in a
  // failure message.
  for (const auto& c : cases) EXPECT_EQ(MailAcceptsChar(c.line, c.c), c.ok) << c.line.size() << " " << int(c.c);
}

// Being in the background hides everything, and a filled mailbox wins over a waiting queue
// message.
TEST(MailIndicator, ForegroundQueueAndMailbox) {
  EXPECT_EQ(MailIndicatorOf(false, true, true), "");
  EXPECT_EQ(MailIndicatorOf(true, false, false), "");
  EXPECT_EQ(MailIndicatorOf(true, true, false), ">>Mail<<");
  EXPECT_EQ(MailIndicatorOf(true, true, true), "\xB1\xB0Mail\xB0\xB1");
  EXPECT_EQ(MailIndicatorOf(true, false, true), "\xB1\xB0Mail\xB0\xB1");
}

TEST(MailboxPath, GroupAndUserInHexOnlyWithSecurity) {
  TOsState os;
  os.SystemDir = "C:\\MDOS\\";
  os.GroupNo = 1;
  os.UserNo = 10;
  EXPECT_EQ(MailboxPathOf(os), "C:\\MDOS\\MAILBOX\\MAIL010A.IN");
  os.UserNo = kNoSecurity;
  EXPECT_EQ(MailboxPathOf(os), "");
  os.UserNo = 10;
  os.GroupNo = kNoSecurity;
  EXPECT_EQ(MailboxPathOf(os), "");
}

// 255 means unmapped and gives two dashes. Numbers take two columns, so 0 becomes " 0" while 123
// and 254 are cut to 12 and 25.
TEST(PrintMapText, MappedAndUnmappedDevices) {
  TPrintMapBuffer b{};
  b.fill(99);  // the bytes that are not read hold anything
  b[2] = 0;
  b[3] = 255;
  b[4] = 255;
  b[6] = 1;
  b[7] = 255;
  EXPECT_EQ(PrintMapTextOf(b), "PRINTMAP: LPT1= 0  LPT2=--  LPT3=--  COM1= 1  COM2=--");
  b[2] = 12;
  b[3] = 123;
  b[4] = 2;
  b[6] = 254;
  b[7] = 0;
  EXPECT_EQ(PrintMapTextOf(b), "PRINTMAP: LPT1=12  LPT2=12  LPT3= 2  COM1=25  COM2= 0");
}

}  // namespace
}  // namespace mdos
