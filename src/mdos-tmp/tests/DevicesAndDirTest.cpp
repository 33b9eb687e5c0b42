// The command processor on a real machine: device names in the built-in
// commands and in redirections, printers, and DIR's patterns as DOS reads
// them, with passwords and rights.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "machine/system/Security.h"
#include "machine/system/Sysdat.h"
#include "machine/system/SysdatLayout.h"
#include "machine/TestMachine.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/MachineHost.h"

namespace tmp {
namespace {

// Gives the login name of the effective user, or an empty string when the user database has no
// entry for it. SetUp puts it into the machine's user list with the numbers 5 and 1, the same pair
// the protected directory below carries as its owner.
std::string MyLogin() {
  struct passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

class CommandDevices : public ::testing::Test {
 protected:
  // The whole configuration is filled in before Apply, and the files are written only after it has
  // succeeded. A failed ASSERT here ends SetUp, and the test body does not run.
  void SetUp() override {
    m.cfg.security = true;
    m.cfg.users = {{MyLogin(), 5, 1, 0x0000}};
    // The first sink writes jobs as files into the spool directory, the second feeds a shell
    // command that writes cmd.out. The tests look for both below m.Dir().
    m.cfg.printerSinks = {{"spool", "", machine::TPrinterMode::Raw},
                          {"", "sh -c \"cat > cmd.out\"", machine::TPrinterMode::Raw}};
    m.cfg.printers = 2;
    // In the first list LPT1 gets printer 0 and LPT2 printer 1, counted in the order of the sinks
    // above. 255 leaves a port without a printer, which is why LPT3 and COM1 answer "Not ready" in
    // the tests.
    m.cfg.stations[0].printMap = machine::TPrintMap{{0, 1, 255}, {255, 255}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "data/file.txt", "hello\r\n"));
    // An ordinary host file whose base name is a device name. DOS commands must reach it as
    // AUX~1.C, since AUX.C would mean the device.
    ASSERT_TRUE(m.WriteFile('C', "data/aux.c", "int x;\n"));
  }
  // Runs one command line; what it writes to the console.
  std::string Run(const std::string& line) {
    // The capture starts before the line runs and lasts for this call alone, so a result holds one
    // command's output. The current directory and the error level stay in host and p from call to
    // call.
    machine::TStdoutCapture out;
    p.RunLine(line);
    return out.Take();
  }
  // One element per job, in the order of the file names, so the size of the result is the number
  // of jobs spooled so far in the test.
  std::vector<std::string> Spool() {
    std::vector<std::string> v;
    for (const auto& n : machine::HostDirNames(m.Dir() + "/spool")) v.push_back(machine::ReadHostFile(m.Dir() + "/spool/" + n));
    return v;
  }
  // Takes the path as the host spells it, with "/" and in lower case, because it is appended to
  // the drive's host directory. A failed ASSERT leaves only this helper; the calling test goes on.
  void Protect(const std::string& rel, machine::TFileSecurity s) {
    ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/" + rel, s), 0);
  }
  machine::TTestMachine m;
  TMachineHost host{"/usr/bin:/bin"};
  TCommandProcessor p{host};
};

TEST_F(CommandDevices, DeviceNamesInTheBuiltIns) {
  // Taken before the commands run, so that the comparison at the end shows both a file created
  // under a device name and one that was deleted or renamed.
  const std::set<std::string> data = machine::HostDirNames(m.Drive('C') + "/data");
  struct {
    const char* line;
    const char* console;
  } cases[] = {
      {"COPY C:\\DATA\\FILE.TXT NUL", "        1 file(s) copied\r\n"},
      {"COPY C:\\DATA\\FILE.TXT C:\\DATA\\NUL.TXT", "        1 file(s) copied\r\n"},
      {"COPY C:\\DATA\\FILE.TXT con", "hello\r\n        1 file(s) copied\r\n"},
      {"TYPE NUL", ""},
      {"TYPE c:\\data\\nul.txt", ""},
      {"ECHO to the screen > CON", "to the screen\r\n"},
      {"ECHO in a directory > C:\\DATA\\Con", "in a directory\r\n"},
      {"TYPE C:\\DATA\\FILE.TXT > con.txt", "hello\r\n"},
      {"ECHO gone > NUL.DAT", ""},
      {"ECHO gone >> C:\\DATA\\NUL", ""},
      {"DEL NUL", "Access denied - NUL\r\n"},
      {"DEL C:\\DATA\\CON.TXT", "Access denied - CON\r\n"},
      {"REN C:\\DATA\\FILE.TXT NUL", "Duplicate file name or file not found\r\n"},
      {"TYPE C:\\DATA\\AUX~1.C", "int x;\n"},
      {"DIR C:\\DATA /B", "AUX~1.C\r\nFILE.TXT\r\n"},
      {"COPY C:\\DATA\\FILE.TXT LPT3", "Not ready error writing device LPT3\r\n        0 file(s) copied\r\n"},
      {"ECHO x > COM1", "Not ready error writing device COM1\r\n"},
  };
  // The lines run in table order on one machine. FILE.TXT has to survive the DEL and REN lines,
  // because a later COPY still reads it.
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.console) << c.line;
  EXPECT_EQ(machine::HostDirNames(m.Drive('C') + "/data"), data);
  // Names without a directory, such as con.txt and NUL.DAT, would have landed in the root.
  EXPECT_EQ(machine::HostDirNames(m.Drive('C')), (std::set<std::string>{"data"}));
  EXPECT_TRUE(Spool().empty());
}

TEST_F(CommandDevices, CopyToThePrinterSpoolsExactlyTheFile) {
  // The literal is split after \x1B because the E would otherwise be read as another hex digit.
  // The text ends in a form feed without a line end, so a converted, added or dropped byte shows
  // up in the comparison.
  std::string bytes = "line one\r\n\x1B" "E\xC4\xC4\x0C";
  ASSERT_TRUE(m.WriteFile('C', "data/report.txt", bytes));
  EXPECT_EQ(Run("COPY C:\\DATA\\REPORT.TXT PRN"), "        1 file(s) copied\r\n");
  EXPECT_EQ(Spool(), (std::vector<std::string>{bytes}));
  // LPT2 is the printer with a command: it gets the same bytes.
  EXPECT_EQ(Run("COPY C:\\DATA\\REPORT.TXT LPT2"), "        1 file(s) copied\r\n");
  EXPECT_EQ(machine::ReadHostFile(m.Dir() + "/cmd.out"), bytes);
  // Output redirected to the printer is one job.
  EXPECT_EQ(Run("TYPE C:\\DATA\\FILE.TXT > LPT1"), "");
  // Two jobs: the earlier copy to PRN and this one. The copy to LPT2 went to the command and left
  // nothing in the spool directory.
  EXPECT_EQ(Spool().size(), 2u);
}

// A program whose output goes to the printer holds it while it runs: the
// system data names the program as the printer's owner; its output is one
// job when it ends.
TEST_F(CommandDevices, AProgramWritingToThePrinterOwnsIt) {
  // The script creates the file named by its first argument, then waits for the second one to
  // appear, at most 400 times 0.05 s, which is 20 seconds. It ends with code 4 either way.
  ASSERT_TRUE(m.WriteFile('C', "bin/holdprn",
                          "#!/bin/sh\necho printed by a program\n: > \"$1\"\n"
                          "i=0; while [ ! -e \"$2\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\nexit 4\n"));
  ::chmod((m.Drive('C') + "/bin/holdprn").c_str(), 0755);
  std::string started = m.Dir() + "/started", go = m.Dir() + "/go";
  std::string ownerName;
  // Run returns only when the program has ended, so the owner has to be read from a second thread
  // while the program still waits.
  std::thread watcher([&] {
    for (int i = 0; i < 400 && ::access(started.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Reached when the program has reported its start or after 400 times 25 ms, which is 10
    // seconds. That is shorter than the program's own wait, and a program that never starts makes
    // the test fail instead of hang.
    machine::TSysdatImage img = machine::S_ReadSysdat();
    // The word at LcbTable is the offset of a table, and the first word of that table is the
    // offset of the first printer's block.
    std::uint16_t lcb = img.Word(img.Word(machine::TSysdatOfs::LcbTable));
    std::uint16_t pd = img.Word(lcb + machine::TLcbOfs::Owner);
    if (pd) ownerName = img.Text(pd + machine::TPdOfs::Name, 8);
    // Written last, since it lets the program end and give the printer back.
    std::ofstream(go) << "go";
  });
  EXPECT_EQ(Run("C:\\BIN\\HOLDPRN " + started + " " + go + " > PRN"), "");
  // ownerName is written by the watcher without a lock, so it may be read only after the join.
  watcher.join();
  // The name field is eight characters wide and filled with blanks: seven letters and one blank.
  EXPECT_EQ(ownerName, "HOLDPRN ");
  EXPECT_EQ(p.ErrorLevel(), 4);
  EXPECT_EQ(Spool(), (std::vector<std::string>{"printed by a program\n"}));
  machine::TSysdatImage img = machine::S_ReadSysdat();
  EXPECT_EQ(img.Word(img.Word(img.Word(machine::TSysdatOfs::LcbTable))), 0) << "free again";
  // A printer that is not ready: the program does not start.
  EXPECT_EQ(Run("C:\\BIN\\HOLDPRN " + started + " " + go + " > LPT3"), "Not ready error writing device LPT3\r\n");
}

// DIR's patterns against the machine's DOS wildcard rules, with /B.
TEST_F(CommandDevices, DirPatternsAsDosReadsThem) {
  for (const char* n : {"a.txt", "ab.txt", "abc.doc", "azz.doc", "b.c", "readme", "readme.txt", "x.y", "xyz",
                        "sub/f.txt"})
    ASSERT_TRUE(m.WriteFile('C', std::string("w/") + n, "x"));
  // Patterns without a path are read in this directory, while the cases that begin with C:\W name
  // it themselves.
  ASSERT_EQ(host.ChangeDir("C:\\W"), 0);
  const std::string all = "A.TXT|AB.TXT|ABC.DOC|AZZ.DOC|B.C|README|README.TXT|SUB|X.Y|XYZ|";
  struct {
    const char* args;
    std::string names;
  } cases[] = {
      {"", all},
      {"*.*", all},
      {"*", all},                                  // no extension given: any
      {".*", all},                                 // no base given: any
      {"C:\\W\\.*", all},
      {"README", "README|README.TXT|"},
      {"A?.TXT", "A.TXT|AB.TXT|"},                 // "?" also matches the end of the name
      {"?.*", "A.TXT|B.C|X.Y|"},
      {"A*", "A.TXT|AB.TXT|ABC.DOC|AZZ.DOC|"},
      {"A*C.DOC", "ABC.DOC|AZZ.DOC|"},             // what follows "*" in the base counts for nothing
      {"*.T?T", "A.TXT|AB.TXT|README.TXT|"},
      {"*.", "README|SUB|XYZ|"},                   // names without extension
      {".TXT", "A.TXT|AB.TXT|README.TXT|"},
      {"??Z.*", "AZZ.DOC|XYZ|"},
      {"SUB", "F.TXT|"},                           // a directory: its entries
      {"SUB\\", "F.TXT|"},
      {"x.y", "X.Y|"},
      {"NONE", "File not found|"},
      {"*.Q", "File not found|"},
  };
  for (const auto& c : cases) {
    std::string out = Run(std::string("DIR ") + c.args + " /B");
    // Line ends become "|" and carriage returns are dropped: "A.TXT\r\nB.C\r\n" turns into
    // "A.TXT|B.C|".
    std::string flat;
    for (char ch : out)
      if (ch != '\r') flat += ch == '\n' ? '|' : ch;
    EXPECT_EQ(flat, c.names) << "DIR " << c.args;
  }
  // The full listing of ".*" is the one of "*.*".
  EXPECT_EQ(Run("DIR .*"), Run("DIR *.*"));
  // Two equal error messages would also pass the comparison above; this proves that a real listing
  // came out.
  EXPECT_NE(Run("DIR .*").find("SUB             <DIR>"), std::string::npos);
}

TEST_F(CommandDevices, DirOfAProtectedDirectoryWithItsPassword) {
  ASSERT_TRUE(m.WriteFile('C', "vault/gold.txt", "gold"));
  // The directory belongs to the test's own user and its rights word is zero, so the password
  // alone decides.
  Protect("vault", {5, 1, 0x0000, machine::PasswordWord("door")});
  EXPECT_EQ(Run("DIR C:\\VAULT /B"), "Invalid password\r\n");
  EXPECT_EQ(Run("DIR C:\\VAULT;door /B"), "GOLD.TXT\r\n");
  EXPECT_EQ(Run("DIR VAULT;DOOR /B"), "GOLD.TXT\r\n");
  EXPECT_EQ(Run("DIR C:\\VAULT\\*.TXT;door /B"), "GOLD.TXT\r\n");
  std::string full = Run("DIR C:\\VAULT;door");
  EXPECT_NE(full.find(" Directory of C:\\VAULT\r\n"), std::string::npos) << full;
  // 4 is the length of "gold".
  EXPECT_NE(full.find("GOLD     TXT          4"), std::string::npos) << full;
  EXPECT_EQ(full.find("door"), std::string::npos) << "the password is never shown";
}

TEST_F(CommandDevices, RenameWithoutRightsIsAccessDenied) {
  ASSERT_TRUE(m.WriteFile('C', "data/other.txt", "theirs"));
  Protect("data/other.txt", {9, 2, 0x0400, 0});  // others may not write
  EXPECT_EQ(Run("REN C:\\DATA\\OTHER.TXT MINE.TXT"), "Access denied - OTHER.TXT\r\n");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('C') + "/data/other.txt"), "theirs");
  // The refused rename left OTHER.TXT in place, so here the target name is taken.
  EXPECT_EQ(Run("REN C:\\DATA\\FILE.TXT OTHER.TXT"), "Duplicate file name or file not found\r\n");
  EXPECT_EQ(Run("REN C:\\DATA\\FILE.TXT NEW.TXT"), "");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('C') + "/data/new.txt"), "hello\r\n");
}

}  // namespace
}  // namespace tmp
