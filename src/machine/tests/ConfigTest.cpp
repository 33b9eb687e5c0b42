// machine.toml: a full file read back, and clear errors for bad ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "machine/Config.h"
#include "machine/Machine.h"
#include "machine/TestMachine.h"
#include "machine/bios/Ticks.h"

using namespace machine;

namespace {

// Most values differ from the defaults (50 ticks instead of 60, 2 printers instead of 3), so a key
// the reader ignored would show up. The raw string leaves backslashes alone, so each doubled one
// reaches the TOML reader, which turns it into one.
const char* kFull = R"(machine_number = 3
machine_name = "OFFICE"
ticks_per_second = 50
colour = false
screen_rows = 43
dos_version = 0x63
lastdrive = "h"
system_dir = "C:\\SYSTEM\\"
printers = 2
aux_ports = 1

[[drive]]
letter = "C"
path = "/srv/dos"

[[drive]]
letter = "A"
path = "floppy"
kind = "removable"

[[drive]]
letter = "N"
target = "C:\\WORK"

[[station]]
consoles = 2
lpt = [0, -1, 1]
com = [0, -1]

[[station]]
consoles = 3

[[console_map]]
vc = 3
lpt = [1, 1, 1]

[security]
enabled = true
area = 0x35A
default_rights = 0x0DD0

[[user]]
login = "anna"
user = 5
group = 1
default_rights = 0x0D00

[sysdat]
image = "fixed.bin"
own_pd_segment = 0x2000
)";

TEST(Config, AFullFileIsReadAndWrittenBackTheSame) {
  TConfig c;
  TConfigError e;
  ASSERT_TRUE(ParseConfig(kFull, "machine.toml", c, e)) << e.Text();
  EXPECT_EQ(c.machineNumber, 3);
  EXPECT_EQ(c.machineName, "OFFICE");
  EXPECT_EQ(c.ticksPerSecond, 50u);
  EXPECT_FALSE(c.colour);
  EXPECT_EQ(c.screenRows, 43u);
  EXPECT_EQ(c.dosVersionMinor, 0x63);
  // The file has a small "h"; drive letters are raised to capitals on reading.
  EXPECT_EQ(c.lastDrive, 'H');
  EXPECT_EQ(c.systemDir, "C:\\SYSTEM\\");
  ASSERT_EQ(c.drives.size(), 3u);
  EXPECT_EQ(c.Drive('A')->kind, TDriveKind::Removable);
  EXPECT_EQ(c.Drive('N')->target, "C:\\WORK");
  // The consoles of all stations are numbered in one row: 2 + 3 gives 0..4, with 0 and 1 on
  // station 0 and 2..4 on station 1. Console 5 is the first past the end and therefore answers -1.
  EXPECT_EQ(c.ConsoleCount(), 5u);
  EXPECT_EQ(c.StationOfConsole(1), 0);
  EXPECT_EQ(c.StationOfConsole(2), 1);
  EXPECT_EQ(c.StationOfConsole(5), -1);
  EXPECT_EQ(c.FirstConsoleOf(1), 2u);
  // Console 0 takes its map from station 0, where -1 in the file becomes 255, the byte for "not
  // mapped".
  EXPECT_EQ(c.PrintMapOf(0).lpt, (std::array<std::uint8_t, 3>{0, 255, 1}));
  // A console_map entry for the console itself decides here; station 1 gives no lpt list of its
  // own.
  EXPECT_EQ(c.PrintMapOf(3).lpt, (std::array<std::uint8_t, 3>{1, 1, 1}));
  // With neither a station list nor a console_map entry, LPTn goes to printer n-1. LPT3 would need
  // printer 2, but only 0 and 1 exist, so it becomes 255.
  EXPECT_EQ(c.PrintMapOf(4).lpt, (std::array<std::uint8_t, 3>{0, 1, 255}));  // only two printers
  EXPECT_TRUE(c.security);
  EXPECT_EQ(c.securityArea, 0x35A);
  ASSERT_EQ(c.users.size(), 1u);
  EXPECT_EQ(c.users[0].defaultRights, 0x0D00);
  EXPECT_EQ(c.ownPdSegment.value_or(0), 0x2000);

  // Comparing the two written texts covers every setting the writer emits: a value lost or changed
  // on the second reading makes them differ.
  TConfig again;
  ASSERT_TRUE(ParseConfig(FormatConfig(c), "again.toml", again, e)) << e.Text() << "\n" << FormatConfig(c);
  EXPECT_EQ(FormatConfig(again), FormatConfig(c));
}

