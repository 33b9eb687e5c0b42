// The call wrappers through the machine: drive kinds, true paths, logged
// drives, rights, machine name, screen switch, printer map and settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "machine/dos/Dos.h"
#include "machine/system/Registry.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/PrintMap.h"
#include "mdos/SysCalls.h"

namespace mdos {
namespace {

// Starts the OS layer inside the test process on a machine with two stations of four consoles,
// then calls the wrappers, which work on the shared Os() state. The program runs as ZELK2 on
// console 5.
class SysCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Variables of the host shell would otherwise reach the start-up and change its result, so
    // they are removed before StartOsLayer.
    for (const char* v : {"DURARARI", "DODUDIZ", "USERNAME", "GROUPNAME", "APPEND"}) unsetenv(v);
    std::filesystem::create_directories(m.Drive('C') + "/floppy");
    std::filesystem::create_directories(m.Drive('C') + "/projects");
    m.cfg.drives.push_back({'A', m.Drive('C') + "/floppy", machine::TDriveKind::Removable, "", ""});
    m.cfg.drives.push_back({'L', m.Drive('C') + "/floppy", machine::TDriveKind::Removable, "", ""});
    m.cfg.drives.push_back({'N', "", machine::TDriveKind::Fixed, "C:\\PROJECTS", ""});
    m.cfg.machineNumber = 7;
    m.cfg.machineName = "SERVER";
    m.cfg.lastDrive = 'T';
    m.cfg.stations.assign(2, machine::TStationConfig{});
    // 255 marks a port without a printer and appears as "--" in the PRINTMAP line.
    for (auto& st : m.cfg.stations) st.printMap = machine::TPrintMap{{0, 255, 255}, {1, 255}};

    std::uint16_t tmp[8] = {};
    for (std::uint8_t v = 0; v < 8; ++v) {
      machine::TPdSpec proc;
      proc.name = "Tmp" + std::to_string(v);
      proc.system = true;
      proc.vc = v;
      proc.limPages = 4;
      proc.memSize = 10230;
      tmp[v] = bld.AddPd(proc);
    }
    machine::TPdSpec me;
    me.name = "ZELK2";
    me.vc = 5;
    me.parent = tmp[5];
    std::uint16_t own = bld.AddPd(me);
    for (std::uint8_t v = 0; v < 8; ++v) bld.AddConsole(v < 4 ? 0 : 1, v == 5 ? own : tmp[v]);
    bld.SetRunningPd(own);
    bld.SetSystemDir("C:\\MDOS\\");
    bld.SetPdDrive(own, 'N', 'C');
    // Bit 0 is drive A, so 0005h stands for A and C.
    bld.SetOpenFileDrives(0x0005);
    // The offset exists only after the consoles have been added.
    ccb5 = bld.CcbOf(5);
    m.cfg.ownPd = own;
    ASSERT_TRUE(m.UseImage(bld.Image())) << m.LastError();
    // Os() outlives a single test, so it is reset before each start. The image must already be in
    // use, because StartOsLayer reads it.
    Os() = TOsState{};
    TFault f = StartOsLayer(Os());
    ASSERT_FALSE(f) << f.output;
  }
  machine::TTestMachine m;
  machine::TSysdatBuilder bld;
  std::uint16_t ccb5 = 0;
};

TEST_F(SysCalls, SystemDataReadAfresh) {
  EXPECT_EQ(OpenFileDrivesText(), " A-C------------- ");
  EXPECT_EQ(CcbOf(5), ccb5);
  EXPECT_EQ(Os().OwnCCB, ccb5);
  TDriveMap map = DriveMap();
  EXPECT_EQ(map.mapped.count(), 1u);
  EXPECT_EQ(map.target['N' - 'A'], 'C');
  // The system changes under the program: the next call sees it.
  bld.SetOpenFileDrives(0x8001);
  ASSERT_TRUE(m.UseImage(bld.Image()));
  EXPECT_EQ(OpenFileDrivesText(), " A--------------P ");
}

