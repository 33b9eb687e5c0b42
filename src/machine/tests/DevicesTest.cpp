// DOS devices in the machine's calls, printers and ports as host sinks, the
// device record and what the system data shows of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/dev/DeviceIo.h"
#include "machine/dev/DeviceNames.h"
#include "machine/dev/DeviceState.h"
#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"
#include "machine/system/Sysdat.h"
#include "machine/system/SysdatLayout.h"
#include "machine/TestMachine.h"

namespace machine {
namespace {

// Writes a whole text through one handle and returns the first error. The handle is closed even
// after a failed write, and the result of the close counts too, because a print job is delivered
// only when its handle closes.
std::uint16_t WriteDos(std::string_view path, std::string_view bytes, bool append = false) {
  std::uint16_t h = 0;
  std::uint16_t rc = append ? Dos_Append(path, h) : Dos_Create(path, 0, h);
  if (rc) return rc;
  std::size_t n = 0;
  rc = Dos_Write(h, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), n);
  std::uint16_t rc2 = Dos_Close(h);
  return rc ? rc : rc2;
}

// Reads until a call delivers no bytes or fails. The result is that of the last read, so after an
// error the text holds what came before it.
std::uint16_t ReadDos(std::string_view path, std::string& out) {
  out.clear();
  std::uint16_t h = 0;
  if (std::uint16_t rc = Dos_Open(path, kOpenRead, h)) return rc;
  std::uint8_t buf[512];
  std::size_t got = 0;
  std::uint16_t rc = 0;
  while ((rc = Dos_Read(h, buf, got)) == 0 && got) out.append(reinterpret_cast<char*>(buf), got);
  Dos_Close(h);
  return rc;
}

// Units count from zero, so LPT3 is unit 2. PRN and LPT1 share unit 0 but keep their own names, as
// do AUX and COM1.
struct TNameCase {
  const char* name;
  TDeviceKind kind;
  int unit;
  const char* device;
};

// Only the part before the dot decides, in either case: "Con.Txt" is the console, "TXT.NUL" is an
// ordinary name. The numbers end at LPT3 and COM4.
TEST(DeviceNames, EveryFormOfEveryDevice) {
  const TNameCase cases[] = {
      {"CON", TDeviceKind::Console, 0, "CON"},     {"con", TDeviceKind::Console, 0, "CON"},
      {"Con.Txt", TDeviceKind::Console, 0, "CON"}, {"NUL", TDeviceKind::Null, 0, "NUL"},
      {"NUL.TXT", TDeviceKind::Null, 0, "NUL"},    {"nul.", TDeviceKind::Null, 0, "NUL"},
      {"PRN", TDeviceKind::Printer, 0, "PRN"},     {"lpt1", TDeviceKind::Printer, 0, "LPT1"},
      {"LPT3.DOC", TDeviceKind::Printer, 2, "LPT3"}, {"AUX", TDeviceKind::Port, 0, "AUX"},
      {"com2", TDeviceKind::Port, 1, "COM2"},      {"COM4.X", TDeviceKind::Port, 3, "COM4"},
      {"LPT4", TDeviceKind::None, 0, ""},          {"LPT0", TDeviceKind::None, 0, ""},
      {"COM5", TDeviceKind::None, 0, ""},          {"CONS", TDeviceKind::None, 0, ""},
      {"NULL", TDeviceKind::None, 0, ""},          {"XNUL", TDeviceKind::None, 0, ""},
      {"TXT.NUL", TDeviceKind::None, 0, ""},       {"", TDeviceKind::None, 0, ""},
  };
  for (const auto& c : cases) {
    TDeviceName d = DeviceOfName(c.name);
    EXPECT_EQ(d.kind, c.kind) << c.name;
    EXPECT_EQ(d.unit, c.unit) << c.name;
    EXPECT_EQ(d.name, c.device) << c.name;
  }
  EXPECT_EQ(DeviceOfPath("C:\\DATA\\CON").kind, TDeviceKind::Console);
  EXPECT_EQ(DeviceOfPath("c:nul.txt").kind, TDeviceKind::Null);
  // A password after ";" is cut off before the last part is compared, so "PRN;X" is still the
  // printer.
  EXPECT_EQ(DeviceOfPath("C:\\DIR;PW\\PRN;X").kind, TDeviceKind::Printer);
  // Only the last part of a path can name a device; NUL as a directory does not count.
  EXPECT_EQ(DeviceOfPath("C:\\NUL\\FILE").kind, TDeviceKind::None);
}

TEST(DeviceNames, PrinterCommandWords) {
  // Runs of blanks separate words. Quotes keep blanks inside a word and are themselves removed.
  EXPECT_EQ(CommandWords("lp -d  QUEUE"), (std::vector<std::string>{"lp", "-d", "QUEUE"}));
  EXPECT_EQ(CommandWords("sh -c \"cat > out\""), (std::vector<std::string>{"sh", "-c", "cat > out"}));
  // An empty pair of quotes still makes a word, so a command can be given an empty argument.
  EXPECT_EQ(CommandWords("a \"\" b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(CommandWords("   ").empty());
}

TEST(DeviceNames, TextPrintersGetUtf8) {
  // In text mode the glyphs become UTF-8 while control bytes such as CR, LF and form feed pass as
  // they are; in raw mode nothing changes.
  EXPECT_EQ(PrinterBytes("A\x84\r\n\x0C", true), "A\xC3\xA4\r\n\x0C");  // a umlaut, CR LF, form feed
  EXPECT_EQ(PrinterBytes("\xC4\xB0", true), "\xE2\x94\x80\xE2\x96\x91");
  EXPECT_EQ(PrinterBytes("A\x84\xFF", false), "A\x84\xFF");
}

// A machine with three printer sinks that behave differently (a spool folder, a command that
// stores the job, a command that fails) and three ports backed by host files. Relative names in
// the sinks end up below m.Dir().
class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cfg.printerSinks = {{"spool", "", TPrinterMode::Raw}, {"", "sh -c \"cat > cmd.out\"", TPrinterMode::Raw},
                          {"", "false", TPrinterMode::Raw}};
    m.cfg.printers = 4;  // the fourth has no sink
    m.cfg.portSinks = {{"com1.out"}, {"com2.out"}, {"com3.out"}};
    m.cfg.auxPorts = 3;
    // The map turns the station's device numbers into those of the machine: LPT1 to LPT3 go to
    // printers 0 to 2, COM1 and COM2 to ports 0 and 1. COM3 has no entry, yet
    // PortsAreHostFilesOrDevices expects it to reach the third port.
    m.cfg.stations[0].printMap = TPrintMap{{0, 1, 2}, {0, 1}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "data/aux.c", "int main;\n"));
    ASSERT_TRUE(m.WriteFile('C', "data/file.txt", "hello\r\n"));
  }
  std::vector<std::string> SpoolFiles() {
    std::vector<std::string> v;
    for (const auto& n : HostDirNames(m.Dir() + "/spool")) v.push_back(n);
    return v;
  }
  TTestMachine m;
};

