// Consoles and processes: claims, own console, parent, per-console current
// directories, and the system data image built from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"
#include "machine/system/SysCalls.h"
#include "machine/system/Sysdat.h"
#include "machine/TestMachine.h"

using namespace machine;

namespace {

// Runs body in a child process; the child's report (key=value lines) is
// returned. The body returns its exit code.
using TReport = std::map<std::string, std::string>;

// The child leaves through _exit with the body's result and so never returns into the test or runs
// the destructors of its copied objects. The parent gets the pid to pass to Wait.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// Gives the exit code of a child that ended normally, 128 for one ended by a signal and -1 if
// waiting failed.
int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The stream is a temporary, closed at the end of the statement. Each line is therefore in the
// file before the child's _exit, which would not flush it.
void Report(const std::string& file, const std::string& key, const std::string& value) {
  std::ofstream(file, std::ios::app) << key << "=" << value << "\n";
}

// Splits at the first "=", so a value may contain more of them. A key given twice keeps its last
// value, and one never reported reads as an empty string through operator[], which fails the
// comparison in the test.
TReport ReadReport(const std::string& file) {
  TReport r;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

// Joins the drive letter and the directory, which comes without drive and leading backslash: 'C'
// and "A\SUB" give "C:\A\SUB".
std::string CurDir() {
  std::string d;
  Dos_GetCurrentDir(0, d);
  return std::string(1, Dos_GetCurrentDrive()) + ":\\" + d;
}

// Two stations with 2 and 3 consoles. Consoles are numbered on across the stations: 0 and 1 belong
// to station 0, 2 to 4 to station 1. The numbers in the tests depend on this.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cfg.stations = {TStationConfig{2, {}}, TStationConfig{3, {}}};
    ASSERT_TRUE(m.Apply()) << m.LastError();
    ASSERT_TRUE(m.WriteFile('C', "a/sub/x.txt", "x"));
    ASSERT_TRUE(m.WriteFile('C', "b/y.txt", "y"));
  }
  TTestMachine m{true};
};

// Two pipes fix the order: the first process picks A and waits, the second picks B and wakes it,
// and the second looks at its own directory only after the first has ended. Each exit code names
// the step that failed.
TEST_F(Registry, TwoConsolesKeepTheirOwnDirectoriesAndAChildsChoiceStays) {
  int toP1[2], toP2[2];
  ASSERT_EQ(::pipe(toP1), 0);
  ASSERT_EQ(::pipe(toP2), 0);
  std::string rep1 = m.Dir() + "/r1", rep2 = m.Dir() + "/r2";
  pid_t p1 = Spawn([&] {
    std::uint8_t vc = 0;
    // Station 1 with console -1 asks for whichever console is free there; the number comes back in
    // vc.
    if (ClaimConsole(1, -1, vc)) return 10;
    Report(rep1, "vc", std::to_string(vc));
    if (Dos_ChDir("C:\\A")) return 11;
    char c;
    // Without this wait the check could run before the other console had changed its directory,
    // and would prove nothing.
    if (::read(toP1[0], &c, 1) != 1) return 12;  // wait until the other console chose its directory
    Report(rep1, "after-other", CurDir());
    // A program started on this console changes the directory and ends.
    pid_t child = Spawn([] { return Dos_ChDir("SUB") == 0 && OwnConsole() >= 0 ? 0 : 1; });
    // Wait runs while the argument is built, so the child has ended before the directory is read
    // on the next line.
    Report(rep1, "child-rc", std::to_string(Wait(child)));
    Report(rep1, "after-child", CurDir());
    return 0;
  });
  pid_t p2 = Spawn([&] {
    std::uint8_t vc = 0;
    if (ClaimConsole(1, -1, vc)) return 10;
    Report(rep2, "vc", std::to_string(vc));
    if (Dos_ChDir("C:\\B")) return 11;
    ::write(toP1[1], "x", 1);
    char c;
    // Keeps this console claimed while the first one moves to A\SUB, so a mix-up between the two
    // would show.
    if (::read(toP2[0], &c, 1) != 1) return 12;
    Report(rep2, "end", CurDir());
    return 0;
  });
  EXPECT_EQ(Wait(p1), 0);
  ::write(toP2[1], "x", 1);
  EXPECT_EQ(Wait(p2), 0);
  TReport r1 = ReadReport(rep1), r2 = ReadReport(rep2);
  EXPECT_NE(r1["vc"], r2["vc"]);
  // Comparing as text works because these console numbers have a single digit.
  EXPECT_TRUE(r1["vc"] >= "2" && r1["vc"] <= "4") << r1["vc"];  // station 1 holds consoles 2..4
  EXPECT_EQ(r1["after-other"], "C:\\A");
  EXPECT_EQ(r1["child-rc"], "0");
  EXPECT_EQ(r1["after-child"], "C:\\A\\SUB");
  EXPECT_EQ(r2["end"], "C:\\B");
}

