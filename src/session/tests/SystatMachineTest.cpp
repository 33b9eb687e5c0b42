// The status window over a throw-away machine with a fixed system image:
// the machine's source lists the own station's consoles, printers and
// ports as the OS layer reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"
#include "mdos/Init.h"
#include "mdos/Status.h"
#include "mdos/SysCalls.h"
#include "session/SystatWindow.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Memory.h"
#include "ui/StartupSettings.h"

namespace session {
namespace {

using namespace toolkit;

// Builds a system image with two stations of four consoles each and runs the OS layer on it as
// station 1, console 5. The tests then use the overload of OpenSystat that takes no source.
class SystatMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared so that values from the shell that starts the tests cannot reach the code under
    // test.
    for (const char* v : {"DURARARI", "DODUDIZ", "USERNAME", "GROUPNAME", "APPEND"}) unsetenv(v);
    std::filesystem::create_directories(m.Drive('C') + "/floppy");
    m.cfg.drives.push_back({'A', m.Drive('C') + "/floppy", machine::TDriveKind::Removable, "", ""});
    m.cfg.machineNumber = 3;
    m.cfg.machineName = "NODE";
    m.cfg.stations.assign(2, machine::TStationConfig{});
    std::uint16_t tmp[8] = {};
    for (std::uint8_t v = 0; v < 8; ++v) {
      machine::TPdSpec proc;
      proc.name = "Tmp" + std::to_string(v);
      proc.system = true;
      proc.vc = v;
      proc.memBlocks = {2000};
      tmp[v] = bld.AddPd(proc);
    }
    machine::TPdSpec me;
    me.name = "ZELK2";
    me.vc = 5;
    me.parent = tmp[5];
    me.memBlocks = {4000};
    const std::uint16_t own = bld.AddPd(me);
    // Consoles 0-3 go to station 0 and 4-7 to station 1. Console 5 belongs to ZELK2 instead of its
    // Tmp5, which is why the second process row must show that name.
    for (std::uint8_t v = 0; v < 8; ++v) bld.AddConsole(v < 4 ? 0 : 1, v == 5 ? own : tmp[v]);
    for (int p = 0; p < 3; ++p) bld.AddPrinter();
    bld.AddAux();
    bld.SetRunningPd(own);
    bld.SetSystemDir("C:\\MDOS\\");
    // Bit 2 is drive C, so the window is expected to show " --C------------- ".
    bld.SetOpenFileDrives(0x0004);
    m.cfg.ownPd = own;
    // A failed ASSERT leaves SetUp early, and the test body is then skipped instead of running on
    // a half-built machine.
    ASSERT_TRUE(m.UseImage(bld.Image())) << m.LastError();
    // The OS state is global, so it is put back to its defaults before the layer starts on the new
    // image.
    mdos::Os() = mdos::TOsState{};
    mdos::TFault f = mdos::StartOsLayer(mdos::Os());
    ASSERT_FALSE(f) << f.output;
    // Must follow StartOsLayer, because the console range is taken from the state that the layer
    // has just been started on.
    ui::Startup().firstVC = mdos::Os().StationFirstVC;
    ui::Startup().lastVC = mdos::Os().StationLastVC;
    ui::Startup().consoleId = "5";
    SimulateAvailableMemory(std::nullopt);
  }
  // The startup settings are global too; without this the console range and id would carry over
  // into later tests.
  void TearDown() override { ui::Startup() = ui::TStartupSettings{}; }

  machine::TTestMachine m;
  machine::TSysdatBuilder bld;
};

TEST_F(SystatMachine, ListsTheOwnStationAsTheLayerReadsIt) {
  THeadlessDriver driver(80, 25);
  TApplication app(driver);
  app.InitViews();
  TWindow* window = nullptr;
  TSystatWindow* systat = OpenSystat(*app.desktop, window);
  ASSERT_NE(systat, nullptr);
  ASSERT_EQ(window, systat);
  // Takes window coordinates and converts them, so the checks hold wherever the window sits on the
  // screen.
  auto shown = [&](int x, int y, int w) {
    const TPoint p = systat->MakeGlobal({x, y});
    return driver.Text(p.x, p.y, w);
  };
  // Both lists use the same screen rows, so the process rows are copied out before the mode
  // changes and the printers overwrite them.
  std::vector<std::string> processRows, printerRows;
  UpdateSystat(window);
  app.FlushScreen();
  for (int y = 3; y <= 10; ++y) processRows.push_back(shown(2, y, 72));
  systat->state.mode = kSystatPrinters;
  UpdateSystat(window);
  app.FlushScreen();
  for (int y = 3; y <= 4; ++y) printerRows.push_back(shown(2, y, 72));

  // Consoles 4-7 of station 1, in list order, then blank rows.
  for (unsigned v = 4; v <= 7; ++v) EXPECT_EQ(processRows[v - 4], mdos::ProcessLine(v, false)) << v;
  EXPECT_NE(processRows[1].find("ZELK2"), std::string::npos) << processRows[1];
  for (int r = 4; r < 8; ++r) EXPECT_EQ(processRows[static_cast<std::size_t>(r)], std::string(72, ' '));
  EXPECT_EQ(printerRows[0].substr(2, 12), mdos::PrinterCell(0));
  EXPECT_EQ(printerRows[1].substr(2, 12), mdos::PrinterCell(1));
  // Blocks run down the columns, eight to a column, so the second cell of the second row is block
  // 8 + 1 = 9. Only three printers were added, so it stays blank.
  EXPECT_EQ(printerRows[1].substr(16, 12), std::string(12, ' ')) << "no block 9";
  // The fixed part is 22 characters long; the 23rd is the first letter of the machine name, and
  // the rest of the name is not compared here.
  EXPECT_EQ(shown(5, 12, 40).substr(0, 23), "Station=1  Console=5  " + mdos::MachineNameText().substr(0, 1));
  EXPECT_EQ(shown(56, 12, 18), " --C------------- ");
  // A terminal station has no activity indicator.
  EXPECT_EQ(shown(72, 15, 1), " ");
}

}  // namespace
}  // namespace session
