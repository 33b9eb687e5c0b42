// The running program's entry points end the process: a launch typed into
// the real dialogs writes the auxiliary batch and ends with exit code 0;
// nothing typed leaves no batch behind and returns to the menu.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "command/ProgramLaunch.h"
#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"
#include "toolkit/tests/ScreenFixture.h"
#include "ui/StartupSettings.h"
#include "ui/ToolkitBehaviour.h"

namespace {

using namespace toolkit;

constexpr unsigned kGap = 60;
constexpr std::string_view kAux = "C:\\TMP\\AUX7.BAT";

struct TLaunchMachine {
  machine::TTestMachine machine;
  TScreenFixture screen;
  THeadlessDriver& d = screen.driver;
  TLaunchMachine() {
    ui::InstallToolkitBehaviour();
    machine.WriteFile('C', "tmp/keep.txt", "x");
    machine.WriteFile('C', "osutils/print.cmd", "x");
    machine.WriteFile('C', "work/a.txt", "x");
    machine::Dos_ChDir("C:\\WORK");
    ui::Startup().auxBatchPath = kAux;
    ui::Startup().consoleId = "7";
  }
  // The batch's bytes; "" when there is none.
  std::string Batch() const {
    std::string host;
    if (machine::Dos_HostPath(kAux, host) != 0) return {};
    std::ifstream in(host, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// CMDPATH for one test.
struct TCmdPath {
  explicit TCmdPath(const char* value) { ::setenv("CMDPATH", value, 1); }
  ~TCmdPath() { ::unsetenv("CMDPATH"); }
  TCmdPath(const TCmdPath&) = delete;
  TCmdPath& operator=(const TCmdPath&) = delete;
};

// Everything after the DATIM line, which holds the clock.
std::string Body(const std::string& batch) {
  std::size_t datim = batch.find("SET DATIM=");
  if (datim == std::string::npos) return {};
  return batch.substr(batch.find("\r\n", datim) + 2);
}

TEST(LaunchHandOverDeathTest, DirectCommandEndsWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TLaunchMachine t;
  t.d.Keys("copy a.txt b.txt", kGap).Key(kbEnter);
  EXPECT_EXIT(command::DirectCommand(), testing::ExitedWithCode(0), "");
  std::string batch = t.Batch();
  EXPECT_NE(batch.find("SET OLDCD=C:\\WORK\r\n"), std::string::npos) << batch;
  EXPECT_EQ(Body(batch), "copy a.txt b.txt\r\nECHO.\r\nPAUSE\r\n\x1A");
}

TEST(LaunchHandOverDeathTest, ProgramLaunchEndsWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TLaunchMachine t;
  TCmdPath cmdPath("c:\\osutils");  // the program is named relative to it
  t.d.Keys("print.cmd", kGap).Key(kbEnter).Keys("/Q", kGap).Key(kbAltF).Keys("a.txt", kGap).Key(kbEnter);
  t.d.Key(kbEnter, kGap);
  EXPECT_EXIT(command::RunProgram(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Body(t.Batch()), "C:\\OSUTILS\\PRINT.CMD /Q A.TXT\r\nECHO.\r\nPAUSE\r\n\x1A");
}

TEST(LaunchHandOver, NothingTypedReturnsAndWritesNothing) {
  TLaunchMachine t;
  t.d.Key(kbEnter, kGap);
  command::DirectCommand();
  t.d.Key(kbEsc, kGap);
  command::RunProgram();
  EXPECT_TRUE(t.d.ScriptDone());
  EXPECT_EQ(t.Batch(), "");
}

TEST(LaunchHandOver, ProgramLaunchSwitchedOffShowsNoDialog) {
  TLaunchMachine t;
  TCmdPath cmdPath("OFF");
  t.d.Key(kbEsc, kGap);
  command::RunProgram();
  EXPECT_EQ(t.d.ScriptLeft(), 1u);  // no dialog took the key
  EXPECT_EQ(t.Batch(), "");
}

TEST(LaunchHandOver, DirectCommandSwitchedOffByTheMachineShowsNoDialog) {
  TLaunchMachine t;
  t.machine.cfg.security = true;
  t.machine.cfg.users = {{"no-such-login-here", 5, 2, 0}, {"no-such-login-there", 6, 3, 0}};
  t.machine.cfg.limits.directCommand = false;
  t.machine.cfg.limits.groups = {2};
  t.machine.cfg.login.guest = "no-such-login-here";  // this process works as group 2
  ASSERT_TRUE(t.machine.Apply()) << t.machine.LastError();
  t.d.Key(kbEsc, kGap);
  command::DirectCommand();
  EXPECT_EQ(t.d.ScriptLeft(), 1u);  // no dialog took the key
  // A group the limits do not name keeps its direct command.
  t.machine.cfg.login.guest = "no-such-login-there";
  ASSERT_TRUE(t.machine.Apply()) << t.machine.LastError();
  command::DirectCommand();
  EXPECT_EQ(t.d.ScriptLeft(), 0u);  // the dialog came and Esc closed it
  EXPECT_EQ(t.Batch(), "");
}

}  // namespace