// Every call that takes a name treats the device names as devices: nothing
// is made on the host, and the host file aux.c stays reachable by its alias.
TEST_F(Devices, DeviceNamesInEveryCall) {
  // The listing taken here is compared at the end, so a host file made by mistake under any of the
  // names would show.
  const std::set<std::string> before = HostDirNames(m.Drive('C') + "/data");
  const char* names[] = {"NUL", "nul.txt", "C:\\DATA\\NUL", "c:\\data\\Nul.Dat", "C:\\DATA\\CON", "con",
                         "C:\\DATA\\PRN", "lpt1.txt", "AUX", "C:\\DATA\\com1.log"};
  // The bare names and FILE.TXT below resolve against this directory, the one whose listing is
  // compared.
  ASSERT_EQ(Dos_ChDir("C:\\DATA"), 0);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TDeviceName dev = DeviceOfPath(name);
    TStdoutCapture cap;
    EXPECT_EQ(WriteDos(name, "to the device\r\n"), 0);
    EXPECT_EQ(WriteDos(name, "more\r\n", true), 0);
    std::string out = cap.Take();
    // Create and append both reach the screen for the console; the other devices must leave
    // standard output empty.
    EXPECT_EQ(out, dev.kind == TDeviceKind::Console ? "to the device\r\nmore\r\n" : "");
    // Only NUL is read back: it must report the end of the file at once and without an error.
    if (dev.kind == TDeviceKind::Null) {
      std::string text = "x";
      EXPECT_EQ(ReadDos(name, text), 0);
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(Dos_Delete(name), kErrAccessDenied);
    EXPECT_EQ(Dos_Rename(name, "OTHER.TXT"), kErrAccessDenied);
    EXPECT_EQ(Dos_Rename("FILE.TXT", name), kErrAccessDenied);
    EXPECT_EQ(Dos_MkDir(name), kErrAccessDenied);
    EXPECT_EQ(Dos_ChDir(name), kErrPathNotFound);
    // The preset 0xFF shows that the call really stores the zero.
    std::uint8_t attr = 0xFF;
    EXPECT_EQ(Dos_GetAttr(name, attr), 0);
    EXPECT_EQ(attr, 0);
    TSearchRec rec;
    // A search for a device succeeds without a matching host file and yields exactly one entry.
    // Its name is the bare device name, so "C:\DATA\com1.log" is found as COM1.
    ASSERT_EQ(Dos_FindFirst(name, 0, rec), 0);
    EXPECT_EQ(rec.Name(), dev.name);
    EXPECT_EQ(rec.Attr(), kAttrDevice);
    EXPECT_EQ(Dos_FindNext(rec), kErrNoMoreFiles);
  }
  // Listings hold only host files: the device never, aux.c under its alias.
  std::vector<std::string> listed;
  TSearchRec rec;
  for (auto rc = Dos_FindFirst("C:\\DATA\\*.*", 0, rec); rc == 0; rc = Dos_FindNext(rec)) listed.emplace_back(rec.Name());
  EXPECT_EQ(listed, (std::vector<std::string>{"AUX~1.C", "FILE.TXT"}));
  std::string text;
  EXPECT_EQ(ReadDos("C:\\DATA\\AUX~1.C", text), 0);
  EXPECT_EQ(text, "int main;\n");
  // A device in a directory that does not exist: the path is not found.
  EXPECT_EQ(WriteDos("C:\\NODIR\\NUL", "x"), kErrPathNotFound);
  TSearchRec none;
  EXPECT_EQ(Dos_FindFirst("C:\\NODIR\\NUL", 0, none), kErrPathNotFound);
  EXPECT_EQ(HostDirNames(m.Drive('C') + "/data"), before);
  EXPECT_EQ(HostDirNames(m.Drive('C')), (std::set<std::string>{"data"}));
}

