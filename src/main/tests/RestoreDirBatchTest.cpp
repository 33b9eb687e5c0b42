// The OCD batch is replaced whole: a disk that fills up at any byte leaves
// the old batch, never half a new one; a replacement cut short by a crash
// leaves a temporary file that no listing shows and the next start removes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "main/Startup.h"
#include "main/StartupTexts.h"
#include "ui/StartupSettings.h"

namespace {

// Binary mode keeps CR LF as stored, so contents compare byte for byte. A file that cannot be
// opened reads as empty.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RestoreDirBatch, AFullDiskLeavesTheOldBatchWhole) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "work/sub/x.txt", "x"));
  ASSERT_EQ(machine::Dos_ChDir("C:\\WORK\\SUB"), 0);
  // Sets by hand the two settings that WriteRestoreDirBatch reads, in place of a run of
  // PrepareStartup.
  auto& s = ui::Startup();
  s.tempDir = "C:\\TEMP";
  s.consoleId = "1";
  const std::string oldBatch = "@ECHO OFF\r\nC:\r\nCHDIR C:\\OLD\\PLACE\r\n";
  const std::string newBatch = zmain::RestoreDirBatchText("C:\\WORK\\SUB");
  const std::string host = m.Drive('C') + "/temp/ocd1.bat";
  bool sawOld = false, sawNew = false;
  // Runs up to and including the full length, so the sweep covers a disk with no room at all as
  // well as one with room for the whole text.
  for (std::int64_t n = 0; n <= static_cast<std::int64_t>(newBatch.size()); ++n) {
    ASSERT_TRUE(m.WriteFile('C', "temp/ocd1.bat", oldBatch));
    machine::Dos_SetDiskFullAfter(n);
    zmain::WriteRestoreDirBatch();
    // Reset right after the call, so the limit does not reach into the next round's set-up.
    machine::Dos_SetDiskFullAfter(-1);
    const std::string after = ReadHost(host);
    EXPECT_TRUE(after == oldBatch || after == newBatch) << "full after " << n << " bytes: " << after;
    sawOld = sawOld || after == oldBatch;
    sawNew = sawNew || after == newBatch;
    // One entry means that only the batch is there and no temporary file stayed behind, whether
    // the replacement worked or not.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m.Drive('C') + "/temp"), {}), 1) << n;
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

TEST(RestoreDirBatch, ALeftoverOfAnEndedProcessIsHiddenAndRemoved) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "temp/ocd1.bat", "old"));
  pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it inherited
  // from the test. Once waited for, its pid names an ended process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = m.Drive('C') + "/temp/" + machine::kReplaceTempPrefixForTests + std::to_string(child) + ".1";
  // The parent of the test process is still running, so its pid can play the live writer.
  const std::string mine = m.Drive('C') + "/temp/" + machine::kReplaceTempPrefixForTests + std::to_string(::getppid()) + ".1";
  std::ofstream(dead) << "half a batch";
  std::ofstream(mine) << "a live writer's";
  machine::TSearchRec rec;
  std::vector<std::string> names;
  for (auto rc = machine::Dos_FindFirst("C:\\TEMP\\*.*", 0x16, rec); rc == 0; rc = machine::Dos_FindNext(rec))
    names.push_back(rec.Name());
  // Neither temporary file may be listed, whether its process has ended or still runs.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "OCD1.BAT"}));
  machine::Dos_RemoveLeftovers("C:\\TEMP");
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(mine));  // its process still runs
  EXPECT_EQ(ReadHost(m.Drive('C') + "/temp/ocd1.bat"), "old");
}

}  // namespace
