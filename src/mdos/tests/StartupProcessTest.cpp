// Start-up of the OS layer as a real process on a fixed machine: every
// refusal with its exact output and exit code, and the state of a good start.

#include <gtest/gtest.h>

#include <cctype>
#include <pwd.h>
#include <unistd.h>

#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/tests/ProbeRunner.h"

namespace mdos {
namespace {

// Returns the login of the effective user, or an empty string when the password database has no
// entry for it. The name is copied into the result, so nobody keeps a pointer into the buffer of
// getpwuid.
std::string HostLogin() {
  const passwd* pw = getpwuid(geteuid());
  return pw ? pw->pw_name : "";
}

// Builds one fixed-width line. resize pads with blanks or cuts at 13 characters: "OTTO" gets nine
// blanks, which puts the group under GROUP in the header. The digits go in unchecked, so a test
// can pass bad ones such as "000a".
std::string UserLine(const std::string& digits, std::string user, std::string group) {
  user.resize(13, ' ');
  group.resize(13, ' ');
  return digits + " " + user + group + "\r\n";
}

const std::string kHeader = "GGUU USER         GROUP\r\n";
// The digits are two hexadecimal pairs, group then user: 0005 is group 0, user 5, the numbers that
// the configured user has. The start therefore resolves to CLERK in SALES. kHeader must stay
// defined above, because both strings are built at start-up in order of definition.
const std::string kGoodFile = kHeader + UserLine("0003", "OTTO", "SALES") + UserLine("0005", "CLERK", "SALES") +
                              UserLine("0100", "BOSS", "ADMIN");

// The defaults describe a machine that starts without a refusal, so a case names only what
// differs. Designated initialisers must follow the declaration order, so moving a field means
// reordering the cases that set it.
struct TStartCase {
  const char* title;
  // Machine set-up.
  std::uint8_t dosVersion = 0x64;
  bool pdOutsideSysdat = false;
  const char* parentName = "Tmp6";
  std::uint16_t securityArea = 0;  // 0: no layout the program knows
  const char* userFile = nullptr;  // nullptr: no USER.INF
  std::vector<std::string> env;
  // Expected.
  int exitCode = 0;
  std::string output;              // whole output when exitCode != 0
  std::vector<std::string> parts;  // pieces of the state line otherwise
};

// googletest finds this overload by argument-dependent lookup and prints the title instead of the
// raw bytes of the case.
void PrintTo(const TStartCase& c, std::ostream* os) { *os << c.title; }

class StartupProcess : public ::testing::TestWithParam<TStartCase> {};

TEST_P(StartupProcess, ExitCodeAndOutput) {
  const TStartCase& c = GetParam();
  machine::TTestMachine m;
  // Stations: 0 = main console (VC 0..3), 1 = VC 4, 2 = VC 5, 3 = VC 6..9.
  m.cfg.stations.assign(4, machine::TStationConfig{});
  // The console counts 4 + 1 + 1 + 4 make the ten VCs of the stations table below; the two have to
  // be changed together.
  m.cfg.stations[0].consoles = 4;
  m.cfg.stations[1].consoles = 1;
  m.cfg.stations[2].consoles = 1;
  m.cfg.stations[3].consoles = 4;
  m.cfg.dosVersionMinor = c.dosVersion;
  m.cfg.systemDir = "C:\\MDOS\\";
  m.cfg.security = c.securityArea != 0;
  m.cfg.securityArea = c.securityArea;
  m.cfg.users = {machine::TUserConfig{HostLogin(), 5, 0, 0x0DD0}};

  machine::TSysdatBuilder b;
  // The index is the VC, the value its station. VC 6 lies in station 3, which holds 6 to 9, hence
  // "station=3", "first=6" and "last=9" in the expected state.
  const std::uint8_t stations[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  std::uint16_t tmp[10] = {};
  for (std::uint8_t vc = 0; vc < 10; ++vc) {
    machine::TPdSpec proc;
    // Only the process on VC 6 takes the name from the case, as it becomes the parent of ZELK2.
    // The parent check is thus tested without touching the other consoles.
    proc.name = vc == 6 ? c.parentName : "Tmp" + std::to_string(vc);
    proc.system = true;
    proc.vc = vc;
    tmp[vc] = b.AddPd(proc);
  }
  machine::TPdSpec me;
  me.name = "ZELK2";
  me.vc = 6;
  me.parent = tmp[6];
  me.mode = machine::TPdOfs::ModeForeground;
  std::uint16_t own = b.AddPd(me);
  // Consoles go in by ascending VC and after the processes, since each needs the offset of its
  // owner. VC 6 belongs to ZELK2 itself, the others to their command processors.
  for (std::uint8_t vc = 0; vc < 10; ++vc) b.AddConsole(stations[vc], vc == 6 ? own : tmp[vc]);
  b.SetRunningPd(own);
  b.SetSystemDir("C:\\MDOS\\");
  b.SetSecurityLayout(c.securityArea);
  m.cfg.ownPd = own;
  // Overrides the segment alone; the offset in ownPd stays valid, so the refusal can come only
  // from the segment.
  if (c.pdOutsideSysdat) m.cfg.ownPdSegment = 0x0200;
  ASSERT_TRUE(m.UseImage(b.Image())) << m.LastError();
  // The file has no content of interest; it makes the MAILBOX directory exist below the system
  // directory.
  ASSERT_TRUE(m.WriteFile('C', "MDOS/MAILBOX/README", ""));
  if (c.userFile) {
    ASSERT_TRUE(m.WriteFile('C', "MDOS/USER.INF", c.userFile));
  }

  std::vector<std::string> env = {"MDOS_MACHINE=" + m.Dir()};
  env.insert(env.end(), c.env.begin(), c.env.end());
  // The start-up runs in a process of its own, because a refusal ends it with an exit code. The
  // probe finds the prepared machine through MDOS_MACHINE.
  testing::TProbeRun run = testing::RunProbe(env);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  if (c.exitCode != 0) {
    EXPECT_EQ(run.output, c.output);
  } else {
    ASSERT_EQ(run.output.substr(0, 3), "OK ") << run.output;
    // The added blank lets the last piece of the line match as well; the blank after "OK" does the
    // same for the first.
    std::string line = run.output.substr(0, run.output.find("\r\n")) + " ";
    // Blanks on both sides force a match of the whole piece: "user=5" does not match "user=55",
    // and "mailbox=" matches only an empty value.
    for (const auto& part : c.parts) EXPECT_NE(line.find(" " + part + " "), std::string::npos) << part << "\n" << line;
  }
}

const std::string kUserFileBadHex = kHeader + UserLine("000a", "CLERK", "SALES");
// 1040 reads as group 10h = 16 and user 40h = 64, each one above its maximum of 15 and 63. The
// valid line before it shows that the check goes on past the first entry.
const std::string kUserFileGroup16 = kHeader + UserLine("0005", "CLERK", "SALES") + UserLine("1040", "BIG", "CORP");
const std::string kUserFileDuplicate = kHeader + UserLine("0003", "OTTO", "SALES") + UserLine("0003", "ANNA", "SALES");

// Refusals give the exit code and the whole output; good starts leave exitCode at 0 and list
// pieces of the state line. The GROUPNAME case sets the right USERNAME, so that only the group can
// be refused. The DODUDIZ case supplies the file with the bad digit and still expects a start,
// which shows that the file no longer matters. The long USERNAME of 20 characters is expected cut
// to 15, "AVERYLONGUSERNA".
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupProcess,
    ::testing::Values(
        TStartCase{.title = "version 63h refused",
                   .dosVersion = 0x63,
                   .exitCode = 224,
                   .output = "\r\nERROR: Runs on Concurrent DOS / DR Multiuser DOS only.\r\n"
                             "       Version 14 64H or higher.\r\n"},
        TStartCase{.title = "version 64h accepted", .dosVersion = 0x64, .parts = {"vc=6", "station=3", "first=6", "last=9"}},
        TStartCase{.title = "PD outside SYSDAT",
                   .pdOutsideSysdat = true,
                   .exitCode = 221,
                   .output = "Multiuser DOS internal structures invalid: PD not in SYSDAT!\r\n"},
        TStartCase{.title = "parent is no command processor",
                   .parentName = "COMMAND",
                   .exitCode = 84,
                   .output = "ZELK2 ERROR: May be invoked from TmpX level only!\r\n"},
        TStartCase{.title = "parent name case matters",
                   .parentName = "TMP6",
                   .exitCode = 84,
                   .output = "ZELK2 ERROR: May be invoked from TmpX level only!\r\n"},
        TStartCase{.title = "no security layout",
                   .parts = {"group=255", "user=255", "mailbox=", "unknown=1", "sysdir=C:\\MDOS\\"}},
        TStartCase{.title = "user file missing",
                   .securityArea = 0x0330,
                   .exitCode = 46,
                   .output = "USER.INF not found\r\n"},
        TStartCase{.title = "bad hexadecimal digit",
                   .securityArea = 0x0350,
                   .userFile = kUserFileBadHex.c_str(),
                   .exitCode = 56,
                   .output = "Error in USER.INF\r\n"},
        TStartCase{.title = "group above 15",
                   .securityArea = 0x035A,
                   .userFile = kUserFileGroup16.c_str(),
                   .exitCode = 55,
                   .output = "Error reading InfFile. Max Group=15, Max User=63\r\nGroup=16  User=64\r\n"
                             "Write to programmer if your demand is higher.\r\n"},
        TStartCase{.title = "duplicate pair",
                   .securityArea = 0x0330,
                   .userFile = kUserFileDuplicate.c_str(),
                   .exitCode = 54,
                   .output = "Error: duplicate Group/User Group:0 User:3\r\nOTTO         SALES        \r\n"},
        TStartCase{.title = "USERNAME differs",
                   .securityArea = 0x0330,
                   .userFile = kGoodFile.c_str(),
                   .env = {"USERNAME=clerk"},
                   .exitCode = 214,
                   .output = "Environment Error:\r\nSET USERNAME=\"clerk\"   correct:\"CLERK\"\r\n"},
        TStartCase{.title = "GROUPNAME differs",
                   .securityArea = 0x0330,
                   .userFile = kGoodFile.c_str(),
                   .env = {"USERNAME=CLERK", "GROUPNAME=ADMIN"},
                   .exitCode = 215,
                   .output = "Environment Error:\r\nSET GROUPNAME=\"ADMIN\"  correct:\"SALES\"\r\n"},
        TStartCase{.title = "names filled from the user file",
                   .securityArea = 0x0350,
                   .userFile = kGoodFile.c_str(),
                   .parts = {"group=0", "user=5", "username=CLERK", "groupname=SALES",
                             "mailbox=C:\\MDOS\\MAILBOX\\MAIL0005.IN", "unknown=0"}},
        TStartCase{.title = "DODUDIZ switches security off",
                   .securityArea = 0x0330,
                   .userFile = kUserFileBadHex.c_str(),
                   .env = {"DODUDIZ=1", "USERNAME=anybody"},
                   .parts = {"group=255", "user=255", "username=anybody", "mailbox=", "unknown=0"}},
        TStartCase{.title = "environment read",
                   .env = {"APPEND=C:\\DATA;D:\\MORE", "USERNAME=AVERYLONGUSERNAMEXYZ"},
                   .parts = {"append=C:\\DATA;D:\\MORE", "username=AVERYLONGUSERNA", "queue=0"}},
        TStartCase{.title = "DURARARI suppresses the queue", .env = {"DURARARI=1"}, .parts = {"queue=9"}}),
    [](const ::testing::TestParamInfo<TStartCase>& p) {
      std::string n;
      // Test names may hold only letters, digits and underscores: "version 63h refused" becomes
      // "version_63h_refused". Titles must still differ after this replacement. The cast keeps
      // isalnum defined for negative char values.
      for (const char* q = p.param.title; *q; ++q) n += std::isalnum(static_cast<unsigned char>(*q)) ? *q : '_';
      return n;
    });

}  // namespace
}  // namespace mdos