TEST(DeviceAliases, HostFilesWithDeviceNames) {
  TTestMachine m;
  // Each file holds its own host name as text, so reading through an alias shows which file was
  // reached.
  for (const char* n : {"aux.c", "con.txt", "nul", "PRN", "lpt2.doc", "com4", "console.txt"})
    ASSERT_TRUE(m.WriteFile('C', n, n));
  std::set<std::string> listed;
  TSearchRec rec;
  for (auto rc = Dos_FindFirst("C:\\*.*", 0, rec); rc == 0; rc = Dos_FindNext(rec)) listed.insert(std::string(rec.Name()));
  // An extension does not free a device name, so lpt2.doc needs an alias; CONSOLE is no device
  // name and stays plain.
  EXPECT_EQ(listed, (std::set<std::string>{"AUX~1.C", "CON~1.TXT", "NUL~1", "PRN~1", "LPT2~1.DOC", "COM4~1",
                                           "CONSOLE.TXT"}));
  std::string text;
  EXPECT_EQ(ReadDos("C:\\CON~1.TXT", text), 0);
  EXPECT_EQ(text, "con.txt");
  EXPECT_EQ(ReadDos("C:\\NUL~1", text), 0);
  EXPECT_EQ(text, "nul");
}

TEST_F(Devices, SpoolFolderGetsTheExactBytesAsOneJob) {
  // All 256 byte values go through, so a NUL, an end-of-file byte 1A or a line end that was
  // changed or cut the job short would show.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::uint16_t h = 0;
  ASSERT_EQ(Dos_Create("PRN", 0, h), 0);
  std::size_t n = 0;
  // Two writes, one job.
  ASSERT_EQ(Dos_Write(h, std::span(reinterpret_cast<const std::uint8_t*>(all.data()), 100), n), 0);
  EXPECT_TRUE(SpoolFiles().empty()) << "a job goes to the spool only when it ends";
  // The second write brings the remaining 156 bytes after the first 100; the spool file must hold
  // all 256 in order.
  ASSERT_EQ(Dos_Write(h, std::span(reinterpret_cast<const std::uint8_t*>(all.data()) + 100, 156), n), 0);
  ASSERT_EQ(Dos_Close(h), 0);
  std::vector<std::string> files = SpoolFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].front(), 'j');
  EXPECT_EQ(ReadHostFile(m.Dir() + "/spool/" + files[0]), all);
  // An empty job prints nothing; a second job is a second file.
  ASSERT_EQ(WriteDos("LPT1", ""), 0);
  // The count is still the one file of the first job.
  EXPECT_EQ(SpoolFiles().size(), 1u);
  ASSERT_EQ(WriteDos("LPT1.TXT", "second"), 0);
  EXPECT_EQ(SpoolFiles().size(), 2u);
}