// L gives 15 although it is configured as removable like A. The unconfigured Q gives 15 too, as do
// characters outside A to Z; lower case is not converted.
TEST_F(SysCalls, DriveKinds) {
  const struct {
    char letter;
    std::uint8_t kind;
  } cases[] = {{'A', 0}, {'C', 1}, {'L', 15}, {'1', 15}, {'a', 15}, {'Q', 15}, {'[', 15}};
  for (const auto& c : cases) EXPECT_EQ(DriveKind(c.letter), c.kind) << c.letter;
}

TEST_F(SysCalls, StartUpState) {
  EXPECT_EQ(Os().StationNo, 1);
  EXPECT_EQ(Os().StationFirstVC, 4);
  EXPECT_EQ(Os().StationLastVC, 7);
  EXPECT_EQ(Os().LastDrive, 'T');
  EXPECT_EQ(Os().SystemDir, "C:\\MDOS\\");
  EXPECT_EQ(StationText(), "Station=1");
  EXPECT_EQ(MachineNameText().substr(0, 10), "  7 SERVER");
}

// TruePathOf takes the input, the error code and the 79-byte answer, so both outcomes can be
// tested without a drive.
TEST_F(SysCalls, TruePathOfMappedDriveRoot) {
  EXPECT_EQ(TruePath("N:\\").substr(0, 11), "C:\\projects");
  EXPECT_EQ(TruePath("C:\\PROJECTS"), "C:\\projects");
  std::array<std::uint8_t, 79> out{};
  const std::string given = "N:\\My\\\x8E";
  std::copy(given.begin(), given.end(), out.begin());
  EXPECT_EQ(TruePathOf("X:\\", 15, out), "X:\\");                // failure: the input
  EXPECT_EQ(TruePathOf("X:\\", 0, out), "N:\\my\\\x8E");       // letters after the first lowered
  // The path fills indexes 0 to 6. With a byte at 20 the 13 zeros between them belong to the
  // result, and the Z is lowered like the letters before it.
  out[20] = 'Z';                                                  // up to the last non-zero byte
  EXPECT_EQ(TruePathOf("X:\\", 0, out), std::string("N:\\my\\\x8E") + std::string(13, '\0') + "z");
}

// The text is a blank, 16 drive places and a blank, so C is at index 3. A reset clears its bit,
// and the directory search counts as the next use that logs the drive in again.
TEST_F(SysCalls, LoggedDrivesAndReset) {
  std::string text = LoggedDrivesText();
  EXPECT_EQ(text.size(), 18u);
  EXPECT_EQ(text.front(), ' ');
  EXPECT_EQ(text.back(), ' ');
  std::uint16_t before = Os().LoginVector;
  ResetDrives(DriveBit('C'));
  EXPECT_EQ(Os().LoginVector, before & ~DriveBit('C'));
  EXPECT_EQ(LoggedDrivesText()[3], '-');  // C: is logged out until its next use
  machine::TSearchRec rec;
  machine::Dos_FindFirst("C:\\*.*", 0x10, rec);
  EXPECT_EQ(LoggedDrivesText()[3], 'C');
  EXPECT_EQ(Os().LoginVector & DriveBit('C'), DriveBit('C'));
}

// Console 2 is shown first, so a switch to the own console 5 would be noticed.
TEST_F(SysCalls, SwitchScreenLeavesTheOwnConsoleAlone) {
  machine::SetShownConsole(2);
  SwitchScreen(5);  // the own console
  EXPECT_EQ(machine::ShownConsole(), 2);
  SwitchScreen(6);
  EXPECT_EQ(machine::ShownConsole(), 6);
}

TEST_F(SysCalls, PrintMapAndSettingsLines) {
  EXPECT_EQ(PrintMapText(), "PRINTMAP: LPT1= 0  LPT2=--  LPT3=--  COM1= 1  COM2=--");
  // Verify is set explicitly before each reading, and switched off again at the end so that it
  // does not carry over into another test.
  machine::Dos_SetVerify(false);
  EXPECT_EQ(ConsoleFlagsText(), "LIM=64 MEM=160 Id=OFF Su=OFF Bk=OFF Vfy=OFF");
  machine::Dos_SetVerify(true);
  EXPECT_EQ(ConsoleFlagsText(), "LIM=64 MEM=160 Id=OFF Su=OFF Bk=OFF Vfy=ON");
  machine::Dos_SetVerify(false);
}

}  // namespace
}  // namespace mdos
