// System data images written field by field, and fixed images as the
// machine's answer.
#include <gtest/gtest.h>

#include "machine/Bytes.h"
#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/system/SysCalls.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// System data images are built here record by record and read back at raw offsets, then handed to
// a machine as the source of its answers, and last compared with what a live machine derives from
// its configuration. The builder's Add calls return the offset of the new record, and that offset
// links it to others, as owner, parent or running process. Image() is taken again after later
// builder calls whose effect is to be read.
TEST(SysdatBuilder, ProcessDescriptorFieldsLandAtTheirOffsets) {
  TSysdatBuilder b(0x0200);
  TPdSpec s;
  s.name = "WORDSTAR9";  // cut to 8
  s.state = kPsDelay;
  s.system = true;
  s.vc = 6;
  s.parent = 0x1234;
  s.defaultDrive = 3;
  s.wait = 18;
  s.auxDevice = 1;
  s.listDevice = 2;
  s.mode = TPdOfs::ModeForeground | TPdOfs::ModeSuspend;
  s.memSize = 10230;
  s.consoleFlags = 0x16;
  s.limPages = 4;
  s.globalPassword = 0xABCD;
  s.memBlocks = {100, 2000};
  std::uint16_t pd = b.AddPd(s);
  TSysdatImage img = b.Image();
  EXPECT_EQ(img.segment, 0x0200);
  // Fields are read at the descriptor's offset plus the field offset, at the width the field has,
  // so a value written too wide or in the wrong place shows up.
  EXPECT_EQ(img.Byte(pd + TPdOfs::State), kPsDelay);
  // The system flag is bit 0 of the flags word.
  EXPECT_EQ(img.Word(pd + TPdOfs::Flags), 1);
  EXPECT_EQ(img.Text(pd + TPdOfs::Name, 8), "WORDSTAR");
  EXPECT_EQ(img.Byte(pd + TPdOfs::DefaultDrive), 3);
  EXPECT_EQ(img.Word(pd + TPdOfs::Wait), 18);
  EXPECT_EQ(img.Word(pd + TPdOfs::Parent), 0x1234);
  EXPECT_EQ(img.Byte(pd + TPdOfs::Console), 6);
  EXPECT_EQ(img.Byte(pd + TPdOfs::AuxDevice), 1);
  EXPECT_EQ(img.Byte(pd + TPdOfs::ListDevice), 2);
  // The foreground and suspend bits together make 5.
  EXPECT_EQ(img.Word(pd + TPdOfs::Mode), 5);
  EXPECT_EQ(img.Word(pd + TPdOfs::MemSize), 10230);
  EXPECT_EQ(img.Word(pd + TPdOfs::ConsoleFlags), 0x16);
  EXPECT_EQ(img.Word(pd + TPdOfs::LimPages), 4);
  EXPECT_EQ(img.Word(pd + TPdOfs::GlobalPassword), 0xABCD);
  // Memory chain: two descriptors, then the end.
  std::uint16_t md = img.Word(pd + TPdOfs::MemChain);
  // Offset 0 ends the chain, so a first descriptor at 0 would mean that no memory is listed.
  ASSERT_NE(md, 0);
  EXPECT_EQ(img.Word(md + TMdOfs::Size), 100);
  std::uint16_t md2 = img.Word(md + TMdOfs::Next);
  ASSERT_NE(md2, 0);
  EXPECT_EQ(img.Word(md2 + TMdOfs::Size), 2000);
  EXPECT_EQ(img.Word(md2 + TMdOfs::Next), 0);
  EXPECT_EQ(img.Word(b.AddPd({}) + TPdOfs::MemChain), 0);
  // Drive table: every drive its own until mapped.
  b.SetPdDrive(pd, 'N', 'C');
  // Target 0 takes the drive away: its table word becomes 0 instead of pointing to a drive record.
  b.SetPdDrive(pd, 'Q', 0);
  // The image in hand was taken before the drives were mapped, so a new one is needed.
  img = b.Image();
  std::uint16_t table = img.Word(pd + TPdOfs::DriveTable);
  // Two steps: the table word for the letter gives the offset of a drive record, and its first
  // byte is the drive number. N is letter 13, so its word lies at byte 26 and leads to a record
  // holding 2, for C.
  EXPECT_EQ(img.Byte(img.Word(table + 2 * ('C' - 'A'))), 'C' - 'A');
  EXPECT_EQ(img.Byte(img.Word(table + 2 * ('N' - 'A'))), 'C' - 'A');
  EXPECT_EQ(img.Word(table + 2 * ('Q' - 'A')), 0);
}