TEST_F(Registry, ClaimCodesAndEndedHoldersFreeTheirConsoles) {
  std::uint8_t vc = 0;
  EXPECT_EQ(ClaimConsole(7, -1, vc), kErrInvalidDrive);
  EXPECT_EQ(ClaimConsole(0, 4, vc), kErrInvalidDrive);   // console 4 belongs to station 1
  EXPECT_EQ(ClaimConsole(-1, 99, vc), kErrInvalidDrive);
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  // The holder claims console 1 and then blocks on the pipe, which keeps its claim alive until the
  // test writes a byte.
  pid_t holder = Spawn([&] {
    std::uint8_t v = 0;
    if (ClaimConsole(0, 1, v) || v != 1) return 1;
    char c;
    return ::read(hold[0], &c, 1) == 1 ? 0 : 2;
  });
  // Wait until the holder has its claim.
  for (int i = 0; i < 100000 && ConsoleClaims().empty(); ++i) P_Delay(1);  // up to 10 s under load
  // Must be an ASSERT, since the next line uses the first element.
  ASSERT_EQ(ConsoleClaims().size(), 1u);
  EXPECT_EQ(ConsoleClaims()[0].name, "Tmp1");
  EXPECT_EQ(ClaimConsole(0, 1, vc), kErrAccessDenied);
  // Console 1 is held by the child, so any free console of station 0 can only be 0.
  ASSERT_EQ(ClaimConsole(0, -1, vc), kErrNone);  // the station's other console
  EXPECT_EQ(vc, 0);
  EXPECT_EQ(OwnConsole(), 0);
  ReleaseConsole(0);
  EXPECT_EQ(OwnConsole(), -1);
  // Taken again so that both consoles of station 0 are held when the next child asks for one.
  ASSERT_EQ(ClaimConsole(0, 0, vc), kErrNone);
  pid_t other = Spawn([] {
    std::uint8_t v = 0;
    return ClaimConsole(0, -1, v) == kQErrQueueInUse ? 0 : 1;  // station 0 is full
  });
  EXPECT_EQ(Wait(other), 0);
  ::write(hold[1], "x", 1);
  EXPECT_EQ(Wait(holder), 0);
  // The holder never called ReleaseConsole; its end alone frees the console.
  EXPECT_EQ(ClaimConsole(0, 1, vc), kErrNone);  // the holder ended: console 1 is free again
  EXPECT_EQ(vc, 1);
  ReleaseConsole(1);
}