TEST_F(Devices, TextPrinterConvertsToUtf8) {
  // The sink's mode is part of the configuration, so the change needs another Apply before it can
  // count.
  m.cfg.printerSinks[0].mode = TPrinterMode::Text;
  ASSERT_TRUE(m.Apply());
  ASSERT_EQ(WriteDos("PRN", "Gr\x81\xE1" "e\r\n"), 0);
  ASSERT_EQ(SpoolFiles().size(), 1u);
  EXPECT_EQ(ReadHostFile(m.Dir() + "/spool/" + SpoolFiles()[0]), "Gr\xC3\xBC\xC3\x9F" "e\r\n");
}

TEST_F(Devices, PrinterCommandGetsTheJobAndMayRefuseIt) {
  // The output file is read straight after this call, so closing the printer must wait until the
  // command has finished.
  ASSERT_EQ(WriteDos("LPT2", "for the command\x1A\xFF"), 0);
  EXPECT_EQ(ReadHostFile(m.Dir() + "/cmd.out"), "for the command\x1A\xFF");
  EXPECT_EQ(WriteDos("LPT3", "refused"), kErrNotReady);  // the command fails
  std::uint16_t h = 0;
  // LPT1 mapped to the fourth printer, which has no sink; LPT2 not mapped.
  m.cfg.stations[0].printMap = TPrintMap{{3, 255, 2}, {255, 1}};
  ASSERT_TRUE(m.Apply());
  // PRN goes through the entry of LPT1 and AUX through that of COM1, so both fail here at the open
  // and not first at the write.
  EXPECT_EQ(Dos_Create("PRN", 0, h), kErrNotReady);
  EXPECT_EQ(Dos_Open("LPT2", kOpenWrite, h), kErrNotReady);
  EXPECT_EQ(Dos_Open("AUX", kOpenWrite, h), kErrNotReady);
  // A refused open must not leave a hold behind, or the device would look taken.
  EXPECT_TRUE(ReadDeviceState().holds.empty());
}

TEST_F(Devices, PortsAreHostFilesOrDevices) {
  // AUX and COM1 are the same port. The second write adds to the file although WriteDos uses
  // Dos_Create, so creating a port must not empty its host file.
  ASSERT_EQ(WriteDos("AUX", "ATZ\r"), 0);
  ASSERT_EQ(WriteDos("COM1", "ATD\r"), 0);
  EXPECT_EQ(ReadHostFile(m.Dir() + "/com1.out"), "ATZ\rATD\r");
  ASSERT_EQ(WriteDos("COM2.TXT", "two"), 0);
  EXPECT_EQ(ReadHostFile(m.Dir() + "/com2.out"), "two");
  ASSERT_EQ(WriteDos("COM3", "three"), 0);  // the third configured port
  EXPECT_EQ(ReadHostFile(m.Dir() + "/com3.out"), "three");
  EXPECT_EQ(WriteDos("COM4", "four"), kErrNotReady);  // there is no fourth
  std::string text;
  EXPECT_EQ(ReadDos("COM2", text), 0);
  EXPECT_EQ(text, "two");
}

