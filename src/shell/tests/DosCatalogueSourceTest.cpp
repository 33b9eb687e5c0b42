#include "shell/DosCatalogueSource.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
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
  ASSERT_TRUE(m.WriteFile('C', "zelk/sub.bat/inner.bat", "REM a directory named like a batch\r\n"));
  ASSERT_TRUE(m.WriteFile('D', "calc.bat", "; Calculator for %ZELKTESTUSER%\r\n"));
  ASSERT_TRUE(m.WriteFile('D', "word.bat", "REM second word\r\n"));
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