// The outer child stands in for a command processor by claiming console 3, and the inner one for a
// program started from it. The inner one reads the system data and reports, and the test compares.
TEST_F(Registry, ProgramsSeeTheirCommandProcessorAsParentInTheSystemData) {
  std::string rep = m.Dir() + "/rep";
  pid_t tmp = Spawn([&] {
    std::uint8_t vc = 0;
    if (ClaimConsole(1, 3, vc)) return 10;
    // Set before the program is started, so that both descriptors show this drive.
    if (Dos_SetCurrentDrive('D')) return 11;
    pid_t prog = Spawn([&] {
      TSysdatImage sd = S_ReadSysdat();
      TFarPtr me = P_PdAddr();
      Report(rep, "same-seg", me.seg == S_Sysdat() ? "yes" : "no");
      Report(rep, "running-is-own", sd.Word(TSysdatOfs::RunningPd) == me.off ? "yes" : "no");
      // The parent field is an offset into the same image, so the parent's own fields are read by
      // adding theirs to it.
      std::uint16_t parent = sd.Word(me.off + TPdOfs::Parent);
      Report(rep, "parent-name", sd.Text(parent + TPdOfs::Name, 8));
      Report(rep, "parent-system", std::to_string(sd.Word(parent + TPdOfs::Flags) & 1));
      Report(rep, "own-vc", std::to_string(sd.Byte(me.off + TPdOfs::Console)));
      Report(rep, "drives", std::to_string(sd.Byte(me.off + TPdOfs::DefaultDrive)) + "," +
                                std::to_string(sd.Byte(parent + TPdOfs::DefaultDrive)));
      // The table holds one word per console, so the entry for console 3 lies 2 * 3 = 6 bytes in.
      // That word is the offset of the console's block.
      std::uint16_t ccb = sd.Word(static_cast<std::uint16_t>(sd.Word(TSysdatOfs::CcbTable) + 2 * 3));
      Report(rep, "ccb-station", std::to_string(sd.Byte(ccb + TCcbOfs::Station)));
      Report(rep, "ccb-vc", std::to_string(sd.Byte(ccb + TCcbOfs::Vc)));
      Report(rep, "ccb-owner-is-own", sd.Word(ccb + TCcbOfs::Owner) == me.off ? "yes" : "no");
      Report(rep, "printers", std::to_string(sd.Byte(TSysdatOfs::LcbCount)));
      Report(rep, "ports", std::to_string(sd.Byte(TSysdatOfs::AcbCount)));
      std::uint16_t rec = SE_SystemDirRecord(sd.Word(TSysdatOfs::RunningPd));
      // Nine characters: the eight of "C:\MDOS\" and the zero byte that must follow them.
      Report(rep, "sysdir", sd.Text(rec + TSysDirRecOfs::Path, 9));
      return 0;
    });
    // Hands the program's exit code on, so the single check in the test covers both processes.
    return Wait(prog);
  });
  ASSERT_EQ(Wait(tmp), 0);
  TReport r = ReadReport(rep);
  EXPECT_EQ(r["same-seg"], "yes");
  EXPECT_EQ(r["running-is-own"], "yes");
  EXPECT_EQ(r["parent-name"], "Tmp3    ");
  EXPECT_EQ(r["parent-system"], "1");
  EXPECT_EQ(r["own-vc"], "3");
  // Drives count from A as 0, so D is 3.
  EXPECT_EQ(r["drives"], "3,3");  // both on D:, the console's current drive
  EXPECT_EQ(r["ccb-station"], "1");
  EXPECT_EQ(r["ccb-vc"], "3");
  EXPECT_EQ(r["ccb-owner-is-own"], "yes");
  EXPECT_EQ(r["printers"], "3");
  EXPECT_EQ(r["ports"], "2");
  EXPECT_EQ(r["sysdir"], std::string("C:\\MDOS\\") + '\0');
}

