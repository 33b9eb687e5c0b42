/*
 * Checks the status texts and station lookup against system images built in memory, without
 * starting a machine. A TSysdatBuilder collects processes, consoles and devices, Image() turns
 * them into an image, and a TSysdat over its view is handed to the function under test together
 * with a TOsState that says which console and station are the own ones. The fixtures build a new
 * image for every text they request, so a test may alter the builder between two calls. Expected
 * texts are compared by exact column, since the results are fixed-width lines and cells.
 */
#include <gtest/gtest.h>

#include "machine/system/Sysdat.h"
#include "mdos/Init.h"
#include "mdos/PrintMap.h"
#include "mdos/Status.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {
namespace {

// A line of `width` blanks with texts placed at 1-based columns.
std::string Cols(std::size_t width, std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  // Column 1 is index 0, hence col - 1. Columns start at 1; a 0 would wrap round to a huge
  // position.
  std::string s(width, ' ');
  for (const auto& [col, text] : parts) PutAt(s, col - 1, text);
  return s;
}

// A terminal layout: the main console (VCs 0..3, station 0), station 1 with
// VCs 4..7 and station 2 with VCs 8..9. Every console is owned by its own
// command processor "TmpN" unless a test adds an application.
class TerminalImage {
 public:
  // Adds each process before its console, because the console needs the offset of its owner. The
  // values return in the expected lines: 1000 paragraphs as " 16", list device 1, auxiliary device
  // 0 and default drive 2 as "C:".
  TerminalImage() {
    const std::uint8_t stations[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    for (std::uint8_t vc = 0; vc < 10; ++vc) {
      machine::TPdSpec tmp;
      tmp.name = "Tmp" + std::to_string(vc);
      tmp.system = true;
      tmp.vc = vc;
      tmp.state = machine::kPsReadQueue;
      tmp.waitObject = b.AddQueueWaitObject("CONIN   ");
      tmp.memBlocks = {1000};
      tmp.listDevice = 1;
      tmp.auxDevice = 0;
      tmp.defaultDrive = 2;
      tmpPd[vc] = b.AddPd(tmp);
      ccb[vc] = b.AddConsole(stations[vc], tmpPd[vc]);
    }
  }
  machine::TSysdatBuilder b;
  // Offsets handed out by the builder, indexed by VC. Tests use them as parents of applications
  // and to patch single fields of a console.
  std::uint16_t tmpPd[10] = {};
  std::uint16_t ccb[10] = {};
};

// The search goes down and up from the own console while the station number stays the same: from 6
// it reaches 4 and 7. With a count of 7 only VCs 0 to 6 exist, so from 5 the last one is 6
// although the image also assigns 7 to station 1.
TEST(IdentifyStation, WalksTheOwnStationOnly) {
  TerminalImage t;
  machine::TSysdatImage img = t.b.Image();
  TSysdat sys(img.View());
  const struct {
    std::uint8_t own;
    unsigned count;
    std::uint8_t station, first, last;
  } cases[] = {
      {6, 10, 1, 4, 7},  // middle of a terminal
      {4, 10, 1, 4, 7},  // its first console
      {7, 10, 1, 4, 7},  // its last console
      {0, 10, 0, 0, 3},  // the main console
      {2, 10, 0, 0, 3},
      {9, 10, 2, 8, 9},  // the last console of the machine
      {5, 7, 1, 4, 6},   // the walk up stops before the console count
  };
  for (const auto& c : cases) {
    // A fresh state for each case, so a field that IdentifyStation left unset cannot pass with the
    // value of the case before.
    TOsState os;
    os.OwnVC = c.own;
    IdentifyStation(sys, c.count, os);
    EXPECT_EQ(os.StationNo, c.station) << int(c.own);
    EXPECT_EQ(os.StationFirstVC, c.first) << int(c.own);
    EXPECT_EQ(os.StationLastVC, c.last) << int(c.own);
    EXPECT_EQ(os.OwnCCB, t.ccb[c.own]) << int(c.own);
  }
}

// Station 1 owns VCs 1 to 11 here, more than the limit. From 11 the walk down ends at 4, and from
// 1 the walk up ends at 8: eight consoles each time, the own one included.
TEST(IdentifyStation, AStationSpansAtMostEightConsoles) {
  machine::TSysdatBuilder b;
  for (std::uint8_t vc = 0; vc < 12; ++vc) {
    machine::TPdSpec tmp;
    tmp.name = "Tmp";
    tmp.vc = vc;
    b.AddConsole(vc == 0 ? 0 : 1, b.AddPd(tmp));
  }
  machine::TSysdatImage img = b.Image();
  TSysdat sys(img.View());
  TOsState os;
  os.OwnVC = 11;
  IdentifyStation(sys, 12, os);
  EXPECT_EQ(os.StationFirstVC, 4);
  EXPECT_EQ(os.StationLastVC, 11);
  os.OwnVC = 1;
  IdentifyStation(sys, 12, os);
  EXPECT_EQ(os.StationFirstVC, 1);  // console 0 belongs to the main console
  EXPECT_EQ(os.StationLastVC, 8);
}

// Sets the own console to 6 on station 1, matching TerminalImage. The state is filled by hand, so
// these tests do not depend on IdentifyStation.
class ProcessLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os.OwnVC = 6;
    os.StationNo = 1;
    os.StationFirstVC = 4;
    os.StationLastVC = 7;
  }
  std::string Line(unsigned vc, bool all) {
    // A new image for each line makes earlier changes to the builder visible. img must be replaced
    // before sys, which looks into it, and has to live as long as sys is used.
    img = t.b.Image();
    sys = TSysdat(img.View());
    return ProcessLine(sys, os, vc, all);
  }
  // An application on console vc, owning it.
  std::uint16_t App(std::uint8_t vc, machine::TPdSpec proc) {
    // Overwrites vc and parent of the given process, then patches the owner word of the console,
    // so the command processor stays in the image but no longer owns it. A second call for the
    // same console makes the newer process the owner. The returned offset lets a test change the
    // process later.
    proc.vc = vc;
    proc.parent = t.tmpPd[vc];
    std::uint16_t pd = t.b.AddPd(proc);
    t.b.SetWord(static_cast<std::uint16_t>(t.ccb[vc] + machine::TCcbOfs::Owner), pd);
    return pd;
  }
  TerminalImage t;
  machine::TSysdatImage img;
  TSysdat sys;
  TOsState os;
};

