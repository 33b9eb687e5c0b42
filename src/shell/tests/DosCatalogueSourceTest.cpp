/*
 * Runs the catalogue scan through TDosCatalogueSource against a test machine with files on the
 * host, instead of an in-memory source. A test writes batch files to the machine's drives, points
 * ZELK at them through a guard that restores the variable, scans, and compares names, directory
 * numbers and descriptions. The machine has to exist before files are written, and ZELK has to be
 * set before the scan reads it.
 */
#include "shell/DosCatalogueSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <stdlib.h>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  // The name is kept as a pointer, so it must outlive the guard; the tests pass string literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may overwrite or free the text getenv points
    // to. An empty old_ records that the variable was not set, so the destructor removes it again.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DosCatalogueSource, ScansTheMachine) {
  machine::TTestMachine m(true);
  ASSERT_TRUE(m.WriteFile('C', "zelk/word.bat", "@ECHO OFF\r\nREM Text editor\r\nWP %1\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "zelk/menu.bat", "REM menu loop\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "zelk/notes.txt", "REM not a batch\r\n"));
  // A directory can match *.BAT as well; sub.bat must not turn up as a command.
  ASSERT_TRUE(m.WriteFile('C', "zelk/sub.bat/inner.bat", "REM a directory named like a batch\r\n"));
  ASSERT_TRUE(m.WriteFile('D', "calc.bat", "; Calculator for %ZELKTESTUSER%\r\n"));
  ASSERT_TRUE(m.WriteFile('D', "word.bat", "REM second word\r\n"));
  // C:\MISSING counts as the third directory although nothing is found in it.
  ScopedEnv zelk("ZELK", "C:\\ZELK\\;D:\\;C:\\MISSING");
  ScopedEnv user("ZELKTESTUSER", "anna");

  shell::TDosCatalogueSource source;
  for (bool dup : {false, true}) {
    shell::TCommandDirs dirs;
    shell::TCommandCollection cat(dup);
    shell::ScanCommandDirs(source, dirs, cat);
    ASSERT_EQ(dirs.count, 3);
    EXPECT_EQ(dirs[1].view(), "C:\\ZELK");
    EXPECT_EQ(dirs[2].view(), "D:");
    std::vector<std::string> listed;
    for (int i = 0; i < cat.Count(); ++i) {
      listed.push_back(shell::CommandListText(cat, i, 70, 255, 255) + " @" + std::to_string(cat.At(i).dirIndex));
    }
    std::vector<std::string> expect = {"    CALC: Calculator for anna @2", "    WORD: Text editor @1"};
    if (dup) expect.push_back("    WORD: second word @2");
    EXPECT_EQ(listed, expect);
  }
}

}  // namespace

namespace {

TEST(DosCatalogueSource, ReadingFilesDoesNotEndTheSearch) {
  machine::TTestMachine m;
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    ASSERT_TRUE(m.WriteFile('C', std::string("zelk/") + n + ".bat", std::string("REM file ") + n + "\r\n"));
  }
  ScopedEnv zelk("ZELK", "C:\\ZELK");
  shell::TDosCatalogueSource source;
  shell::TCommandDirs dirs;
  shell::TCommandCollection cat;
  // Files are read between two search steps, so opening one must leave the running search in place
  // for all five to turn up.
  shell::ScanCommandDirs(source, dirs, cat);
  ASSERT_EQ(cat.Count(), 5);
  EXPECT_EQ(cat.At(4).description.view(), "file e");
}

}  // namespace

namespace {

TEST(DosCatalogueSource, EmptyEntryAndRelativeNamesUseTheCurrentDirectory) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "work/here.bat", "REM in the current directory\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "work/sub/deep.bat", "REM below it\r\n"));
  ASSERT_EQ(machine::Dos_ChDir("C:\\WORK"), 0);
  // The empty entry becomes C:\WORK and SUB becomes C:\WORK\SUB. Items sort by name, so DEEP from
  // directory 3 precedes HERE from directory 2.
  ScopedEnv zelk("ZELK", "C:\\NONE;;SUB");
  shell::TDosCatalogueSource source;
  shell::TCommandDirs dirs;
  shell::TCommandCollection cat;
  shell::ScanCommandDirs(source, dirs, cat);
  ASSERT_EQ(dirs.count, 3);
  EXPECT_EQ(dirs[2].view(), "C:\\WORK");
  EXPECT_EQ(dirs[3].view(), "C:\\WORK\\SUB");
  ASSERT_EQ(cat.Count(), 2);
  EXPECT_EQ(cat.At(0).name.view(), "DEEP");
  EXPECT_EQ(cat.At(0).dirIndex, 3);
  EXPECT_EQ(cat.At(1).name.view(), "HERE");
  EXPECT_EQ(cat.At(1).dirIndex, 2);
}

}  // namespace

namespace {

// Command files c00000.bat ... in C:\MANY, each with its number in its REM line.
void MakeCommandFiles(const machine::TTestMachine& m, int n) {
  // WriteFile makes the directory as well; the loop writes straight to the host path, where an
  // ofstream would not create it.
  ASSERT_TRUE(m.WriteFile('C', "many/c00000.bat", "REM command 0\r\n"));
  for (int i = 1; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/many/c%05d.bat", i);
    std::ofstream(m.Drive('C') + name) << "@echo off\r\nrem command " << i << "\r\n";
  }
}

TEST(DosCatalogueSource, LargeDirectoriesAreListedUpToTheCollectionsLimit) {
  struct TCase {
    int files;
    bool complete;
    int listed;
  };
  // The collection holds 16380 items: 16000 files fit and the scan reports true, 20000 do not and
  // it reports false.
  const TCase cases[] = {{16000, true, 16000}, {20000, false, 16380}};
  for (const TCase& c : cases) {
    machine::TTestMachine m;
    MakeCommandFiles(m, c.files);
    ScopedEnv zelk("ZELK", "C:\\MANY");
    shell::TDosCatalogueSource source;
    shell::TCommandDirs dirs;
    shell::TCommandCollection cat;
    EXPECT_EQ(shell::ScanCommandDirs(source, dirs, cat), c.complete) << c.files;
    ASSERT_EQ(cat.Count(), c.listed) << c.files;
    // The first ones found are kept, each with its own description.
    for (int i : {0, 1, c.listed / 2, c.listed - 1}) {
      char name[16];
      std::snprintf(name, sizeof name, "C%05d", i);
      EXPECT_EQ(cat.At(i).name.view(), name) << c.files;
      EXPECT_EQ(cat.At(i).description.view(), "command " + std::to_string(i)) << c.files;
    }
  }
}

}  // namespace