// Checks the tables that hang off the fixed offsets of the system data: a table word holds the
// offset of a record, and the record is then read at its own field offsets.
TEST(SysdatBuilder, ConsolesPrintersPortsFlagsAndQueues) {
  TSysdatBuilder b;
  std::uint16_t tmp = b.AddPd({.name = "Tmp4", .system = true, .vc = 4});
  // Consoles are numbered in the order they are added. Four fillers take 0 to 3, so the next one
  // becomes console 4 and its table word lies at byte 8.
  for (int vc = 0; vc < 4; ++vc) b.AddConsole(0, 0);
  std::uint16_t ccb4 = b.AddConsole(2, tmp, 1, TCcbOfs::StateStopped);
  std::uint16_t lcb0 = b.AddPrinter(kOwnerMarkerDash);
  std::uint16_t lcb1 = b.AddPrinter(kOwnerFree, 4);
  std::uint16_t acb0 = b.AddAux(tmp);
  std::uint16_t flags = b.SetFlagTable(10);
  // The returned offset points past the queue name, which is read back QueueNameBelow bytes below
  // it. The trailing blank belongs to the eight-character name.
  std::uint16_t waitQ = b.AddQueueWaitObject("MMAIL05 ");
  b.SetRunningPd(tmp);
  b.SetOpenFileDrives(0x0005);
  b.SetSystemDir("C:\\MDOS");
  TSysdatImage img = b.Image();
  std::uint16_t ccbTable = img.Word(TSysdatOfs::CcbTable);
  EXPECT_EQ(img.Word(ccbTable + 2 * 4), ccb4);
  EXPECT_EQ(img.Word(ccb4 + TCcbOfs::Owner), tmp);
  EXPECT_EQ(img.Byte(ccb4 + TCcbOfs::EchoPrinter), 1);
  EXPECT_EQ(img.Byte(ccb4 + TCcbOfs::Station), 2);
  EXPECT_EQ(img.Byte(ccb4 + TCcbOfs::Vc), 4);
  EXPECT_EQ(img.Word(ccb4 + TCcbOfs::State), 0x80);
  EXPECT_EQ(img.Byte(TSysdatOfs::LcbCount), 2);
  EXPECT_EQ(img.Byte(TSysdatOfs::AcbCount), 1);
  EXPECT_EQ(img.Word(img.Word(TSysdatOfs::LcbTable)), lcb0);
  EXPECT_EQ(img.Word(img.Word(TSysdatOfs::LcbTable) + 2), lcb1);
  EXPECT_EQ(img.Word(lcb0 + TLcbOfs::Owner), kOwnerMarkerDash);
  EXPECT_EQ(img.Byte(lcb1 + TLcbOfs::EchoVc), 4);
  EXPECT_EQ(img.Word(img.Word(TSysdatOfs::AcbTable)), acb0);
  EXPECT_EQ(img.Word(acb0 + TAcbOfs::Owner), tmp);
  EXPECT_EQ(img.Word(TSysdatOfs::FlagTable), flags);
  EXPECT_EQ(img.Text(waitQ - TPdOfs::QueueNameBelow, 8), "MMAIL05 ");
  EXPECT_EQ(img.Word(TSysdatOfs::RunningPd), tmp);
  EXPECT_EQ(img.Word(TSysdatOfs::OpenFileDrives), 5);
  std::uint16_t rec = SE_SystemDirRecord(tmp);
  // The path has seven characters, so reading eight also proves the zero byte that ends it.
  EXPECT_EQ(img.Text(rec + TSysDirRecOfs::Path, 8), std::string("C:\\MDOS") + '\0');
  EXPECT_EQ(img.Byte(rec + TSysDirRecOfs::Path + 67), 0);
  // The entry is a far pointer: offset in the first word, segment in the second.
  EXPECT_EQ(img.Word(TSysdatOfs::SystemEntry + 2), img.segment);
}

// Builds one image per layout and checks that the probes of the other two stay 0, since a program
// finds the area by the one probe that matches.
TEST(SysdatBuilder, SecurityLayoutsSetExactlyOneProbe) {
  for (int i = 0; i < 3; ++i) {
    TSysdatBuilder b;
    b.SetSecurityLayout(TSecurityLayout::Area[i]);
    b.SetSecurityEntry(2, "REPORT", 5, 1, 0x0DD0, 0x1234);
    TSysdatImage img = b.Image();
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(img.Word(TSecurityLayout::Probe[j]), i == j ? TSecurityLayout::Area[i] : 0) << i << j;
    EXPECT_EQ(TSecurityLayout::Probe[i] - TSecurityLayout::Area[i], TSecurityLayout::ProbeDistance);
    // Entries are 32 bytes long, so entry 2 starts 64 bytes into the area.
    std::uint16_t e = static_cast<std::uint16_t>(TSecurityLayout::Area[i] + 2 * 32);
    // Names are filled with blanks to eight characters.
    EXPECT_EQ(img.Text(e + TSecEntryOfs::Name, 8), "REPORT  ");
    EXPECT_EQ(img.Byte(e + TSecEntryOfs::User), 5);
    EXPECT_EQ(img.Byte(e + TSecEntryOfs::Group), 1);
    EXPECT_EQ(img.Word(e + TSecEntryOfs::Rights), 0x0DD0);
    EXPECT_EQ(img.Word(e + TSecEntryOfs::Password), 0x1234);
  }
}

