// The command processor on a real (throw-away) machine: host files behind
// the drives, programs started as host processes.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "machine/system/Security.h"
#include "machine/TestMachine.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/MachineHost.h"

namespace tmp {
namespace {

class MachineHostTest : public ::testing::Test {
 protected:
  // Tests that need file security fill in the configuration and call Apply themselves; the others
  // run without it.
  void SetUp() override {
    ASSERT_TRUE(m.WriteFile('C', "data/a.txt", "alpha\r\n"));
    // PROG shows what it was given and ends with code 7.
    ASSERT_TRUE(m.WriteFile('C', "bin/prog",
                            "#!/bin/sh\necho \"arg1=$1\"\necho \"arg2=$2\"\necho \"cwd=$(pwd)\"\n"
                            "echo \"mdos_path=$MDOS_PATH\"\necho \"path=$PATH\"\necho \"user=$USERNAME\"\nexit 7\n"));
    ASSERT_TRUE(m.WriteFile('C', "bin/upper", "#!/bin/sh\ntr a-z A-Z\n"));
    ::chmod((m.Drive('C') + "/bin/prog").c_str(), 0755);
    ::chmod((m.Drive('C') + "/bin/upper").c_str(), 0755);
    // Lets the batch files call PROG and UPPER by their bare names. The host files have no
    // extension, and DOS paths name the first one PROG.EXE.
    p.Env().Set("PATH", "C:\\BIN");
    p.Env().Set("USERNAME", "ANNA");
  }
  machine::TTestMachine m{true};
  TMachineHost host{"/usr/bin:/bin"};
  TCommandProcessor p{host};
};

TEST_F(MachineHostTest, ProgramsGetHostPathsTheDirectoryAndBothPaths) {
  // After CD DATA the name A.TXT means an existing file and reaches the program as a host path,
  // while /X is passed as typed. "seven" stands directly before ">>" so that no blank ends up in
  // the file.
  ASSERT_TRUE(m.WriteFile('C', "t.bat",
                          "@ECHO OFF\r\nCD DATA\r\nPROG A.TXT /X > C:\\OUT.TXT\r\n"
                          "IF ERRORLEVEL 7 ECHO seven>> C:\\OUT.TXT\r\n"));
  ASSERT_TRUE(p.RunBatch("C:\\T.BAT", ""));
  // The ECHO that ran after the program has left its exit code in place.
  EXPECT_EQ(p.ErrorLevel(), 7);
  std::string c = m.Drive('C');
  EXPECT_EQ(machine::ReadHostFile(c + "/out.txt"), "arg1=" + c + "/data/a.txt\narg2=/X\ncwd=" + c +
                                          "/data\nmdos_path=C:\\BIN\npath=/usr/bin:/bin\nuser=ANNA\nseven\r\n");
}

TEST_F(MachineHostTest, PipesAndFileCommandsWorkOnHostFiles) {
  // The order matters: REN needs the copy on D:, TYPE needs the new name and directory, and DEL
  // removes the source only after COPY has read it.
  ASSERT_TRUE(m.WriteFile('C', "t.bat",
                          "@ECHO OFF\r\nECHO piped | UPPER > C:\\UP.TXT\r\nCOPY C:\\DATA\\A.TXT D:\\ > NUL\r\n"
                          "REN D:\\A.TXT B.TXT\r\nMD D:\\NEW\r\nTYPE D:\\B.TXT > D:\\NEW\\C.TXT\r\n"
                          "DEL C:\\DATA\\A.TXT\r\n"));
  ASSERT_TRUE(p.RunBatch("C:\\T.BAT", ""));
  EXPECT_EQ(machine::ReadHostFile(m.Drive('C') + "/up.txt"), "PIPED\r\n");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('D') + "/b.txt"), "alpha\r\n");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('D') + "/new/c.txt"), "alpha\r\n");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('D') + "/a.txt"), "<missing>");
  EXPECT_EQ(machine::ReadHostFile(m.Drive('C') + "/data/a.txt"), "<missing>");
  // The pipe's temporary file is gone again.
  std::vector<TFound> left;
  host.Find("C:\\*.$$$", 0, left);
  EXPECT_TRUE(left.empty());
}