// A console still owned by its command processor shows only its number and devices when all is
// false; with true it also gets name, state, queue and memory.
TEST_F(ProcessLineTest, CommandProcessorInApplicAndAllMode) {
  // 1000 paragraphs round up to 16 KB.
  EXPECT_EQ(Line(5, false), Cols(72, {{1, "   5"}, {46, "  1"}, {49, "  -"}, {53, "  0"}, {57, "C:"}}));
  EXPECT_EQ(Line(5, true), Cols(72, {{1, "   5"},
                                     {6, "Tmp5    "},
                                     {16, "rd_queue"},
                                     {26, "CONIN   "},
                                     {42, " 16"},
                                     {46, "  1"},
                                     {49, "  -"},
                                     {53, "  0"},
                                     {57, "C:"}}));
  // The own console carries the mark in column 5.
  EXPECT_EQ(Line(6, true).substr(0, 13), "   6\x1DTmp6    ");
  // Without all, the mark of the own console is left out along with the name.
  EXPECT_EQ(Line(6, false).substr(0, 13), "   6         ");
}

// Each block is rounded up by itself: 100 paragraphs give 16 KB and 2000 give 32 KB, together 48.
// The non-zero global password appears as "GPass", the suspend mode as "Susp".
TEST_F(ProcessLineTest, ApplicationDetails) {
  machine::TPdSpec word;
  word.name = "WORD";
  word.state = machine::kPsDelay;
  word.wait = 18;
  word.memBlocks = {100, 2000};
  word.listDevice = 2;
  word.auxDevice = 1;
  word.defaultDrive = 3;
  word.globalPassword = 0x4711;
  word.mode = machine::TPdOfs::ModeSuspend;
  App(5, word);
  EXPECT_EQ(Line(5, false), Cols(72, {{1, "   5"},
                                      {6, "WORD    "},
                                      {16, "delay"},
                                      {24, "   18"},
                                      {42, " 48"},
                                      {46, "  2"},
                                      {49, "  -"},
                                      {53, "  1"},
                                      {57, "D:"},
                                      {60, "GPass"},
                                      {66, "Susp"}}));
}

