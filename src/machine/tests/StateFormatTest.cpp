// The format version of a machine's run-time state: recorded on first use,
// kept when it is ours, and any other one refused with a message saying
// which is which, while the machine that was open stays open.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "machine/Machine.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string Ours() { return "mdos machine state format " + std::to_string(kStateFormat) + "\n"; }

TEST(StateFormat, AMachineWithoutOneRecordsOurs) {
  TTestMachine m;
  std::string path = m.Dir() + "/state/format";
  std::remove(path.c_str());
  TConfigError err;
  ASSERT_TRUE(OpenMachine(m.Dir(), err)) << err.Text();
  EXPECT_EQ(Slurp(path), Ours());
  // Opening again finds it and keeps it.
  ASSERT_TRUE(OpenMachine(m.Dir(), err)) << err.Text();
  EXPECT_EQ(Slurp(path), Ours());
}

struct TFormatCase {
  std::string text;      // what state/format holds
  std::string expected;  // a part of the message
};

TEST(StateFormat, AnotherFormatIsRefusedAndSaysWhichIsWhich) {
  const std::string ours = std::to_string(kStateFormat);
  const TFormatCase cases[] = {
      {"mdos machine state format " + std::to_string(kStateFormat + 1) + "\n",
       "format " + std::to_string(kStateFormat + 1) + ", newer than format " + ours},
      {"mdos machine state format 0\n", "format 0, older than format " + ours},
      {"mdos machine state format 65\n", "format 65, newer than format " + ours},
      {"mdos machine state format \n", "cannot be read"},
      {"mdos machine state format 1x\n", "cannot be read"},
      {"registry 1\n", "cannot be read"},
      {"", "cannot be read"},
  };
  TTestMachine other;  // the machine that is open before
  TConfigError err_;
  for (const auto& c : cases) {
    TTestMachine m;
    std::string path = m.Dir() + "/state/format";
    Put(path, c.text);
    ASSERT_TRUE(OpenMachine(other.Dir(), err_)) << err_.Text();
    EXPECT_FALSE(OpenMachine(m.Dir(), err_)) << c.text;
    EXPECT_NE(err_.Text().find(c.expected), std::string::npos) << c.text << " gave " << err_.Text();
    EXPECT_EQ(err_.file, path);
    EXPECT_EQ(Machine().Dir(), other.Dir()) << "the open machine stays";
    EXPECT_EQ(Slurp(path), c.text) << "the state is not touched";
  }
}

TEST(StateFormat, TheMessageTellsHowToStartAfresh) {
  for (unsigned found : {kStateFormat - 1, kStateFormat + 1}) {
    std::string text = StateFormatMismatch(found, "/m");
    EXPECT_NE(text.find("remove /m/state and /m/queues"), std::string::npos) << text;
    EXPECT_NE(text.find(found > kStateFormat ? "a newer mdos" : "an older mdos"), std::string::npos) << text;
  }
  EXPECT_EQ(StateFormatMismatch(kStateFormat, "/m"), "");
}

TEST(StateFormat, ANewMachineDirectoryCarriesIt) {
  TTestMachine base;
  std::string dir = base.Dir() + "/new";
  std::string error;
  ASSERT_TRUE(CreateMachineDir(dir, DefaultConfig(), error)) << error;
  EXPECT_EQ(Slurp(dir + "/state/format"), Ours());
}

}  // namespace