TEST(Config, PrinterAndPortSinks) {
  TConfig c;
  TConfigError e;
  // Quotes inside the command are escaped twice, once for C++ and once for TOML, so the stored
  // command has plain quotes around Office 2.
  const char* text =
      "[[printer]]\nspool = \"spool/lpt1\"\n"
      "[[printer]]\ncommand = \"lp -d \\\"Office 2\\\"\"\nmode = \"raw\"\n"
      "[[port]]\npath = \"/dev/ttyS0\"\n";
  ASSERT_TRUE(ParseConfig(text, "m.toml", c, e)) << e.Text();
  EXPECT_EQ(c.printers, 2u);  // as many printers as tables
  EXPECT_EQ(c.auxPorts, 1u);
  ASSERT_EQ(c.printerSinks.size(), 2u);
  EXPECT_EQ(c.printerSinks[0].spool, "spool/lpt1");
  // The first printer table names no mode, so this is the default.
  EXPECT_EQ(c.printerSinks[0].mode, TPrinterMode::Text);
  EXPECT_EQ(c.printerSinks[1].command, "lp -d \"Office 2\"");
  EXPECT_EQ(c.printerSinks[1].mode, TPrinterMode::Raw);
  EXPECT_EQ(c.portSinks[0].path, "/dev/ttyS0");
  TConfig again;
  ASSERT_TRUE(ParseConfig(FormatConfig(c), "again.toml", again, e)) << e.Text();
  EXPECT_EQ(FormatConfig(again), FormatConfig(c));
  // An explicit count may exceed the number of printer tables but not fall below it; the bad-file
  // cases hold the opposite example, a count of 1 with two tables.
  ASSERT_TRUE(ParseConfig("printers = 3\n[[printer]]\nspool = \"s\"\n", "m.toml", c, e));
  EXPECT_EQ(c.printers, 3u);  // more printers than sinks: the others are never ready
}

// TOML forbids raw control characters in a basic string, so the writer has to escape them again. A
// bare line feed in the written name would make the second ParseConfig fail.
TEST(Config, ControlCharactersInTextsSurviveWritingBack) {
  TConfig c;
  TConfigError e;
  ASSERT_TRUE(ParseConfig("machine_name = \"A\\nB\\u0001\\\"\"\n", "m.toml", c, e)) << e.Text();
  EXPECT_EQ(c.machineName, "A\nB\x01\"");
  TConfig again;
  ASSERT_TRUE(ParseConfig(FormatConfig(c), "again.toml", again, e)) << e.Text();
  EXPECT_EQ(again.machineName, c.machineName);
}

TEST(Config, BadFilesNameFileLineAndKey) {
  struct {
    const char* text;
    // Counted from 1. A wrong value is reported on its own line, a missing or conflicting sink on
    // the line of its table header. For a repeated drive letter it is the second one, and "c"
    // counts as a repeat of "C".
    unsigned line;
    // Tables of an array are numbered from 0 in the key, as in drive[1].letter. A syntax error has
    // no key, so the text is empty.
    const char* key;
  } cases[] = {
      {"machine_name = \"X\"\nticks = 5\n", 2, "ticks"},                             // unknown key
      {"ticks_per_second = \"fast\"\n", 1, "ticks_per_second"},                     // wrong type
      {"\n\nticks_per_second = 0\n", 3, "ticks_per_second"},                        // out of range
      {"screen_rows = 60\n", 1, "screen_rows"},
      {"[[drive]]\nletter = \"CC\"\npath = \"/\"\n", 2, "drive[0].letter"},
      {"[[drive]]\nletter = \"C\"\npath = \"/\"\nkind = \"tape\"\n", 4, "drive[0].kind"},
      {"[[drive]]\nletter = \"C\"\npath = \"/\"\n[[drive]]\nletter = \"c\"\npath = \"/x\"\n", 5, "drive[1].letter"},
      {"[[station]]\nconsoles = 2\nlpt = [0, 7, 1]\n", 3, "station[0].lpt"},
      {"[security]\narea = 0x400\n", 2, "security.area"},
      {"[[user]]\nlogin = \"a\"\nuser = 64\n", 3, "user[0].user"},
      {"machine_name = \"a name far too long\"\n", 1, "machine_name"},
      {"colour = yes\n", 1, ""},  // a TOML syntax error
      {"[[printer]]\nspool = \"s\"\ncommand = \"lp\"\n", 1, "printer[0].command"},  // both sinks
      {"[[printer]]\nmode = \"raw\"\n", 1, "printer[0].spool"},                      // no sink
      {"[[printer]]\nspool = \"s\"\nmode = \"ps\"\n", 3, "printer[0].mode"},
      {"printers = 1\n[[printer]]\nspool = \"a\"\n[[printer]]\nspool = \"b\"\n", 1, "printers"},
      {"[[port]]\nbaud = 9600\n", 2, "port[0].baud"},
      {"[[port]]\n", 1, "port[0].path"},
  };
  for (const auto& c : cases) {
    // Fresh objects for each case, so that no key or line left from the case before can satisfy
    // the checks.
    TConfig cfg;
    TConfigError e;
    EXPECT_FALSE(ParseConfig(c.text, "m.toml", cfg, e)) << c.text;
    EXPECT_EQ(e.file, "m.toml");
    EXPECT_EQ(e.line, c.line) << c.text << e.Text();
    EXPECT_EQ(e.key, c.key) << c.text << e.Text();
    EXPECT_FALSE(e.message.empty());
  }
  TConfig cfg;
  TConfigError e;
  ASSERT_FALSE(ParseConfig("\n\nticks = 5\n", "dir/machine.toml", cfg, e));
  EXPECT_EQ(e.Text(), "dir/machine.toml:3: key 'ticks': unknown key");
  // Whether a target's drive exists can be judged only against the whole drive list. This error
  // names the drive by its letter, unlike the indexed keys above.
  ASSERT_FALSE(ParseConfig("[[drive]]\nletter = \"N\"\ntarget = \"Q:\\\\X\"\n", "m.toml", cfg, e));
  EXPECT_EQ(e.key, "drive.N.target");  // a mapped drive into nothing
}

