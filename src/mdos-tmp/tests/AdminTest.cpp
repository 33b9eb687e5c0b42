// The admin subcommands on throw-away machines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "machine/Machine.h"
#include "machine/dev/DeviceState.h"
#include "machine/TestMachine.h"
#include "mdos-tmp/Admin.h"

namespace tmp {
namespace {

namespace fs = std::filesystem;

// Checks machine creation, the machine dump and file security by calling the admin functions
// directly on temporary machines. Each test builds its own TTestMachine, and those that need
// special settings change cfg and call Apply before using it. Results are compared as text,
// because the dump, the security description and the error strings are what the admin sees.
// Creation tests also look at the directories left on the host.
TEST(Admin, CreatesWithDefaultsOrAsACopyAndRefusesAnExistingMachine) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "zelk/edit.bat", "@ECHO OFF\r\n"));
  std::string templ = (fs::temp_directory_path() / "mdos-admin-XXXXXX").string();
  // mkdtemp replaces the X's inside templ itself, so base may be taken from the string only after
  // this call.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  fs::path base = templ;
  // A failed ASSERT returns from the test at once, so the cleanup sits in a destructor. The
  // error_code overload keeps remove_all from throwing there.
  struct TRemove {
    fs::path p;
    ~TRemove() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } remove{base};
  std::string error;
  ASSERT_TRUE(CreateMachine((base / "fresh").string(), "", error)) << error;
  EXPECT_TRUE(fs::exists(base / "fresh" / "machine.toml"));
  ASSERT_TRUE(CreateMachine((base / "copy").string(), m.Dir(), error)) << error;
  // The file written to the source's drive C turns up under "c" in the copy, which shows that
  // drive contents are copied along with the configuration.
  EXPECT_TRUE(fs::exists(base / "copy" / "c" / "zelk" / "edit.bat"));
  EXPECT_FALSE(CreateMachine((base / "copy").string(), "", error));
  EXPECT_NE(error.find("already holds a machine"), std::string::npos) << error;
  // A source whose configuration is bad is not copied.
  fs::create_directories(base / "bad");
  // The temporary stream closes at the end of this statement, so the bad key is on disk before
  // CreateMachine reads it.
  std::ofstream(base / "bad" / "machine.toml") << "no_such_key = 1\n";
  EXPECT_FALSE(CreateMachine((base / "copy2").string(), (base / "bad").string(), error));
  EXPECT_NE(error.find("no_such_key"), std::string::npos) << error;
  // The refusal must come before anything is made: no target directory may be left behind.
  EXPECT_FALSE(fs::exists(base / "copy2"));
  // Nor into itself.
  EXPECT_FALSE(CreateMachine((fs::path(m.Dir()) / "inner").string(), m.Dir(), error));
  EXPECT_NE(error.find("inside"), std::string::npos) << error;
}

TEST(Admin, ShowsTheMachine) {
  machine::TTestMachine m(true);
  std::string dump = MachineDump();
  EXPECT_NE(dump.find("in " + m.Dir()), std::string::npos) << dump;
  EXPECT_NE(dump.find("  C: fixed  " + m.Drive('C')), std::string::npos) << dump;
  EXPECT_NE(dump.find("  D: fixed  " + m.Drive('D')), std::string::npos) << dump;
  EXPECT_NE(dump.find("0 (main console): consoles 0-3"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    VC 3: free"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Security: off"), std::string::npos) << dump;
}

TEST(Admin, ShowsPrintersPortsAndTheirHolders) {
  machine::TTestMachine m;
  // Two sinks for three printers, and below one sink for two ports, leave the last of each without
  // a sink; the dump must list those as not ready.
  m.cfg.printerSinks = {{"spool", "", machine::TPrinterMode::Text}, {"", "lp -d Q", machine::TPrinterMode::Raw}};
  m.cfg.printers = 3;
  m.cfg.portSinks = {{"/dev/ttyS0"}};
  m.cfg.auxPorts = 2;
  ASSERT_TRUE(m.Apply()) << m.LastError();
  // Printer 1 is held for VC 2, and the next call, with true as its last argument, makes printer 0
  // echo VC 3. The dump words the two cases differently.
  ASSERT_TRUE(machine::HoldDevice(machine::TSinkKind::Printer, 1, 2, false));
  ASSERT_TRUE(machine::HoldDevice(machine::TSinkKind::Printer, 0, 3, true));
  std::string dump = MachineDump();
  // The holds are taken by this process, so its own id is the one expected in the dump.
  std::string me = std::to_string(::getpid());
  EXPECT_NE(dump.find("  printer 0: spool folder spool (text), echoes VC 3\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  printer 1: command lp -d Q (raw), held by pid " + me + " on VC 2\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("  printer 2: no sink (not ready)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  port 0: /dev/ttyS0\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  port 1: no sink (not ready)\n"), std::string::npos) << dump;
  // Only the hold on printer 1 is dropped; the echo on printer 0 was never listed as "held by", so
  // the phrase must vanish altogether.
  machine::ReleaseDevice(machine::TSinkKind::Printer, 1, false);
  EXPECT_EQ(MachineDump().find("held by"), std::string::npos);
}

TEST(Admin, SetsAndShowsAFilesSecurity) {
  machine::TTestMachine m;
  m.cfg.security = true;
  ASSERT_TRUE(m.Apply()) << m.LastError();
  ASSERT_TRUE(m.WriteFile('C', "mdos/user.inf", "header\r\n0105 CLERK        SALES\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "data/a.txt", "x"));
  std::string text;
  TSecurityChange change;
  change.owner = "clerk";
  change.rights = 0x0DD0;
  change.password = "sesame";
  // Skips only when the failure text blames extended attributes. Any other failure goes on to the
  // comparison below and fails the test there.
  if (!AdminSecurity("C:\\DATA\\A.TXT", change, text) && text.find("extended attributes") != std::string::npos)
    GTEST_SKIP() << "the temporary directory's file system keeps no extended attributes";
  EXPECT_EQ(text, "C:\\DATA\\A.TXT  Owner=1.5 (CLERK SALES)  Rights=0DD0 rwd --- ---  Password=yes");
  // Only the password is assigned, so owner and rights must come back unchanged.
  ASSERT_TRUE(AdminSecurity("C:\\DATA\\A.TXT", TSecurityChange{.password = ""}, text));
  EXPECT_EQ(text, "C:\\DATA\\A.TXT  Owner=1.5 (CLERK SALES)  Rights=0DD0 rwd --- ---  Password=no");
  EXPECT_FALSE(AdminSecurity("C:\\DATA\\A.TXT", TSecurityChange{.owner = "NOBODY"}, text));
  // An empty change merely asks for the description, and that too must fail for a file that does
  // not exist.
  EXPECT_FALSE(AdminSecurity("C:\\DATA\\NONE.TXT", TSecurityChange{}, text));
}

}  // namespace
}  // namespace tmp