TEST_F(MachineHostTest, AMissingOrBrokenProgramIsReported) {
  ASSERT_TRUE(m.WriteFile('C', "bin/broken.exe", "not a program"));
  ::chmod((m.Drive('C') + "/bin/broken.exe").c_str(), 0755);
  // One request is used for all the cases and keeps its fields from one to the next, so each step
  // changes just what it tests.
  TRunRequest req;
  int code = -1;
  req.program = "C:\\BIN\\NONE.EXE";
  EXPECT_EQ(host.Run(req, code), kRunNotFound);
  // The file has its execute permission, so it is the content that keeps it from starting.
  req.program = "C:\\BIN\\BROKEN.EXE";
  EXPECT_EQ(host.Run(req, code), kRunNotExecutable);
  req.program = "C:\\BIN\\PROG.EXE";
  req.stdoutPath = "NUL";
  EXPECT_EQ(host.Run(req, code), 0);
  EXPECT_EQ(code, 7);
  req.stdinPath = "C:\\NONE.TXT";
  EXPECT_EQ(host.Run(req, code), kRunNoInput);
  // The missing input is taken out again; otherwise it could hide the error of the output file.
  req.stdinPath = "";
  req.stdoutPath = "C:\\NODIR\\OUT.TXT";
  EXPECT_EQ(host.Run(req, code), kRunNoOutput);
}

// With file security a protected program starts only with its password
// after ";" in its name; the password goes to no argument.
TEST_F(MachineHostTest, AProtectedProgramRunsWithItsPasswordOnly) {
  const passwd* pw = getpwuid(geteuid());
  m.cfg.security = true;
  m.cfg.users = {machine::TUserConfig{pw ? pw->pw_name : "", 5, 1, 0}};
  ASSERT_TRUE(m.Apply()) << m.LastError();
  // The file belongs to user 2 of group 2, not to the test's user, and its rights word is zero.
  // The password is what stands in the way.
  ASSERT_EQ(machine::WriteFileSecurity(m.Drive('C') + "/bin/prog", {2, 2, 0, machine::PasswordWord("KEY")}), 0);
  ASSERT_TRUE(m.WriteFile('C', "t.bat",
                          "@ECHO OFF\r\nPROG A > C:\\NONE.TXT\r\nPROG;WRONG A > C:\\WRONG.TXT\r\n"
                          "C:\\BIN\\PROG.EXE;key B;x /Q > C:\\OUT.TXT\r\n"));
  ASSERT_TRUE(p.RunBatch("C:\\T.BAT", ""));
  EXPECT_EQ(p.ErrorLevel(), 7);
  const std::string c = m.Drive('C');
  // A refused start leaves no output file behind, not even an empty one.
  EXPECT_EQ(machine::ReadHostFile(c + "/none.txt"), "<missing>");
  EXPECT_EQ(machine::ReadHostFile(c + "/wrong.txt"), "<missing>");
  // 17 characters are the first two lines, 9 and 8 long with their line ends. The password typed
  // as "key" fits "KEY" and is in neither argument, while the ";" in "B;x" is ordinary text.
  EXPECT_EQ(machine::ReadHostFile(c + "/out.txt").substr(0, 17), "arg1=B;x\narg2=/Q\n");
  TRunRequest req;
  int code = -1;
  req.program = "C:\\BIN\\PROG.EXE";
  EXPECT_EQ(host.Run(req, code), kRunBadPassword);
}


// A protected directory through the command processor: TYPE, COPY, DIR and
// a program's argument are refused without the directory's password (the
// DOS message and an ERRORLEVEL, no host path handed over) and work with it.
struct TGuardCase {
  const char* line;     // one command, its output redirected to C:\OUT.TXT
  // A "*" at the end means that only the text before it is compared, as the beginning of the file.
  const char* out;      // what C:\OUT.TXT holds afterwards ("%C" = C:'s host directory)
  int errorLevel;       // -1: not checked
};