// OpenMachine replaces what Machine() answers only when it succeeds. The test first opens a new
// directory and checks its defaults, then spoils that directory's machine.toml and opens it again.
TEST(Config, OpeningAMachineDirectoryCreatesDefaultsAndAppliesTheTick) {
  TTestMachine m;  // 10 000 ticks a second
  EXPECT_EQ(TicksPerSecond(), 10000u);
  EXPECT_EQ(Machine().Dir(), m.Dir());
  TConfigError e;
  std::string fresh = m.Dir() + "/fresh/machine";
  ASSERT_TRUE(OpenMachine(fresh, e)) << e.Text();
  EXPECT_EQ(Machine().Config().ticksPerSecond, 60u);
  // An ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(Machine().Config().Drive('C'), nullptr);
  EXPECT_EQ(Machine().Config().Drive('C')->hostDir, "/");
  EXPECT_EQ(Machine().Config().ConsoleCount(), 4u);
  EXPECT_EQ(Machine().Config().printers, 3u);
  EXPECT_EQ(Machine().Config().auxPorts, 2u);
  EXPECT_FALSE(Machine().Config().security);
  // A bad file keeps the machine that was open.
  ASSERT_TRUE(WriteStateFile(fresh + "/machine.toml", "printers = -1\n"));
  // The failed open must leave directory and settings as they were: still 3 printers, not -1 and
  // not an empty configuration.
  EXPECT_FALSE(OpenMachine(fresh, e));
  EXPECT_EQ(e.key, "printers");
  EXPECT_EQ(Machine().Dir(), fresh);
  EXPECT_EQ(Machine().Config().printers, 3u);
}

}  // namespace

namespace {

// Walks through the sources in turn: MDOS_MACHINE is taken as it stands, XDG_STATE_HOME gets
// /mdos/machine appended, and HOME gets /.local/state/mdos/machine. Each step removes the variable
// tested before it so that the next one decides.
TEST(Config, TheDefaultMachineDirectoryFollowsTheEnvironment) {
  // Copies the value, since the pointer from getenv may become invalid once setenv runs. An unset
  // variable stays distinct from an empty one.
  auto keep = [](const char* n) { const char* v = std::getenv(n); return v ? std::optional<std::string>(v) : std::nullopt; };
  auto machineVar = keep("MDOS_MACHINE"), xdg = keep("XDG_STATE_HOME"), home = keep("HOME");
  ::setenv("MDOS_MACHINE", "/srv/m1", 1);
  EXPECT_EQ(DefaultMachineDir(), "/srv/m1");
  ::unsetenv("MDOS_MACHINE");
  ::setenv("XDG_STATE_HOME", "/home/u/.state", 1);
  EXPECT_EQ(DefaultMachineDir(), "/home/u/.state/mdos/machine");
  ::unsetenv("XDG_STATE_HOME");
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DefaultMachineDir(), "/home/u/.local/state/mdos/machine");
  auto restore = [](const char* n, const std::optional<std::string>& v) {
    if (v) ::setenv(n, v->c_str(), 1);
    else ::unsetenv(n);
  };
  // The environment belongs to the whole process, so later tests would see the changed values. The
  // checks above are EXPECTs, which lets a failing one still reach these lines.
  restore("MDOS_MACHINE", machineVar);
  restore("XDG_STATE_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
