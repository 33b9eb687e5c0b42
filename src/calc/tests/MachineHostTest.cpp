// The program's calculator host on a test machine: DOS paths of the result
// file, the process environment, and the program's end on a recursive macro.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "calc/ResultFile.h"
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
