// System queues: codes of the non-waiting calls and many processes on one queue.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/Bytes.h"
#include "machine/DosError.h"
#include "machine/system/Queue.h"
#include "machine/system/SysCalls.h"
#include "machine/system/SysdatLayout.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// Fills a zeroed descriptor with only the name, the message length and the message count. The name
// goes through the same 8-byte PutText as in Qpb, so a short name such as STRESS comes out alike
// in both.
std::array<std::uint8_t, 28> Qd(const std::string& name, std::uint16_t len, std::uint16_t count) {
  std::array<std::uint8_t, 28> qd{};
  PutText(qd, TQdOfs::Name, name, 8);
  PutWord(qd, TQdOfs::MsgLen, len);
  PutWord(qd, TQdOfs::MsgCount, count);
  return qd;
}

// Sets nothing but the name. That is enough for Q_Open, but the read and write calls refuse the
// block until Q_Open has accepted it.
std::array<std::uint8_t, 16> Qpb(const std::string& name) {
  std::array<std::uint8_t, 16> b{};
  PutText(b, TQpbOfs::Name, name, 8);
  return b;
}

// Puts the length in byte 0 and the text behind it: "x" gives 1, 'x' and 78 zeros. The copy has no
// bound of its own, so the text may have at most 79 characters.
std::array<std::uint8_t, 80> Msg(const std::string& text) {
  std::array<std::uint8_t, 80> m{};
  m[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), m.begin() + 1);
  return m;
}

std::string Text(const std::array<std::uint8_t, 80>& m) { return std::string(m.begin() + 1, m.begin() + 1 + m[0]); }

// One running story on a single queue: each check relies on what the calls before it left there,
// so steps cannot be moved or dropped alone.
TEST(Queue, CallsNeverWaitAndReturnTheSystemCodes) {
  TTestMachine m;
  auto pb = Qpb("MMAIL00 ");
  std::array<std::uint8_t, 80> buf{};
  EXPECT_EQ(Q_Open(pb), kQErrNoSuchQueue);
  EXPECT_EQ(Q_CRead(pb, buf), kQErrNoQueueAccess);  // a block that was never opened
  EXPECT_EQ(Q_Make(Qd("MMAIL00 ", 0, 2)), kQErrNoQueueBuffer);
  EXPECT_EQ(Q_Make(Qd("MMAIL00 ", 80, 0)), kQErrNoQueueBuffer);
  EXPECT_EQ(Q_Make(Qd("MMAIL00 ", 80, 2)), kErrNone);
  EXPECT_EQ(Q_Make(Qd("MMAIL00 ", 80, 2)), kErrNone);  // the same queue again is no error
  // Making a queue again is accepted only with the same measures; here the length is 40 instead of
  // 80.
  EXPECT_EQ(Q_Make(Qd("MMAIL00 ", 40, 2)), kQErrQueueInUse);
  ASSERT_EQ(Q_Open(pb), kErrNone);
  EXPECT_EQ(Q_CRead(pb, buf), kQErrQueueEmpty);
  EXPECT_EQ(Q_CPeek(pb, buf), kQErrQueueEmpty);
  EXPECT_EQ(Q_CWrite(pb, Msg(" 3 HELLO\r\n")), kErrNone);
  EXPECT_EQ(Q_CWrite(pb, Msg(" 4 SECOND\r\n")), kErrNone);
  // Both slots are taken. The refused message must leave no trace: the reads below give HELLO,
  // then SECOND, then empty.
  EXPECT_EQ(Q_CWrite(pb, Msg(" 5 THIRD\r\n")), kQErrQueueFull);
  ASSERT_EQ(Q_CPeek(pb, buf), kErrNone);
  EXPECT_EQ(Text(buf), " 3 HELLO\r\n");
  ASSERT_EQ(Q_CPeek(pb, buf), kErrNone);  // peeking leaves the message
  EXPECT_EQ(Text(buf), " 3 HELLO\r\n");
  std::array<std::uint8_t, 10> small{};
  // 10 bytes cannot take an 80-byte message. The refusal must not use the message up, as the next
  // read still gets HELLO.
  EXPECT_EQ(Q_CRead(pb, small), kQErrNoQueueAccess);  // buffer shorter than a message
  ASSERT_EQ(Q_CRead(pb, buf), kErrNone);
  EXPECT_EQ(Text(buf), " 3 HELLO\r\n");
  ASSERT_EQ(Q_CRead(pb, buf), kErrNone);
  EXPECT_EQ(Text(buf), " 4 SECOND\r\n");
  EXPECT_EQ(Q_CRead(pb, buf), kQErrQueueEmpty);
  // A block opened for one queue does not reach another by changing its name.
  auto other = pb;
  PutText(other, TQpbOfs::Name, "MMAIL01 ", 8);
  EXPECT_EQ(Q_CWrite(other, Msg("x")), kQErrNoQueueAccess);
  EXPECT_EQ(Q_Delete("MMAIL00 "), kErrNone);
  // The block is still the opened one, so the answer is about the missing queue and not about
  // access.
  EXPECT_EQ(Q_CRead(pb, buf), kQErrNoSuchQueue);
}

