// The built-in file commands on the in-memory machine.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "mdos-tmp/CommandProcessor.h"

namespace tmp {
namespace {

using test::TFakeHost;

std::string Flat(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The length test guards the read of the next character, so a CR at the very end is copied
    // like other text.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      r += '|';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

// GoogleTest builds a new fixture object for each test, so changes carry over between the lines of
// one test but not between tests.
class BuiltIns : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddDir("C:\\DOCS");
    // The text goes on behind a Ctrl+Z, which tells commands that stop there from those that take
    // the whole file. Its size is 7 + 1 + 6 = 14 bytes.
    host.AddFile("C:\\DOCS\\A.TXT", "alpha\r\n\x1Ahidden");
    host.AddFile("C:\\DOCS\\B.TXT", "bravo\r\n");
    host.AddFile("C:\\DOCS\\NOTE.DOC", "note");
  }
  // Returns the output of this one line. Files, current directory and processor settings stay as
  // earlier lines left them.
  std::string Run(const char* line) {
    host.console.clear();
    tmp.RunLine(line);
    return Flat(host.console);
  }
  TFakeHost host;
  // Members are initialised in the order of their declaration, so the host must stand above the
  // processor that is built on it.
  TCommandProcessor tmp{host};
};

TEST_F(BuiltIns, DirListsMatchesWithTotalsAndWide) {
  // Sizes count the whole file, with the part behind the Ctrl+Z: 14 for A.TXT and 7 for B.TXT make
  // the total of 21.
  std::string out = Run("DIR DOCS\\*.TXT");
  EXPECT_EQ(out,
            "| Volume in drive C is FAKE| Directory of C:\\DOCS||"
            "A        TXT         14 12-22-26  11:16a|B        TXT          7 12-22-26  11:16a|"
            "        2 file(s)          21 bytes|                      1000000 bytes free|");
  // The wide form pads each name to 16 columns. NOTE.DOC adds its 4 bytes to the 21, giving 25.
  out = Run("DIR DOCS /W");
  EXPECT_NE(out.find("A.TXT           B.TXT           NOTE.DOC        |"), std::string::npos) << out;
  EXPECT_NE(out.find("        3 file(s)          25 bytes"), std::string::npos) << out;
  EXPECT_NE(Run("DIR *.XYZ").find("File not found"), std::string::npos);
  EXPECT_NE(Run("DIR").find("|DOCS            <DIR>   12-22-26  11:16a|"), std::string::npos);
}

TEST_F(BuiltIns, TypeStopsAtCtrlZ) {
  EXPECT_EQ(Run("TYPE DOCS\\A.TXT"), "alpha|");
  // The message repeats the name as it was typed, not the full path.
  EXPECT_EQ(Run("TYPE DOCS\\NONE.TXT"), "File not found - DOCS\\NONE.TXT|");
  EXPECT_EQ(Run("TYPE"), "Required parameter missing|");
}

// A wildcard source with one plain target name joins the matches into that file and counts one
// copy, while a target with a wildcard makes one file per match. Copying B.TXT into its own
// directory must be refused with its content intact.
TEST_F(BuiltIns, CopyToDirectoryTemplateAndOntoItself) {
  host.AddDir("D:\\BACK");
  struct Case {
    const char* line;
    const char* output;
    // Looked up after the command has run, and also where nothing was copied, to show that a
    // failed COPY leaves no file behind.
    const char* file;
    const char* content;
  } cases[] = {
      {"COPY DOCS\\B.TXT D:\\BACK", "        1 file(s) copied|", "D:\\BACK\\B.TXT", "bravo|"},
      {"COPY DOCS\\*.TXT D:\\BACK\\*.BAK", "DOCS\\A.TXT|DOCS\\B.TXT|        2 file(s) copied|", "D:\\BACK\\A.BAK",
       "alpha|\x1Ahidden"},  // a binary copy keeps the Ctrl-Z
      {"COPY DOCS\\*.TXT ALL.TXT", "DOCS\\A.TXT|DOCS\\B.TXT|        1 file(s) copied|", "C:\\ALL.TXT",
       "alpha|\x1Ahiddenbravo|"},
      {"COPY DOCS\\B.TXT DOCS", "File cannot be copied onto itself|        0 file(s) copied|", "C:\\DOCS\\B.TXT",
       "bravo|"},
      {"COPY DOCS\\NONE.TXT D:", "File not found - DOCS\\NONE.TXT|        0 file(s) copied|", "D:\\NONE.TXT",
       "<missing>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.output) << c.line;
    EXPECT_EQ(Flat(host.FileText(c.file)), c.content) << c.line;
  }
}

// Joining with + cuts each part at its Ctrl+Z, unlike the wildcard join, which keeps it. Without a
// target the parts are collected in the first file, so B.TXT becomes "bravo" followed by "note".
// That row changes B.TXT and therefore stands after the rows that read it.
TEST_F(BuiltIns, CopyJoinsPartsAtTheirCtrlZ) {
  struct Case {
    const char* line;
    const char* output;
    const char* file;
    const char* content;
  } cases[] = {
      {"COPY DOCS\\A.TXT+DOCS\\B.TXT BOTH.TXT", "        1 file(s) copied|", "C:\\BOTH.TXT", "alpha|bravo|"},
      {"COPY DOCS\\B.TXT + DOCS\\A.TXT BOTH.TXT", "        1 file(s) copied|", "C:\\BOTH.TXT", "bravo|alpha|"},
      {"COPY DOCS\\B.TXT +DOCS\\NOTE.DOC", "        1 file(s) copied|", "C:\\DOCS\\B.TXT", "bravo|note"},
      {"COPY DOCS\\A.TXT+NONE.TXT X.TXT", "File not found - NONE.TXT|        0 file(s) copied|", "C:\\X.TXT",
       "<missing>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.output) << c.line;
    EXPECT_EQ(Flat(host.FileText(c.file)), c.content) << c.line;
  }
}

// COPY, DEL and REN treat an empty quoted name like an absent one, so it cannot come to mean the
// current directory. TYPE takes it as a name and reports it as not found.
TEST_F(BuiltIns, EmptyQuotedNamesAreNoNames) {
  EXPECT_EQ(Run("COPY \"\" \"\""), "Required parameter missing|");
  EXPECT_EQ(Run("DEL \"\""), "Required parameter missing|");
  EXPECT_EQ(Run("REN \"\" X"), "Required parameter missing|");
  EXPECT_EQ(Run("TYPE \"\""), "File not found - \"\"|");
}

TEST_F(BuiltIns, DelAsksBeforeAllFilesAndRenUsesTemplates) {
  EXPECT_EQ(Run("REN DOCS\\*.TXT *.OLD"), "");
  EXPECT_TRUE(host.HasFile("C:\\DOCS\\A.OLD"));
  EXPECT_FALSE(host.HasFile("C:\\DOCS\\A.TXT"));
  // The new name may not carry a drive or directory: REN renames in place and does not move files.
  EXPECT_EQ(Run("REN DOCS\\NOTE.DOC C:\\X.DOC"), "Invalid parameter|");
  EXPECT_EQ(Run("DEL DOCS\\A.OLD"), "");
  EXPECT_FALSE(host.HasFile("C:\\DOCS\\A.OLD"));
  EXPECT_EQ(Run("DEL DOCS\\A.OLD"), "File not found|");
  host.keys = {'n'};
  // Naming a directory means all files in it, so DEL asks first. The key pressed is shown behind
  // the question, and n leaves the files alone.
  EXPECT_EQ(Run("DEL DOCS"), "All files in directory will be deleted!|Are you sure (Y/N)?n|");
  EXPECT_TRUE(host.HasFile("C:\\DOCS\\NOTE.DOC"));
  host.keys = {'y'};
  Run("DEL DOCS\\*.*");
  EXPECT_FALSE(host.HasFile("C:\\DOCS\\NOTE.DOC"));
  EXPECT_FALSE(host.HasFile("C:\\DOCS\\B.OLD"));
}

TEST_F(BuiltIns, PasswordsTravelWithNamesAndAreNotShown) {
  host.AddFile("C:\\SECRET.TXT", "hidden text");
  host.AddDir("C:\\PRIV");
  // The keys are full paths in upper case, and a directory's key ends with a backslash.
  host.passwords["C:\\SECRET.TXT"] = "SESAME";
  host.passwords["C:\\PRIV\\"] = "SESAME";
  EXPECT_EQ(Run("TYPE SECRET.TXT"), "Invalid password - SECRET.TXT|");
  EXPECT_EQ(Run("TYPE SECRET.TXT;WRONG"), "Invalid password - SECRET.TXT|");
  // A password follows the name after a semicolon. Typed in lower case it still matches the stored
  // upper-case one, and the messages above name the file without it.
  EXPECT_EQ(Run("TYPE secret.txt;sesame"), "hidden text");
  EXPECT_EQ(Run("COPY SECRET.TXT D:"), "Invalid password - SECRET.TXT|        0 file(s) copied|");
  EXPECT_EQ(Run("CD PRIV"), "Invalid password|");
  EXPECT_EQ(Run("CD PRIV;SESAME"), "");
  EXPECT_EQ(Run("CD"), "C:\\PRIV|");
}

TEST_F(BuiltIns, MakeAndRemoveDirectories) {
  EXPECT_EQ(Run("MD NEW"), "");
  EXPECT_EQ(Run("CD NEW"), "");
  EXPECT_EQ(Run("CD"), "C:\\NEW|");
  // Goes back to the root, so that NEW in the following lines means C:\NEW again and not a
  // directory inside it.
  EXPECT_EQ(Run("CD \\"), "");
  EXPECT_EQ(Run("MD NEW"), "Unable to create directory|");
  // DOCS still holds files, so it must stay; the empty NEW can be removed.
  EXPECT_EQ(Run("RD DOCS"), "Invalid path, not directory,|or directory not empty|");
  EXPECT_EQ(Run("RD NEW"), "");
  EXPECT_EQ(Run("CD NEW"), "Invalid directory|");
}

TEST_F(BuiltIns, XattribNeedsSecurityAndChecksItsSwitches) {
  EXPECT_EQ(Run("XATTRIB DOCS\\A.TXT"), "File security is not active on this machine.|");
  host.security = true;
  // The rights word is read as hexadecimal and the host shows it in decimal: 0DD0 is 13 * 256 + 13
  // * 16 = 3536.
  EXPECT_EQ(Run("XATTRIB DOCS\\A.TXT /R=0DD0"), "C:\\DOCS\\A.TXT rights=3536|");
  EXPECT_EQ(host.rights["C:\\DOCS\\A.TXT"], 0x0DD0);
  EXPECT_EQ(Run("XATTRIB DOCS\\A.TXT /R=XYZ"), "Invalid rights word - XYZ|");
  // The unknown owner is reported, and the file is still listed with the rights set before.
  EXPECT_EQ(Run("XATTRIB DOCS\\A.TXT /O=NOBODY"), "Unknown user - NOBODY|C:\\DOCS\\A.TXT rights=3536|");
  EXPECT_EQ(Run("XATTRIB DOCS\\MISSING.TXT"), "File not found - DOCS\\MISSING.TXT|");
  EXPECT_EQ(Run("XATTRIB DOCS\\A.TXT /Q"), "Invalid switch - /Q|");
}

// At the prompt there is no batch to end, so Ctrl+C shows ^C without asking to terminate. One
// break is used up by one command, which is why it is set again before each line.
TEST_F(BuiltIns, CtrlCStopsALongCommandAtThePrompt) {
  host.AddDir("D:\\BACK");
  host.breaks = 1;
  EXPECT_EQ(Run("FOR %F IN (a b c) DO ECHO %F"), "^C|");
  host.breaks = 1;
  EXPECT_EQ(Run("COPY DOCS\\*.* D:\\BACK"), "^C|        0 file(s) copied|");
  EXPECT_FALSE(host.HasFile("D:\\BACK\\A.TXT"));
  host.breaks = 1;
  host.keys = {'y'};
  // The break is waiting before the question is asked, but the answer is read first; the deletion
  // then stops before its first file.
  EXPECT_EQ(Run("DEL DOCS\\*.*"), "All files in directory will be deleted!|Are you sure (Y/N)?y|^C|");
  EXPECT_TRUE(host.HasFile("C:\\DOCS\\A.TXT"));
  EXPECT_EQ(Run("FOR %F IN (a b) DO ECHO %F"), "a|b|");  // no Ctrl+C left over
}

TEST_F(BuiltIns, SlashQuestionMarkShowsUsageAndDoesNothing) {
  EXPECT_EQ(Run("DIR /?"), "DIR [drive:][path][name] [/W] [/P] [/B]   Lists files; /W wide, /P page by page, /B names only.|");
  EXPECT_EQ(Run("DEL /?"), "DEL name   Deletes files (wildcards; *.* asks first).|");
  EXPECT_TRUE(host.HasFile("C:\\DOCS\\A.TXT"));
  // The text /? is ordinary output for ECHO, so the usage check must leave this command out.
  EXPECT_EQ(Run("ECHO /?"), "/?|");  // ECHO writes what it is given
}

TEST_F(BuiltIns, DateTimeVerAndVolShowOnly) {
  EXPECT_EQ(Run("DATE"), "Current date is Tue 12-22-2026|");
  EXPECT_EQ(Run("TIME"), "Current time is 14:05:09.00|");
  EXPECT_NE(Run("DATE 1-1-80").find("cannot be set"), std::string::npos);
  EXPECT_EQ(Run("VOL"), " Volume in drive C is FAKE|");
  EXPECT_EQ(Run("VOL D:"), " Volume in drive D has no label|");
  EXPECT_EQ(Run("VERIFY ON"), "");
  // The setting lives in the processor, so it is still there for the next line.
  EXPECT_EQ(Run("VERIFY"), "VERIFY is on|");
  EXPECT_NE(Run("VER").find("version"), std::string::npos);
}

}  // namespace
}  // namespace tmp