TEST_F(Registry, AProgramFromAPlainShellHasNoCommandProcessorParent) {
  // This test process holds no console and was not started by a command processor.
  TSysdatImage sd = S_ReadSysdat();
  TFarPtr me = P_PdAddr();
  std::uint16_t parent = sd.Word(me.off + TPdOfs::Parent);
  // Offset 0 stands for no descriptor; going on with it would read a name from the start of the
  // image.
  ASSERT_NE(parent, 0);
  EXPECT_NE(sd.Text(parent + TPdOfs::Name, 3), "Tmp");
  EXPECT_EQ(sd.Word(TSysdatOfs::RunningPd), me.off);  // the own PD has one place in every image
  EXPECT_EQ(OwnConsole(), -1);
  // Host names appear in the system's form; memory is the resident size.
  EXPECT_EQ(sd.Text(me.off + TPdOfs::Name, 8), "MACHINE_");
  std::uint16_t md = sd.Word(me.off + TPdOfs::MemChain);
  ASSERT_NE(md, 0);
  EXPECT_GT(sd.Word(md + TMdOfs::Size), 0);
  // The limit is 992 * 64 = 63488, which still fits the 16-bit field.
  EXPECT_LE(sd.Word(md + TMdOfs::Size), 992 * 64);
  // A zero link ends the chain, so the process has a single memory block.
  EXPECT_EQ(sd.Word(md + TMdOfs::Next), 0);
  TProcessView v = ViewOfProcess(::getpid());
  EXPECT_FALSE(v.parentIsProcessor);
  EXPECT_EQ(v.vc, -1);
}

TEST_F(Registry, AProcessWithoutATerminalHoldsItsForeground) {
  std::string rep = m.Dir() + "/fg";
  // Done in a child, because setsid fails for a process group leader, which a freshly forked
  // process is not, and because the test process should keep its own session.
  pid_t p = Spawn([&] {
    if (::setsid() < 0) return 1;  // no controlling terminal from here on
    TSysdatImage sd = S_ReadSysdat();
    Report(rep, "mode", std::to_string(sd.Word(P_PdAddr().off + TPdOfs::Mode)));
    return 0;
  });
  ASSERT_EQ(Wait(p), 0);
  EXPECT_EQ(ReadReport(rep)["mode"], std::to_string(TPdOfs::ModeForeground));
}

// Host start time of a process, as /proc gives it (field 22 of stat).
std::uint64_t StartTimeOf(pid_t pid) {
  // The process must still have its entry in /proc, so call this before reaping it; a zombie still
  // has one.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  std::getline(in, s);
  // The program name in parentheses may itself hold blanks or brackets, so the split is at the
  // last ')'. Two characters further starts field 3.
  std::istringstream rest(s.substr(s.rfind(')') + 2));
  std::string field;
  // Reads fields 3 to 22 over one another; the last one read, the start time, remains.
  for (int i = 3; i <= 22; ++i) rest >> field;
  return std::strtoull(field.c_str(), nullptr, 10);
}

// What a process named in a claim is by the time the claim is read.
enum class THolder { None, Live, Gone, Zombie, Reused };

// The state of the two processes named in a claim, and what is expected: held tells whether the
// claim still counts, ending whether only the guard keeps it. The name becomes part of the gtest
// name, so it may hold only letters and digits.
struct TStaleCase {
  const char* name;
  const char* what;
  THolder processor, guard;
  bool held, ending;
};
// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const TStaleCase& c, std::ostream* os) { *os << c.name; }

class StaleClaims : public ::testing::TestWithParam<TStaleCase> {};