TEST(Queue, TooManyQueuesGiveCodeSeven) {
  TTestMachine m;
  // The names must differ, since making the same queue twice succeeds without a new entry.
  for (unsigned i = 0; i < kMaxQueues; ++i) ASSERT_EQ(Q_Make(Qd("Q" + std::to_string(i), 8, 1)), kErrNone) << i;
  EXPECT_EQ(Q_Make(Qd("ONEMORE", 8, 1)), kQErrNoQueueDescriptors);
  EXPECT_EQ(ListQueues().size(), kMaxQueues);
}

TEST(Queue, QueuesOutliveTheProcessThatMadeThem) {
  // The machine is set up before the fork, so parent and child work on the same one.
  TTestMachine m;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto pb = Qpb("MMAIL07 ");
    // Stops at the first failing call. The child reports through its exit code, because a failed
    // gtest check in a forked copy would not reach the parent.
    int rc = Q_Make(Qd("MMAIL07 ", 80, 2)) == 0 && Q_Open(pb) == 0 && Q_CWrite(pb, Msg("from child")) == 0;
    ::_exit(rc ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child has ended and been reaped by now, so the message read below has outlived its writer.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto pb = Qpb("MMAIL07 ");
  ASSERT_EQ(Q_Open(pb), kErrNone);
  std::array<std::uint8_t, 80> buf{};
  ASSERT_EQ(Q_CRead(pb, buf), kErrNone);
  EXPECT_EQ(Text(buf), "from child");
  auto list = ListQueues();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "MMAIL07 ");
  EXPECT_EQ(list[0].msgLen, 80);
  EXPECT_EQ(list[0].waiting, 0);
}

// 8 writers put 500 messages each into one 2-slot queue, retrying while it
// is full; 2 readers take them. Every message must arrive exactly once.
TEST(Queue, StressEveryMessageArrivesExactlyOnce) {
  TTestMachine m;
  constexpr int kWriters = 8, kPerWriter = 500, kReaders = 2;
  ASSERT_EQ(Q_Make(Qd("STRESS", 8, 2)), kErrNone);
  // Writer in word 0, sequence number in word 2 and a tag in word 4; the last two bytes stay zero.
  auto message = [](int writer, int seq) {
    std::array<std::uint8_t, 8> b{};
    PutWord(b, 0, static_cast<std::uint16_t>(writer));
    PutWord(b, 2, static_cast<std::uint16_t>(seq));
    PutWord(b, 4, 0xBEEF);
    return b;
  };
  std::vector<pid_t> readers, writers;
  for (int r = 0; r < kReaders; ++r) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto pb = Qpb("STRESS");
      if (Q_Open(pb) != 0) ::_exit(2);
      // Each reader has a file of its own, so lines of different processes cannot mix.
      std::ofstream out(m.Dir() + "/got" + std::to_string(r));
      std::array<std::uint8_t, 8> b{};
      while (true) {
        std::uint16_t rc = Q_CRead(pb, b);
        // An empty queue does not mean the end, as writers may still be at work; only the marker
        // stops a reader.
        if (rc == kQErrQueueEmpty) {
          P_Delay(0);
          continue;
        }
        if (rc != 0) ::_exit(3);
        if (GetWord(b, 4) == 0xDEAD) break;  // the end marker
        out << GetWord(b, 0) << ' ' << GetWord(b, 2) << ' ' << GetWord(b, 4) << '\n';
      }
      // _exit does not flush C++ streams, so the file is closed first. A failed write then shows
      // in the stream's state and gives exit code 4.
      out.close();
      ::_exit(out ? 0 : 4);
    }
    readers.push_back(pid);
  }
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto pb = Qpb("STRESS");
      if (Q_Open(pb) != 0) ::_exit(2);
      for (int s = 0; s < kPerWriter; ++s) {
        auto b = message(w, s);
        std::uint16_t rc;
        while ((rc = Q_CWrite(pb, b)) == kQErrQueueFull) P_Delay(0);
        if (rc != 0) ::_exit(3);
      }
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  // The writers must be finished before the markers go in. Otherwise a reader could stop at a
  // marker with messages still to come.
  for (pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every writer is done: one end marker per reader, behind all messages.
  auto pb = Qpb("STRESS");
  ASSERT_EQ(Q_Open(pb), kErrNone);
  // A reader takes exactly one marker and leaves, so two readers need two.
  for (int r = 0; r < kReaders; ++r) {
    std::array<std::uint8_t, 8> end{};
    PutWord(end, 4, 0xDEAD);
    while (Q_CWrite(pb, end) == kQErrQueueFull) P_Delay(0);
  }
  for (pid_t pid : readers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<std::pair<int, int>, int> seen;
  int total = 0;
  for (int r = 0; r < kReaders; ++r) {
    std::ifstream in(m.Dir() + "/got" + std::to_string(r));
    int w, s, tag;
    while (in >> w >> s >> tag) {
      EXPECT_EQ(tag, 0xBEEF);
      ++seen[{w, s}];
      ++total;
    }
  }
  EXPECT_EQ(total, kWriters * kPerWriter);
  // The total alone would miss one lost and one doubled message, which cancel out. Looking up a
  // lost pair in the map creates it with 0, so it fails here too.
  for (int w = 0; w < kWriters; ++w)
    for (int s = 0; s < kPerWriter; ++s) EXPECT_EQ(seen[std::make_pair(w, s)], 1) << w << "/" << s;
}

}  // namespace
