// The program's calculator host on a test machine: DOS paths of the result
// file, the process environment, and the program's end on a recursive macro.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "calc/ResultFile.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace calc {
namespace {

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for one test and restores it afterwards.
class TEnvVar {
 public:
  TEnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  ~TEnvVar() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

TEST(MachineHost, ResultFileThroughTheDrives) {
  machine::TTestMachine m;
  TCalcSettings s;
  s.ResultDir = "C:\\";
  TCalcHost& host = MachineCalcHost();
  const std::string hostPath = m.Drive('C') + "/calc.$$$";

  WriteLastResult(6, s, host);
  const std::string written = ReadHostFile(hostPath);
  ASSERT_EQ(written.size(), 62u);
  const TResultFileBytes want = BuildResultFile(6);
  EXPECT_EQ(written, std::string(want.begin(), want.end()));

  TCalcErrors e;
  TLastResultCache cache;
  EXPECT_EQ(ReadLastResult(s, host, e, cache), 6);
  EXPECT_FALSE(e.Any()) << e.Text().view();

  // A longer file keeps its tail.
  ASSERT_TRUE(m.WriteFile('C', "calc.$$$", std::string(80, 'z')));
  WriteLastResult(2, s, host);
  const std::string kept = ReadHostFile(hostPath);
  ASSERT_EQ(kept.size(), 80u);
  EXPECT_EQ(kept.substr(62), std::string(18, 'z'));
  EXPECT_EQ(EvaluateLine("$*10", s, host).str(), "20");
}

// A disk that fills up after n more bytes, for every n: the result file
// holds the old value or the new one, whole, and "$" gives one of them.
TEST(MachineHost, AFullDiskLeavesTheOldResultOrTheNewOneNeverAMixture) {
  machine::TTestMachine m;
  TCalcSettings s;
  s.ResultDir = "C:\\";
  TCalcHost& host = MachineCalcHost();
  const std::string hostPath = m.Drive('C') + "/calc.$$$";
  const std::string tail = "-KEPT-BEYOND-THE-VALUE";
  const TResultFileBytes six = BuildResultFile(6), seven = BuildResultFile(7);
  const std::string oldFile = std::string(six.begin(), six.end()) + tail;
  const std::string newFile = std::string(seven.begin(), seven.end()) + tail;
  bool sawOld = false, sawNew = false;
  for (std::int64_t n = 0; n <= static_cast<std::int64_t>(newFile.size()); ++n) {
    ASSERT_TRUE(m.WriteFile('C', "calc.$$$", oldFile));
    machine::Dos_SetDiskFullAfter(n);
    WriteLastResult(7, s, host);
    machine::Dos_SetDiskFullAfter(-1);
    const std::string after = ReadHostFile(hostPath);
    EXPECT_TRUE(after == oldFile || after == newFile) << "full after " << n << " bytes";
    sawOld = sawOld || after == oldFile;
    sawNew = sawNew || after == newFile;
    TCalcErrors e;
    TLastResultCache cache;
    const TExtended v = ReadLastResult(s, host, e, cache);
    EXPECT_FALSE(e.Any()) << n;
    EXPECT_TRUE(v == 6 || v == 7) << n;
    // Nothing is left beside it, for the host or for DOS.
    std::size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m.Drive('C'))) names += entry.is_regular_file();
    EXPECT_EQ(names, 1u) << n;
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// A file torn by some other writer (the first k bytes of the new value,
// the rest of the old) is refused with the result file's error, never read
// as a value.
TEST(MachineHost, ATornResultFileIsRefused) {
  machine::TTestMachine m;
  TCalcSettings s;
  s.ResultDir = "C:\\";
  TCalcHost& host = MachineCalcHost();
  const TResultFileBytes six = BuildResultFile(6), seven = BuildResultFile(1.0L / 3);
  for (std::size_t k = 0; k <= six.size(); ++k) {
    std::string torn(seven.begin(), seven.begin() + static_cast<long>(k));
    torn.append(six.begin() + static_cast<long>(k), six.end());
    ASSERT_TRUE(m.WriteFile('C', "calc.$$$", torn));
    TCalcErrors e;
    TLastResultCache cache;
    const TExtended v = ReadLastResult(s, host, e, cache);
    if (torn == std::string(six.begin(), six.end())) {
      EXPECT_EQ(v, 6) << k;
    } else if (torn == std::string(seven.begin(), seven.end())) {
      EXPECT_EQ(v, 1.0L / 3) << k;
    } else {
      EXPECT_TRUE(e.HasMath()) << k;
      EXPECT_EQ(e.Text().str(), " CALC.$$$") << k;
    }
  }
  // A short file is refused the same way.
  ASSERT_TRUE(m.WriteFile('C', "calc.$$$", std::string(six.begin(), six.begin() + 61)));
  TCalcErrors e;
  TLastResultCache cache;
  ReadLastResult(s, host, e, cache);
  EXPECT_EQ(e.Text().str(), " CALC.$$$");
}

TEST(MachineHost, ReadOnlyResultFileIsLeftAsItIs) {
  machine::TTestMachine m;
  TCalcSettings s;
  s.ResultDir = "C:\\";
  const std::string hostPath = m.Drive('C') + "/calc.$$$";
  ASSERT_TRUE(m.WriteFile('C', "calc.$$$", std::string(70, 'r')));
  ASSERT_EQ(::chmod(hostPath.c_str(), 0444), 0);
  WriteLastResult(6, s, MachineCalcHost());
  EXPECT_EQ(ReadHostFile(hostPath), std::string(70, 'r'));
}

TEST(MachineHost, MissingDirectoryIsSilentForWritingAndNamedForReading) {
  machine::TTestMachine m;
  TCalcSettings s;
  s.ResultDir = "C:\\NOPE\\";
  TCalcHost& host = MachineCalcHost();
  WriteLastResult(6, s, host);
  TCalcErrors e;
  TLastResultCache cache;
  EXPECT_EQ(ReadLastResult(s, host, e, cache), 0);
  EXPECT_EQ(e.Text().view(), " C:\\NOPE\\CALC.$$$");
  // A file of 61 bytes is too short.
  ASSERT_TRUE(m.WriteFile('C', "short/calc.$$$", std::string(61, 'x')));
  s.ResultDir = "C:\\SHORT\\";
  TCalcErrors e2;
  TLastResultCache cache2;
  ReadLastResult(s, host, e2, cache2);
  EXPECT_EQ(e2.Text().view(), " CALC.$$$");
}

TEST(MachineHost, SettingsAndMacrosFromTheProcessEnvironment) {
  machine::TTestMachine m;
  TEnvVar calcVar("CALC", "pi");
  TEnvVar dir("RECHNE$", "c:\\calc");
  TEnvVar macro("MACRO1", "&*~1");
  TCalcSettings s;
  CalcInit(s, MachineCalcHost());
  EXPECT_TRUE(s.Radians());
  EXPECT_EQ(s.ResultDir.view(), "C:\\CALC\\");
  s.ResultDir = "C:\\";
  EXPECT_EQ(EvaluateLine("MAC1 3", s, MachineCalcHost()).str(), "[3*3] 9");
}

TEST(MachineHostDeathTest, SelfNamingMacroEndsTheProgramWithCodeFive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TEnvVar foo("FOO", "FOO+1");
  TCalcSettings s;
  s.ResultDir = "OFF";
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // the message goes to standard output; let the test see it
        MachineCalcHost().beforeExit = [] { ::write(2, "[left the screen]", 17); };
        EvaluateLine("1+FOO", s, MachineCalcHost());
        std::exit(0);
      },
      ::testing::ExitedWithCode(5), "\\[left the screen\\].*Rekursion: FOO");
}

}  // namespace
}  // namespace calc