// While a handle holds a printer or port, the system data names the holder
// as the block's owner; the owner is gone with the handle or the process.
TEST_F(Devices, OwnerCellsFollowTheHolder) {
  // The table has one 16-bit word for each block, giving the block's address, and the owner is the
  // first word of the block. For LPT2, n is 1 and the address stands at table + 2. The image is
  // read anew on each call, so a change of owner is seen.
  auto ownerOf = [](bool printer, unsigned n) {
    TSysdatImage img = S_ReadSysdat();
    std::uint16_t table = img.Word(printer ? TSysdatOfs::LcbTable : TSysdatOfs::AcbTable);
    return img.Word(img.Word(static_cast<std::uint16_t>(table + 2 * n)));
  };
  std::uint16_t prn = 0, aux = 0;
  ASSERT_EQ(Dos_Create("LPT2", 0, prn), 0);
  ASSERT_EQ(Dos_Open("COM3", kOpenReadWrite, aux), 0);
  // The neighbours are checked too, so an owner written into the wrong block would be noticed.
  EXPECT_EQ(ownerOf(true, 0), kOwnerFree);
  EXPECT_EQ(ownerOf(true, 1), kSysdatFirstFree);  // the own PD
  EXPECT_EQ(ownerOf(false, 2), kSysdatFirstFree);
  EXPECT_EQ(ownerOf(false, 0), kOwnerFree);
  Dos_Close(prn);
  Dos_Close(aux);
  EXPECT_EQ(ownerOf(true, 1), kOwnerFree);
  EXPECT_EQ(ownerOf(false, 2), kOwnerFree);

  // A holder that ended without closing leaves no owner behind.
  pid_t child = ::fork();
  // The child leaves through _exit, which runs no destructors or exit handlers, so the hold is not
  // given back and the child's copy of the fixture is not torn down.
  if (child == 0) {
    HoldDevice(TSinkKind::Printer, 0, 1, false);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // waitpid has returned by now, so the holder is surely gone when its hold is looked for.
  EXPECT_TRUE(ReadDeviceState().holds.empty());
  EXPECT_EQ(ownerOf(true, 0), kOwnerFree);
}

// Ctrl+P's echo: the console block carries the echo printer and the state
// bit, the printer block the echoed console, and the echoed output goes to
// the printer's spool when echo ends.
TEST_F(Devices, ConsoleEchoIntoTheSpool) {
  std::uint8_t vc = 0;
  ASSERT_EQ(ClaimConsole(0, 2, vc), 0);
  ASSERT_EQ(vc, 2);
  ASSERT_EQ(Con_SetEcho(true), 0);
  // Echo and discard are on together so that one look at the state word proves that neither bit
  // overwrites the other.
  Con_SetDiscard(true);
  TSysdatImage img = S_ReadSysdat();
  // Console 2 has the third entry of the table, 2 * 2 bytes from its start.
  std::uint16_t ccb = img.Word(static_cast<std::uint16_t>(img.Word(TSysdatOfs::CcbTable) + 2 * 2));
  std::uint16_t lcb = img.Word(img.Word(TSysdatOfs::LcbTable));
  EXPECT_EQ(img.Word(ccb + TCcbOfs::State), kConEcho | kConDiscard);
  EXPECT_EQ(img.Byte(ccb + TCcbOfs::EchoPrinter), 0);
  EXPECT_EQ(img.Byte(lcb + TLcbOfs::EchoVc), 2);
  EXPECT_EQ(img.Word(lcb + TLcbOfs::Owner), kOwnerFree);  // an echo is no owner
  Con_SetDiscard(false);
  TStdoutCapture cap;
  EXPECT_EQ(Con_Write("C>TYPE FILE.TXT\r\n"), 0);
  // Text written while discard is on must reach neither the screen nor the echo printer; echo
  // itself stays on and goes on with the next line.
  Con_SetDiscard(true);
  EXPECT_EQ(Con_Write("discarded\r\n"), 0);
  Con_SetDiscard(false);
  EXPECT_EQ(Con_Write("hello\r\n"), 0);
  EXPECT_EQ(cap.Take(), "C>TYPE FILE.TXT\r\nhello\r\n");
  EXPECT_TRUE(SpoolFiles().empty());
  // Ending echo ends its print job, and only then does the spool file appear, with all echoed
  // lines in one job.
  ASSERT_EQ(Con_SetEcho(false), 0);
  ASSERT_EQ(SpoolFiles().size(), 1u);
  EXPECT_EQ(ReadHostFile(m.Dir() + "/spool/" + SpoolFiles()[0]), "C>TYPE FILE.TXT\r\nhello\r\n");
  // The image is a snapshot, so it has to be read again. The block addresses found earlier are
  // used once more, which relies on the blocks not moving.
  img = S_ReadSysdat();
  EXPECT_EQ(img.Word(ccb + TCcbOfs::State), 0);
  // 255 means no echo printer here, and no echoed console in the printer block below; 0 would be a
  // real number.
  EXPECT_EQ(img.Byte(ccb + TCcbOfs::EchoPrinter), 255);
  EXPECT_EQ(img.Byte(lcb + TLcbOfs::EchoVc), 255);
  ReleaseConsole(vc);
}

}  // namespace
}  // namespace machine