// Writes a claim straight into the registry file, naming processes in the states of the case, and
// checks that listing, use and a new claim all agree on whether it holds.
TEST_P(StaleClaims, AClaimHoldsOnlyWhileItsProcessorOrGuardLives) {
  const TStaleCase& t = GetParam();
  TTestMachine m{true};
  m.cfg.stations = {TStationConfig{2, {}}};
  ASSERT_TRUE(m.Apply()) << m.LastError();
  std::vector<pid_t> children;
  // A pid and start time as a claim names them.
  auto holder = [&](THolder h) -> std::pair<pid_t, std::uint64_t> {
    // Pid 0 stands for no process; for a guard it also keeps the two fields out of the line below.
    if (h == THolder::None) return {0, 0};
    if (h == THolder::Live || h == THolder::Reused) {
      int ready[2];
      if (::pipe(ready) != 0) return {0, 0};
      pid_t p = ::fork();
      if (p == 0) {
        ::close(ready[1]);
        char c;
        (void)!::read(ready[0], &c, 1);  // lives until the test closes the pipe
        ::_exit(0);
      }
      ::close(ready[0]);
      // Remembered so that the end of the test can kill and reap it.
      children.push_back(p);
      // A reused pid: a live program, but not the one that was started then.
      return {p, StartTimeOf(p) + (h == THolder::Reused ? 1 : 0)};
    }
    pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    // Read before any waitpid: even if the child has already ended, its entry stays until it is
    // reaped.
    std::uint64_t start = StartTimeOf(p);
    if (h == THolder::Zombie) {
      // Ended, not yet reaped by its parent.
      for (int i = 0; i < 2000; ++i) {
        std::ifstream in("/proc/" + std::to_string(p) + "/stat");
        std::string stat;
        std::getline(in, stat);
        if (stat.find(") Z ") != std::string::npos) break;
        ::usleep(5000);
      }
      // Not reaped here, as that would turn the zombie into a process that is gone. The loop at
      // the end does it.
      children.push_back(p);
      return {p, start};
    }
    ::waitpid(p, nullptr, 0);
    return {p, start};
  };
  auto [pid, start] = holder(t.processor);
  auto [guard, guardStart] = holder(t.guard);
  std::ostringstream line;
  line << "1 0 " << pid << ' ' << start << " 0 Tmp1";
  // The guard's pid and start time are optional fields at the end of the line.
  if (guard) line << ' ' << guard << ' ' << guardStart;
  // ClaimConsole would enter the calling process, so a claim of an ended one has to be written by
  // hand.
  ASSERT_TRUE(WriteStateFile(m.Dir() + "/state/registry", line.str() + "\n"));

  std::vector<TConsoleClaim> claims = ConsoleClaims();
  EXPECT_EQ(claims.size(), t.held ? 1u : 0u) << t.what;
  EXPECT_EQ(MachineInUse(), t.held) << t.what;
  if (!claims.empty()) {
    EXPECT_EQ(claims[0].ending, t.ending) << t.what;
  }
  std::uint8_t vc = 0;
  // The same console is asked for by this live process: refused while the old claim holds, granted
  // once it is stale.
  EXPECT_EQ(ClaimConsole(0, 1, vc), t.held ? kErrAccessDenied : kErrNone) << t.what;
  if (!t.held) {
    // The stale entry was replaced by the new claim.
    claims = ConsoleClaims();
    ASSERT_EQ(claims.size(), 1u) << t.what;
    EXPECT_EQ(claims[0].pid, ::getpid()) << t.what;
    ReleaseConsole(1);
  }
  // SIGKILL ends the children still blocked on their pipe and does nothing to a zombie; waitpid
  // then reaps either kind.
  for (pid_t c : children) {
    ::kill(c, SIGKILL);
    ::waitpid(c, nullptr, 0);
  }
}

// A live processor is enough, with or without its guard. With the processor gone, a live guard
// keeps the claim and marks it as ending. A matching pid with a different start time counts as
// gone, for processor and guard alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleClaims,
    ::testing::Values(
        TStaleCase{"LiveProcessor", "a live processor", THolder::Live, THolder::None, true, false},
        TStaleCase{"ProcessorGone", "a processor that is gone", THolder::Gone, THolder::None, false, false},
        TStaleCase{"ZombieProcessor", "a zombie processor", THolder::Zombie, THolder::None, false, false},
        TStaleCase{"PidTakenByAnotherProgram", "a pid that another program took", THolder::Reused, THolder::None,
                   false, false},
        TStaleCase{"GuardStillEndingThePrograms", "a processor gone, its guard ending the programs", THolder::Gone,
                   THolder::Live, true, true},
        TStaleCase{"GuardGoneFirst", "a live processor whose guard is gone", THolder::Live, THolder::Gone, true,
                   false},
        TStaleCase{"BothGone", "both gone", THolder::Gone, THolder::Gone, false, false},
        TStaleCase{"GuardPidTaken", "a gone processor and a reused guard pid", THolder::Gone, THolder::Reused,
                   false, false}),
    [](const ::testing::TestParamInfo<TStaleCase>& i) { return std::string(i.param.name); });