TEST_F(ProcessLineTest, WaitingOnQueueAndFlag) {
  machine::TPdSpec mail;
  mail.name = "MAILER";
  mail.state = machine::kPsReadQueue;
  mail.waitObject = t.b.AddQueueWaitObject("MMAIL05 ");
  App(4, mail);
  // Column 16 is index 15. The state takes ten places, then the queue name follows with its
  // padding to eight characters.
  EXPECT_EQ(Line(4, false).substr(15, 18), "rd_queue  MMAIL05 ");

  std::uint16_t flags = t.b.SetFlagTable(20);
  machine::TPdSpec waiter;
  waiter.name = "WAITER";
  waiter.state = machine::kPsFlagWait;
  // An entry of the flag table takes three bytes, so flags + 39 is the address of flag 13, and the
  // line has to turn the address back into that number.
  waiter.waitObject = static_cast<std::uint16_t>(flags + 3 * 13);
  App(7, waiter);
  EXPECT_EQ(Line(7, false).substr(15, 13), "flagwait   13");
}

// One process is patched from state to state. 10 and 200 lie beyond the known states and must give
// "ERROR" rather than an index past the names.
TEST_F(ProcessLineTest, StateNamesAndUnknownState) {
  const struct {
    std::uint8_t state;
    const char* name;
  } cases[] = {{0, "ready to run"}, {1, "polling device"}, {3, "swap"},    {4, "terminating"},
               {5, "sleep"},        {7, "wr_queue"},       {9, "CIOwt=^[S]uspended"}, {10, "ERROR"},
               {200, "ERROR"}};
  machine::TPdSpec app;
  app.name = "APP";
  std::uint16_t pd = App(4, app);
  for (const auto& c : cases) {
    t.b.SetByte(static_cast<std::uint16_t>(pd + machine::TPdOfs::State), c.state);
    std::string line = Line(4, false);
    EXPECT_EQ(line.substr(15, std::string(c.name).size()), c.name) << int(c.state);
    if (c.state == 7) continue;  // wr_queue carries the queue name
    // After the name everything up to column 41 must be blank, as memory starts at column 42. This
    // catches remains of a queue or flag in states that have none.
    EXPECT_EQ(line.substr(15 + std::string(c.name).size(), 41 - 15 - std::string(c.name).size()),
              std::string(41 - 15 - std::string(c.name).size(), ' '))
        << int(c.state);
  }
}

// The state bits win over the printer number: 0080h gives ^S even with echo 2, and also when
// 0100h, which alone gives ^O, is set too. 0200h changes nothing, so the number 1 appears. 255
// stands for no printer and prints as a dash.
TEST_F(ProcessLineTest, PrinterEchoColumn) {
  const struct {
    std::uint16_t state;
    std::uint8_t echo;
    const char* text;
  } cases[] = {
      {0x0000, 255, "  -"}, {0x0000, 2, "  2"},   {0x0080, 2, " ^S"},   {0x0180, 255, " ^S"},
      {0x0100, 1, " ^O"},   {0x0200, 1, "  1"},   {0x0000, 123, "123"},
  };
  for (const auto& c : cases) {
    t.b.SetWord(static_cast<std::uint16_t>(t.ccb[4] + machine::TCcbOfs::State), c.state);
    t.b.SetByte(static_cast<std::uint16_t>(t.ccb[4] + machine::TCcbOfs::EchoPrinter), c.echo);
    EXPECT_EQ(Line(4, false).substr(48, 3), c.text) << c.state << " " << int(c.echo);
  }
}