// Makes a failing case show its command line in the test output.
void PrintTo(const TGuardCase& c, std::ostream* os) { *os << c.line; }

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ProtectedThroughCommands : public MachineHostTest, public ::testing::WithParamInterface<TGuardCase> {};

TEST_P(ProtectedThroughCommands, Run) {
  const TGuardCase& c = GetParam();
  struct passwd* me = ::getpwuid(::geteuid());
  m.cfg.security = true;
  m.cfg.users = {{me ? me->pw_name : "", 5, 1, 0x0000}};
  ASSERT_TRUE(m.Apply());
  ASSERT_TRUE(m.WriteFile('C', "private/plan.txt", "plan\r\n"));
  ASSERT_TRUE(machine::WriteFileSecurity(m.Drive('C') + "/private", {5, 1, 0, machine::PasswordWord("SESAME")}) == 0);
  // OUT.TXT is filled beforehand, so the command has to replace its content. In a case of two
  // commands the redirection belongs to the second.
  ASSERT_TRUE(m.WriteFile('C', "t.bat", std::string("@ECHO OFF\r\nECHO 0 > C:\\OUT.TXT\r\n") + c.line +
                                            " > C:\\OUT.TXT\r\n"));
  ASSERT_TRUE(p.RunBatch("C:\\T.BAT", ""));
  std::string want = c.out;
  // Each round replaces one "%C" and searches again from the start, so the host directory itself
  // must not contain that text.
  for (auto at = want.find("%C"); at != std::string::npos; at = want.find("%C")) want.replace(at, 2, m.Drive('C'));
  std::string got = machine::ReadHostFile(m.Drive('C') + "/out.txt");
  if (want.ends_with("*")) {
    want.pop_back();
    EXPECT_TRUE(got.starts_with(want)) << c.line << ":\n" << got;
  } else {
    EXPECT_EQ(got, want) << c.line;
  }
  if (c.errorLevel >= 0) {
    EXPECT_EQ(p.ErrorLevel(), c.errorLevel) << c.line;
  }
}

// The password follows the directory it belongs to, in the middle of the path. Code 86 marks a
// refusal, and 7 is PROG's own exit code. In the last case the CD is refused, so PLAN.TXT is no
// file in the current directory and is passed as typed; after the CD with the password it becomes
// a host path. DIR prints its volume heading before it is refused, so only that beginning is
// compared.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProtectedThroughCommands,
    ::testing::Values(
        TGuardCase{"TYPE C:\\PRIVATE\\PLAN.TXT", "Invalid password - C:\\PRIVATE\\PLAN.TXT\r\n", -1},
        TGuardCase{"TYPE C:\\PRIVATE;SESAME\\PLAN.TXT", "plan\r\n", -1},
        TGuardCase{"COPY C:\\PRIVATE\\PLAN.TXT D:\\",
                   "Invalid password - C:\\PRIVATE\\PLAN.TXT\r\n        0 file(s) copied\r\n", 86},
        TGuardCase{"COPY C:\\PRIVATE;SESAME\\PLAN.TXT D:\\", "        1 file(s) copied\r\n", -1},
        TGuardCase{"DIR C:\\PRIVATE", "\r\n Volume in drive C*", 86},
        TGuardCase{"PROG C:\\PRIVATE\\PLAN.TXT", "Invalid password - C:\\PRIVATE\\PLAN.TXT\r\n", 86},
        TGuardCase{"PROG PRIVATE\\PLAN.TXT", "Invalid password - PRIVATE\\PLAN.TXT\r\n", 86},
        TGuardCase{"PROG C:\\PRIVATE;SESAME\\PLAN.TXT", "arg1=%C/private/plan.txt\narg2=\n*", 7},
        TGuardCase{"CD C:\\PRIVATE;SESAME\r\nPROG PLAN.TXT", "arg1=%C/private/plan.txt\narg2=\n*", 7},
        TGuardCase{"CD C:\\PRIVATE\r\nPROG PLAN.TXT", "arg1=PLAN.TXT\narg2=\n*", 7}));

}  // namespace
}  // namespace tmp