TEST_F(Registry, AReleasedConsoleStaysHeldWhileItsGuardEndsItsPrograms) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t guard = ::fork();
  if (guard == 0) {
    ::close(ready[1]);
    // Returns at end of file when the parent closes its write end. The child closed its own copy
    // first, since that would keep the pipe open for ever.
    char c;
    (void)!::read(ready[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[0]);
  std::uint8_t vc = 0;
  ASSERT_EQ(ClaimConsole(0, 1, vc, "", guard), kErrNone);
  ASSERT_EQ(ConsoleClaims().size(), 1u);
  EXPECT_EQ(ConsoleClaims()[0].guard, guard);
  EXPECT_FALSE(ConsoleClaims()[0].ending);
  // With a live guard the release does not remove the claim but leaves it marked as ending, so
  // nobody can take the console yet.
  ReleaseConsole(1);
  std::vector<TConsoleClaim> claims = ConsoleClaims();
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_TRUE(claims[0].ending);
  EXPECT_EQ(ClaimConsole(0, 1, vc), kErrAccessDenied);
  EXPECT_EQ(OwnConsole(), -1);  // the processor holds no programs any more
  ::close(ready[1]);
  ::waitpid(guard, nullptr, 0);
  // No further release was needed: the claim stops counting once the guard has ended.
  EXPECT_TRUE(ConsoleClaims().empty());
  EXPECT_FALSE(MachineInUse());
  EXPECT_EQ(ClaimConsole(0, 1, vc), kErrNone);
  ReleaseConsole(1);
  EXPECT_TRUE(ConsoleClaims().empty());  // without a guard the claim goes at once
}

TEST_F(Registry, StateThatCannotBeWrittenIsAnErrorNotASuccess) {
  std::uint8_t vc = 0;
  // Claimed while the state can still be written, since the calls below need a console of their
  // own to fail on.
  ASSERT_EQ(ClaimConsole(0, -1, vc), kErrNone);
  // A directory where the state files' temporary copies go: nothing can be
  // written there, not even by the host's root.
  std::string pid = std::to_string(::getpid());
  // The temporary name is the state file's name with ".tmp" and the writer's pid. Opening a
  // directory for writing fails, so the blocked name must carry this process's pid.
  ASSERT_EQ(::mkdir((m.Dir() + "/state/console-" + std::to_string(vc) + ".tmp" + pid).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((m.Dir() + "/state/registry.tmp" + pid).c_str(), 0755), 0);
  EXPECT_EQ(Dos_ChDir("C:\\A"), kErrAccessDenied);
  EXPECT_EQ(Dos_SetCurrentDrive('D'), kErrAccessDenied);
  std::uint8_t other = 0;
  // Console 1 is free, so the refusal comes from the registry that cannot be written and not from
  // another holder.
  EXPECT_EQ(ClaimConsole(0, 1, other), kErrAccessDenied);
  // This call and Dos_SetVerify answer with a bool, so false is their sign of failure in place of
  // an error code.
  EXPECT_FALSE(SetConsoleGlobalPassword(vc, 0x1234));
  ASSERT_EQ(::mkdir((m.Dir() + "/state/shown.tmp" + pid).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((m.Dir() + "/state/verify.tmp" + pid).c_str(), 0755), 0);
  EXPECT_EQ(SE_SwitchScreen(1, 0), kErrAccessDenied);
  EXPECT_FALSE(Dos_SetVerify(true));
}

}  // namespace