// Each block counts in steps of 1024 paragraphs, or 16 KB. 1024 stays at 16 while 1025 needs 32,
// and FFFFh rounds up to 64 steps, 1024 KB, without overflowing 16 bits.
TEST_F(ProcessLineTest, MemoryOfAProcess) {
  const struct {
    std::vector<std::uint16_t> blocks;
    unsigned kb;
  } cases[] = {
      {{}, 0},
      {{100, 2000}, 48},
      {{1}, 16},
      {{1024}, 16},
      {{1025}, 32},
      {{1, 1, 1, 1, 1, 1}, 96},
      {{1, 1, 1, 1, 1, 1, 1, 1}, 96},  // only the first six descriptors count
      {{0xFFFF}, 1024},
  };
  for (const auto& c : cases) {
    machine::TPdSpec p;
    p.memBlocks = c.blocks;
    std::uint16_t pd = t.b.AddPd(p);
    img = t.b.Image();
    TSysdat s(img.View());
    EXPECT_EQ(ProcessMemoryKB(s, pd), c.kb) << c.blocks.size();
  }
}

// Sees the machine from console 5 of station 1. LISTER runs on the same station and FOREIGN on VC
// 9 of station 2, so a test picks the holder by offset to get a near or a distant one.
class CellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os.OwnVC = 5;
    os.StationNo = 1;
    os.StationFirstVC = 4;
    os.StationLastVC = 7;
    machine::TPdSpec lister;
    lister.name = "LISTER";
    lister.vc = 5;
    ownPd = t.b.AddPd(lister);
    lister.name = "FOREIGN";
    lister.vc = 9;
    otherPd = t.b.AddPd(lister);
  }
  std::string Printer(unsigned n) {
    img = t.b.Image();
    sys = TSysdat(img.View());
    return PrinterCell(sys, os, n);
  }
  std::string Aux(unsigned n) {
    img = t.b.Image();
    sys = TSysdat(img.View());
    return AuxCell(sys, os, n);
  }
  TerminalImage t;
  machine::TSysdatImage img;
  TSysdat sys;
  TOsState os;
  std::uint16_t ownPd = 0;
  std::uint16_t otherPd = 0;
};

// Holders on the own terminal are shown by name or VC, others only by their station, as in "(PC
// 2)". Printer 8 is held by LISTER but echoes console 8 of station 2, and the echo decides.
// Numbers without a printer give 12 blanks, so the cell keeps its width.
TEST_F(CellTest, PrinterHolders) {
  t.b.AddPrinter();                                 // 0: free
  t.b.AddPrinter(machine::kOwnerFree, 3);           // 1: echoes console 3 (main console)
  t.b.AddPrinter(machine::kOwnerFree, 6);           // 2: echoes console 6 of the own terminal
  t.b.AddPrinter(ownPd);                            // 3: held by a process of the own terminal
  t.b.AddPrinter(otherPd);                          // 4: held by a process of station 2
  t.b.AddPrinter(machine::kOwnerMarkerDash);        // 5
  t.b.AddPrinter(0xFF42);                           // 6: another marker
  t.b.AddPrinter(machine::kOwnerFreeMarker);        // 7: free
  t.b.AddPrinter(ownPd, 8);                         // 8: the echo wins over the owner
  // The literal is split after \xCD because a hexadecimal escape takes in every following hex
  // digit; the 0 would become part of it.
  EXPECT_EQ(Printer(0), " \xCD" "0" + std::string(9, ' '));
  EXPECT_EQ(Printer(1), " \xCD" "1 (PC  0) ");
  EXPECT_EQ(Printer(2), " \xCD" "2 VC6\x1A^P  ");
  EXPECT_EQ(Printer(3), "  3 LISTER  ");
  EXPECT_EQ(Printer(4), "  4 (PC  2) ");
  EXPECT_EQ(Printer(5), "  5  ---    ");
  EXPECT_EQ(Printer(6), "  6  ***    ");
  EXPECT_EQ(Printer(7), "  7         ");
  EXPECT_EQ(Printer(8), "  8 (PC  2) ");
  EXPECT_EQ(Printer(9), std::string(12, ' '));
  EXPECT_EQ(Printer(39), std::string(12, ' '));
}

// From station 0 the same foreign holders appear with their process name or VC instead of a
// station number.
TEST_F(CellTest, MainConsoleNamesEverything) {
  os.OwnVC = 0;
  os.StationNo = 0;
  os.StationFirstVC = 0;
  os.StationLastVC = 3;
  t.b.AddPrinter(otherPd);
  t.b.AddPrinter(machine::kOwnerFree, 9);
  EXPECT_EQ(Printer(0), " \xCD" "0 FOREIGN ");
  EXPECT_EQ(Printer(1), " \xCD" "1 VC9\x1A^P  ");
  t.b.AddAux(otherPd);
  EXPECT_EQ(Aux(0), "  0 FOREIGN ");
}