// Once an image is in use, segment, own process descriptor and memory reads must all come from it,
// not from the machine's live state.
TEST(SysdatFixedImage, TheMachineAnswersFromTheImageFile) {
  TTestMachine m;
  TSysdatBuilder b(0x0345);
  std::uint16_t tmp = b.AddPd({.name = "Tmp0", .system = true});
  // The parent is given as an offset, so Tmp0 has to be added before the process that names it.
  std::uint16_t me = b.AddPd({.name = "ZELK2", .vc = 0, .parent = tmp});
  b.AddConsole(0, me);
  b.SetRunningPd(me);
  ASSERT_TRUE(m.UseImage(b.Image())) << m.LastError();
  // The segment given to the builder is the one the machine reports.
  EXPECT_EQ(S_Sysdat(), 0x0345);
  TFarPtr p = P_PdAddr();
  EXPECT_EQ(p.seg, 0x0345);
  EXPECT_EQ(p.off, me);
  TSysdatImage img = S_ReadSysdat();
  // The full read must match byte for byte; the short read below fetches one field by offset
  // alone.
  EXPECT_EQ(img.bytes, b.Image().bytes);
  std::array<std::uint8_t, 8> name{};
  S_ReadSysdatBytes(tmp + TPdOfs::Name, name);
  EXPECT_EQ(GetText(name, 0, 8), "Tmp0    ");
  // The own PD outside SYSDAT: the refusal the program must give.
  m.cfg.ownPdSegment = 0x0999;
  ASSERT_TRUE(m.Apply());
  // A program that addresses its descriptor through the system data segment would read the wrong
  // memory here, so the two segments must be seen to differ.
  EXPECT_NE(P_PdAddr().seg, S_Sysdat());
  // The configured DOS version answers 4451h.
  m.cfg.dosVersionMinor = 0x63;
  ASSERT_TRUE(m.Apply());
  // The configured minor version fills the low byte, 63h, under the high byte 14h.
  EXPECT_EQ(Dos_OsVersion(), 0x1463);
}

TEST(SysdatLive, TheOwnDriveTableShowsMappedDrives) {
  TTestMachine m;
  // N: has no host directory of its own; it stands for a directory on C:.
  m.cfg.drives.push_back({'N', "", TDriveKind::Fixed, "C:\\WORK", ""});
  // Writing the file creates the work directory, which the mapping needs to find when Apply runs.
  ASSERT_TRUE(m.WriteFile('C', "work/x.txt", "x"));
  ASSERT_TRUE(m.Apply()) << m.LastError();
  TSysdatImage sd = S_ReadSysdat();
  std::uint16_t table = sd.Word(P_PdAddr().off + TPdOfs::DriveTable);
  ASSERT_NE(table, 0);
  // Gives the table word for a drive letter, 0 when there is no such drive.
  auto entry = [&](char l) { return sd.Word(static_cast<std::uint16_t>(table + 2 * (l - 'A'))); };
  ASSERT_NE(entry('C'), 0);
  EXPECT_EQ(sd.Byte(entry('C')), 'C' - 'A');
  ASSERT_NE(entry('N'), 0);
  EXPECT_EQ(sd.Byte(entry('N')), 'C' - 'A');  // N: is mapped into C:
  EXPECT_EQ(entry('D'), 0);                    // no such drive
}

TEST(SysdatLive, PrintMapOfTheOwnConsole) {
  TTestMachine m;
  m.cfg.stations[0].printMap.lpt = {0, 255, 255};
  m.cfg.stations[0].printMap.com = {1, 255};
  ASSERT_TRUE(m.Apply());
  std::array<std::uint8_t, 10> buf{};
  // The filler differs from the expected values, so a byte that the call leaves alone cannot pass
  // for an answer.
  buf.fill(0x77);
  ASSERT_EQ(S_PrintMap(buf), kErrNone);
  // The three LPT entries start at byte 2 and the two COM entries at byte 6.
  EXPECT_EQ(buf[2], 0);
  EXPECT_EQ(buf[3], 255);
  EXPECT_EQ(buf[4], 255);
  EXPECT_EQ(buf[6], 1);
  EXPECT_EQ(buf[7], 255);
  EXPECT_EQ(SE_SwitchScreen(2, 0), kErrNone);
  EXPECT_EQ(SE_SwitchScreen(99, 0), kErrInvalidFunction);
}

}  // namespace
