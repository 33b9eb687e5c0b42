/*
 * Checks the batch hand-over from outside: the written file is read back through its host path for
 * exact bytes and mode 0600, a missing directory must give error 3, and the final pause is
 * computed without a machine.
 */
#include "command/HandOver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(WriteAuxBatchFile, WritesExactBytesOwnerOnly) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "temp/keep.txt", "x"));
  const std::string bytes = command::DirectCommandBatch("C:\\", "DIR", "Fr May  3. 96  2:05pm");
  ASSERT_EQ(command::WriteAuxBatchFile("C:\\TEMP\\AUX1.BAT", bytes), 0);
  std::string host;
  ASSERT_EQ(machine::Dos_HostPath("C:\\TEMP\\AUX1.BAT", host), 0);
  EXPECT_EQ(ReadHost(host), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteAuxBatchFile, MissingDirectoryLeavesNoFile) {
  machine::TTestMachine m;
  EXPECT_EQ(command::WriteAuxBatchFile("C:\\NOWHERE\\AUX1.BAT", "REM\r\n\x1A"), 3);
  machine::TSearchRec rec;
  EXPECT_NE(machine::Dos_FindFirst("C:\\NOWHERE\\*.*", 0x16, rec), 0);
}

// The pause is 30 plus 5 for each position, but positions count when the flag is true: 4 give 30 +
// 4 * 5 = 50, while 3 with false stay at 30.
TEST(HandOverPause, CommandFilePauseCountsPositionsOnlyWithInstructions) {
  EXPECT_EQ(command::CommandFileFinalPause(false, 3), 30u);
  EXPECT_EQ(command::CommandFileFinalPause(true, 0), 30u);
  EXPECT_EQ(command::CommandFileFinalPause(true, 4), 50u);
}

}  // namespace