// Three printers and three auxiliary devices are present, and each kind counts from 0. Number 3
// must be blank in both, so neither cell may run on into the entries of the other.
TEST_F(CellTest, AuxHoldersAndTheCount) {
  t.b.AddPrinter();
  t.b.AddPrinter();
  t.b.AddPrinter();
  t.b.AddAux(ownPd);
  t.b.AddAux(otherPd);
  t.b.AddAux(machine::kOwnerMarkerDash);
  EXPECT_EQ(Aux(0), "  0 LISTER  ");
  EXPECT_EQ(Aux(1), "  1 (PC  2) ");
  EXPECT_EQ(Aux(2), "  2  ---    ");
  EXPECT_EQ(Aux(3), std::string(12, ' '));
  EXPECT_EQ(Printer(3), std::string(12, ' '));
  EXPECT_EQ(Printer(8), std::string(12, ' '));
}

// LIM counts pages of 16 KB: 4 give 64. The MEM values fit (mem + 10) / 64 in 16 bits: 10230 gives
// 10240 / 64 = 160, while 65530 wraps to 4 and gives 0. In the flags 10h switches Id, 04h Su and
// 02h Bk, so 16h turns on all three; Vfy comes from the separate argument.
TEST(ConsoleFlagsText, SizesAndSwitches) {
  const struct {
    std::uint16_t lim, mem, flags;
    bool verify;
    const char* text;
  } cases[] = {
      {4, 10230, 0, false, "LIM=64 MEM=160 Id=OFF Su=OFF Bk=OFF Vfy=OFF"},
      {0, 0, 0x16, true, "LIM=0 MEM=0 Id=ON Su=ON Bk=ON Vfy=ON"},
      {1, 54, 0x10, false, "LIM=16 MEM=1 Id=ON Su=OFF Bk=OFF Vfy=OFF"},
      {0, 65530, 0x04, false, "LIM=0 MEM=0 Id=OFF Su=ON Bk=OFF Vfy=OFF"},  // 16-bit sum wraps
      {0, 40000, 0x02, false, "LIM=0 MEM=625 Id=OFF Su=OFF Bk=ON Vfy=OFF"},
  };
  for (const auto& c : cases) {
    machine::TSysdatBuilder b;
    machine::TPdSpec tmp;
    tmp.name = "Tmp1";
    tmp.limPages = c.lim;
    tmp.memSize = c.mem;
    tmp.consoleFlags = c.flags;
    std::uint16_t pd = b.AddPd(tmp);
    machine::TSysdatImage img = b.Image();
    TSysdat sys(img.View());
    EXPECT_EQ(ConsoleFlagsTextOf(Pd(sys, pd), c.verify), c.text);
  }
}

TEST(DriveMapOf, MappedDrivesAndTheirTargets) {
  machine::TSysdatBuilder b;
  machine::TPdSpec p;
  std::uint16_t pd = b.AddPd(p);
  b.SetPdDrive(pd, 'N', 'C');
  b.SetPdDrive(pd, 'Z', 'D');
  // An entry of 0 means not mapped, so E must stay out of the set just like C, which was never
  // entered. Unmapped letters keep a blank as target.
  b.SetPdDrive(pd, 'E', 0);
  machine::TSysdatImage img = b.Image();
  TSysdat sys(img.View());
  TDriveMap m = DriveMapOf(sys, pd);
  EXPECT_EQ(m.mapped.count(), 2u);
  EXPECT_TRUE(m.mapped.test('N' - 'A'));
  EXPECT_TRUE(m.mapped.test('Z' - 'A'));
  EXPECT_FALSE(m.mapped.test('C' - 'A'));
  EXPECT_FALSE(m.mapped.test('E' - 'A'));
  EXPECT_EQ(m.target['N' - 'A'], 'C');
  EXPECT_EQ(m.target['Z' - 'A'], 'D');
  EXPECT_EQ(m.target['C' - 'A'], ' ');
}

}  // namespace
}  // namespace mdos
